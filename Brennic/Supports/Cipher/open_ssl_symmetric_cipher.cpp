/*
 * Encrypts and decrypts bytes with an AES-256-GCM key kept in a file, as a GObject that implements
 * the ISymmetricCipher interface. real_encrypt and real_decrypt get the key through obtain_key,
 * which asks folder_of where the file lies, and leave the sealing to the shared helpers. An
 * instance without a folder of its own falls back to the one set on the default instance, so one
 * of the two has to be set before the first operation. The key stays in memory only for the length
 * of a call.
 */
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Brennic/Supports/Cipher/cipher_support.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher {
    GObject parent_instance;
};

struct CorvaneBrennicSupportsCipherOpenSSLSymmetricCipherPrivate {
    std::mutex lock;
    std::string key_folder;
};

static void isymmetric_cipher_iface_init(CorvaneBrennicContractsCipherISymmetricCipherInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher,
                        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_ISYMMETRIC_CIPHER,
                                              isymmetric_cipher_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher,
                       corvane_brennic_supports_cipher_open_ssl_symmetric_cipher)

enum { PROP_0, PROP_KEY_FOLDER, N_PROPS };
static GParamSpec* props[N_PROPS];

namespace {

using Cipher = CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher;

constexpr gsize kKeySize = corvane::brennic::cipher::kGcmKeySize;
// Sealed layout: format byte, nonce, cipher text, tag. The format byte is also the associated data.
constexpr guint8 kFormat = 1;
// 1 + 12 + 16 = 29 bytes, so 100 bytes of plain text become 129.
constexpr gsize kOverhead = 1 + corvane::brennic::cipher::kGcmOverhead;

// Holds key material and wipes it when done.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

gboolean cipher_error(GError** error, CorvaneBrennicContractsCipherError code, const gchar* message) {
    g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, message);
    return FALSE;
}

using corvane::brennic::cipher::key_error;
using corvane::brennic::cipher::KeyRead;

// Each lock is held only while one string is copied, never both at once, so threads cannot
// deadlock by taking them in opposite order. The result is empty when neither instance has a
// folder; the default instance itself has nothing to fall back on.
std::string folder_of(Cipher* self) {
    std::string folder;
    {
        auto* p = priv(self);
        std::lock_guard<std::mutex> guard(p->lock);
        folder = p->key_folder;
    }
    Cipher* fallback = corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default();
    if (folder.empty() && fallback != self) {
        auto* p = priv(fallback);
        std::lock_guard<std::mutex> guard(p->lock);
        folder = p->key_folder;
    }
    return folder;
}

// Loads the key into `key`, or makes it when the file is missing and `create` is set. The file is
// looked up on each call, so a changed folder takes effect with the next operation. On false the
// error has been set, here or by the helper that failed.
bool obtain_key(Cipher* self, bool create, Key& key, GError** error) {
    std::string folder = folder_of(self);
    if (folder.empty())
        return cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                            _("No key folder is set for the password cipher."));
    gchar* built = g_build_filename(folder.c_str(), CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME, nullptr);
    std::string path = built;
    g_free(built);
    switch (corvane::brennic::cipher::read_key_file(path, key.bytes.data(), kKeySize, error)) {
    case KeyRead::Ok: return true;
    case KeyRead::Failed: return false;
    case KeyRead::Missing: break;
    }
    if (!create)
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING,
                         _("The key file “%s” is missing, so stored passwords cannot be decrypted."), path);
    // Another process may have made the file since the read above; create_key_file then gives back
    // that key, so `key` still matches what is on disk.
    return corvane::brennic::cipher::create_key_file(folder, CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME,
                                                     key.bytes.data(), kKeySize, error);
}

GBytes* real_encrypt(CorvaneBrennicContractsCipherISymmetricCipher* iface_self, GBytes* plain, GError** error) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(iface_self);
    gsize size = 0;
    auto* in = static_cast<const unsigned char*>(g_bytes_get_data(plain, &size));
    // The largest input is 2147483647 - 29 = 2147483618 bytes; comparing this way round cannot
    // overflow, as size + kOverhead might.
    if (size > gsize(G_MAXINT) - kOverhead) {
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("The data is too large to encrypt."));
        return nullptr;
    }
    Key key;
    if (!obtain_key(self, true, key, error)) return nullptr;
    auto* out = static_cast<unsigned char*>(g_malloc(size + kOverhead));
    out[0] = kFormat;
    if (!corvane::brennic::cipher::gcm_seal(key.bytes.data(), &kFormat, 1, in, size, out + 1)) {
        g_free(out);
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("Encryption failed."));
        return nullptr;
    }
    return g_bytes_new_take(out, size + kOverhead);
}

GBytes* real_decrypt(CorvaneBrennicContractsCipherISymmetricCipher* iface_self, GBytes* sealed, GError** error) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(iface_self);
    gsize size = 0;
    auto* in = static_cast<const unsigned char*>(g_bytes_get_data(sealed, &size));
    // The length is tested before in[0] is read, so empty input is refused without touching its
    // data. Exactly 29 bytes stand for an empty plain text.
    if (size < kOverhead || size > gsize(G_MAXINT) || in[0] != kFormat) {
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA,
                     _("The data is not in the form this cipher writes."));
        return nullptr;
    }
    Key key;
    // No key is made here: a new random one could not open existing data, and making it would hide
    // that the old key is gone.
    if (!obtain_key(self, false, key, error)) return nullptr;
    const gsize body_size = size - kOverhead;
    // One spare byte so that an empty plain text still has a buffer.
    auto* out = static_cast<unsigned char*>(g_malloc(body_size + 1));
    // Gets all but the format byte: of 129 bytes it reads 128 and writes 100. `kFormat` equals
    // in[0] by the check above, so it matches the associated data used for sealing. On failure
    // gcm_open has wiped `out`, so freeing it is enough.
    if (!corvane::brennic::cipher::gcm_open(key.bytes.data(), &kFormat, 1, in + 1, size - 1, out)) {
        g_free(out);
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA,
                     _("The data cannot be decrypted: the key does not match, or the data was altered."));
        return nullptr;
    }
    return g_bytes_new_take(out, body_size);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(obj);
    if (id == PROP_KEY_FOLDER)
        g_value_take_string(value, corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_dup_key_folder(self));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(obj);
    if (id == PROP_KEY_FOLDER)
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

// Destroys the C++ members that init constructed, which GObject would not do, and then chains up
// so that the parent class can finish its own teardown.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(obj)));
    G_OBJECT_CLASS(corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_class_init(
    CorvaneBrennicSupportsCipherOpenSSLSymmetricCipherClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // Explicit notify leaves the signal to set_key_folder, which sends it only on a real change.
    // Static strings lets GObject keep the literals without copying them.
    props[PROP_KEY_FOLDER] = g_param_spec_string(
        "key-folder", "key-folder", "folder of the key file", "",
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_init(
    CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* self) {
    corvane::priv_construct(priv(self));
}

static void isymmetric_cipher_iface_init(CorvaneBrennicContractsCipherISymmetricCipherInterface* iface) {
    iface->encrypt = real_encrypt;
    iface->decrypt = real_decrypt;
}

CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_new(void) {
    return CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_SYMMETRIC_CIPHER, nullptr));
}

// C++ runs the initialiser of a local static once even when several threads arrive together, so
// all callers share one instance. They must not unref it unless they took a reference of their
// own.
CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(void) {
    static CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* instance =
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_new();  // lives as long as the process
    return instance;
}

// Hands out a copy, to be freed with g_free, because a pointer into the string could go stale once
// the lock is released and another thread sets the folder.
gchar* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_dup_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    std::lock_guard<std::mutex> guard(p->lock);
    return g_strdup(p->key_folder.c_str());
}

void corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* self, const gchar* folder) {
    g_return_if_fail(self != NULL);
    std::string value = folder ? folder : "";
    {
        auto* p = priv(self);
        std::lock_guard<std::mutex> guard(p->lock);
        if (p->key_folder == value) return;
        p->key_folder = std::move(value);
    }
    // Runs outside the lock so that a handler can read the folder back without deadlocking on the
    // mutex.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_KEY_FOLDER]);
}
