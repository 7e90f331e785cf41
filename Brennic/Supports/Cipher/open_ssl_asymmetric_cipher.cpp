/*
 * Seals bytes so that the user's X25519 private key is needed to open them, as a GObject that
 * implements the IAsymmetricCipher interface. Both directions go through folder_of and own_key to
 * load the key pair, then through box_key to derive the AES key that gcm_seal or gcm_open works
 * with. They have to feed box_key the same two public keys in the same order, or they arrive at
 * different AES keys. An instance keeps only its folder name, guarded by a mutex; the key pair is
 * not cached but read from its file for each operation.
 */
#include "Brennic/Supports/Cipher/open_ssl_asymmetric_cipher.hpp"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <glib/gi18n-lib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include "Brennic/Supports/Cipher/cipher_support.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher {
    GObject parent_instance;
};

// Holds C++ members, which GObject neither constructs nor destroys by itself, so the instance init
// and finalize functions have to do it. `lock` guards `key_folder`.
struct CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipherPrivate {
    std::mutex lock;
    std::string key_folder;
};

static void iasymmetric_cipher_iface_init(CorvaneBrennicContractsCipherIAsymmetricCipherInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher,
                        corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_IASYMMETRIC_CIPHER,
                                              iasymmetric_cipher_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher,
                       corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher)

enum { PROP_0, PROP_KEY_FOLDER, N_PROPS };
static GParamSpec* props[N_PROPS];

namespace {

using Cipher = CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher;
namespace support = corvane::brennic::cipher;

constexpr gsize kKeySize = 32;  // an X25519 private or public key
// Sealed layout: format byte, one-time public key, nonce, cipher text, tag. The format byte and the
// one-time public key are the associated data.
constexpr guint8 kFormat = 1;
constexpr gsize kHeader = 1 + kKeySize;
// 33 header bytes plus 12 of nonce and 16 of tag make 61, so 100 bytes of plain text become a box
// of 161.
constexpr gsize kOverhead = kHeader + support::kGcmOverhead;
// Goes into the key derivation: with a changed text the AES keys differ, and boxes already written
// no longer open.
constexpr char kInfo[] = "corvane sealed box";

// Holds secret bytes and wipes them when done.
struct Secret {
    std::array<unsigned char, kKeySize> bytes{};
    ~Secret() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Frees its key on every way out; freeing null does nothing, so a failed creation needs no special
// case. Pass it by reference, since a copy would free the same key twice.
struct PKey {
    EVP_PKEY* key = nullptr;
    ~PKey() { EVP_PKEY_free(key); }
};

struct PKeyCtx {
    EVP_PKEY_CTX* ctx;
    ~PKeyCtx() { EVP_PKEY_CTX_free(ctx); }
};

gboolean cipher_error(GError** error, CorvaneBrennicContractsCipherError code, const gchar* message) {
    g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, message);
    return FALSE;
}

// Returns this instance's own folder, or that of the default symmetric cipher when it has none;
// empty when neither is set. The inner block releases the lock before the symmetric cipher is
// asked, so the locks of the two objects are never held together.
std::string folder_of(Cipher* self) {
    {
        auto* p = priv(self);
        std::lock_guard<std::mutex> guard(p->lock);
        if (!p->key_folder.empty()) return p->key_folder;
    }
    gchar* shared = corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_dup_key_folder(
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default());
    std::string folder = shared ? shared : "";
    g_free(shared);
    return folder;
}

// The user's key pair in `own` and its public key in `public_key`; made first when missing and
// `create` is set.
bool own_key(Cipher* self, bool create, PKey& own, unsigned char* public_key, GError** error) {
    const std::string folder = folder_of(self);
    if (folder.empty())
        return cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                            _("No key folder is set for the public-key cipher."));
    gchar* built = g_build_filename(folder.c_str(), CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME, nullptr);
    const std::string path = built;
    g_free(built);
    Secret secret;
    // Failed returns without a new error because read_key_file has already set one. Missing is an
    // error for decryption, while encryption makes the file and goes on with the key that
    // create_key_file puts into `secret`.
    switch (support::read_key_file(path, secret.bytes.data(), kKeySize, error)) {
    case support::KeyRead::Ok: break;
    case support::KeyRead::Failed: return false;
    case support::KeyRead::Missing:
        if (!create)
            return support::key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING,
                                      _("The key file “%s” is missing, so what was sealed for it cannot be opened."), path);
        if (!support::create_key_file(folder, CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME, secret.bytes.data(),
                                      kKeySize, error))
            return false;
        break;
    }
    // Every 32 bytes make an X25519 private key.
    own.key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.bytes.data(), kKeySize);
    // Going in, this is the room in `public_key`, so callers must supply 32 bytes; coming out, it
    // is the number of bytes written.
    size_t length = kKeySize;
    if (!own.key || EVP_PKEY_get_raw_public_key(own.key, public_key, &length) != 1 || length != kKeySize)
        return cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("The key pair cannot be used."));
    return true;
}

// The AES key of a box: HKDF-SHA256 of the secret `mine` and `peer` agree on, salted with the
// one-time public key and the user's public key.
bool box_key(EVP_PKEY* mine, EVP_PKEY* peer, const unsigned char* one_time, const unsigned char* user, Secret& key) {
    Secret shared;
    size_t length = kKeySize;
    PKeyCtx agree{EVP_PKEY_CTX_new(mine, nullptr)};
    if (!agree.ctx || EVP_PKEY_derive_init(agree.ctx) != 1 || EVP_PKEY_derive_set_peer(agree.ctx, peer) != 1 ||
        EVP_PKEY_derive(agree.ctx, shared.bytes.data(), &length) != 1 || length != kKeySize)
        return false;
    // 64 bytes, the one-time key first. Both are public keys, so decryption can rebuild the same
    // salt from the box header and the user's key pair.
    unsigned char salt[2 * kKeySize];
    memcpy(salt, one_time, kKeySize);
    memcpy(salt + kKeySize, user, kKeySize);
    PKeyCtx kdf{EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr)};
    length = kKeySize;
    // The derive call comes last because digest, salt, key and info must be set by then. `sizeof
    // kInfo - 1` leaves out the terminating zero, so 18 bytes of info go in.
    return kdf.ctx && EVP_PKEY_derive_init(kdf.ctx) == 1 && EVP_PKEY_CTX_set_hkdf_md(kdf.ctx, EVP_sha256()) == 1 &&
           EVP_PKEY_CTX_set1_hkdf_salt(kdf.ctx, salt, int(sizeof salt)) == 1 &&
           EVP_PKEY_CTX_set1_hkdf_key(kdf.ctx, shared.bytes.data(), int(kKeySize)) == 1 &&
           EVP_PKEY_CTX_add1_hkdf_info(kdf.ctx, reinterpret_cast<const unsigned char*>(kInfo), int(sizeof kInfo - 1)) == 1 &&
           EVP_PKEY_derive(kdf.ctx, key.bytes.data(), &length) == 1 && length == kKeySize;
}

GBytes* real_encrypt(CorvaneBrennicContractsCipherIAsymmetricCipher* iface_self, GBytes* plain, GError** error) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_ASYMMETRIC_CIPHER(iface_self);
    gsize size = 0;
    auto* in = static_cast<const unsigned char*>(g_bytes_get_data(plain, &size));
    // Subtracting on the right keeps the test from overflowing, which size + kOverhead could do.
    // The largest input is 2147483647 - 61 = 2147483586 bytes, and its box just meets the limit
    // real_decrypt accepts.
    if (size > gsize(G_MAXINT) - kOverhead) {
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("The data is too large to encrypt."));
        return nullptr;
    }
    PKey own;
    unsigned char user[kKeySize];
    // Passing true makes the key file on the first encryption. The box itself is built from
    // `user`, the public half of the pair.
    if (!own_key(self, true, own, user, error)) return nullptr;
    PKey recipient{EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, user, kKeySize)};
    PKey one_time;
    PKeyCtx make{EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr)};
    auto* out = static_cast<unsigned char*>(g_malloc(size + kOverhead));
    out[0] = kFormat;
    size_t length = kKeySize;
    Secret key;
    // The order matters: && runs left to right, so the one-time public key is in out[1..32] before
    // box_key salts with it and gcm_seal authenticates the 33 header bytes. The one-time private
    // key is freed on return and stored nowhere, so this side cannot open the box with it later.
    const bool ok = recipient.key && make.ctx && EVP_PKEY_keygen_init(make.ctx) == 1 &&
                    EVP_PKEY_keygen(make.ctx, &one_time.key) == 1 &&
                    EVP_PKEY_get_raw_public_key(one_time.key, out + 1, &length) == 1 && length == kKeySize &&
                    box_key(one_time.key, recipient.key, out + 1, user, key) &&
                    support::gcm_seal(key.bytes.data(), out, kHeader, in, size, out + kHeader);
    if (!ok) {
        g_free(out);
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("Encryption failed."));
        return nullptr;
    }
    return g_bytes_new_take(out, size + kOverhead);
}

GBytes* real_decrypt(CorvaneBrennicContractsCipherIAsymmetricCipher* iface_self, GBytes* sealed, GError** error) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_ASYMMETRIC_CIPHER(iface_self);
    gsize size = 0;
    auto* in = static_cast<const unsigned char*>(g_bytes_get_data(sealed, &size));
    // The length test comes first so that in[0] is read only when it exists. A box of exactly 61
    // bytes is accepted and holds an empty plain text.
    if (size < kOverhead || size > gsize(G_MAXINT) || in[0] != kFormat) {
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA,
                     _("The data is not in the form this cipher writes."));
        return nullptr;
    }
    PKey own;
    unsigned char user[kKeySize];
    // Passing false keeps a missing key file an error: a newly made key could not open a box
    // sealed for the old one.
    if (!own_key(self, false, own, user, error)) return nullptr;
    const gsize body_size = size - kOverhead;
    // One spare byte so that an empty plain text still has a buffer.
    auto* out = static_cast<unsigned char*>(g_malloc(body_size + 1));
    PKey one_time{EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, in + 1, kKeySize)};
    Secret key;
    // Mirrors real_encrypt: here the user's private key meets the one-time public key, which
    // yields the same secret, and the salt order is unchanged. For a box of 161 bytes, gcm_open
    // gets the 128 after the header and writes 100 of plain text.
    const bool ok = one_time.key && box_key(own.key, one_time.key, in + 1, user, key) &&
                    support::gcm_open(key.bytes.data(), in, kHeader, in + kHeader, size - kHeader, out);
    if (!ok) {
        OPENSSL_cleanse(out, body_size + 1);
        g_free(out);
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA,
                     _("The data cannot be decrypted: the key does not match, or the data was altered."));
        return nullptr;
    }
    return g_bytes_new_take(out, body_size);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_ASYMMETRIC_CIPHER(obj);
    if (id == PROP_KEY_FOLDER)
        g_value_take_string(value, corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_dup_key_folder(self));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_ASYMMETRIC_CIPHER(obj);
    if (id == PROP_KEY_FOLDER)
        corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_set_key_folder(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_ASYMMETRIC_CIPHER(obj)));
    G_OBJECT_CLASS(corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_class_init(
    CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipherClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    props[PROP_KEY_FOLDER] = g_param_spec_string(
        "key-folder", "key-folder", "folder of the key file", "",
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_init(
    CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* self) {
    corvane::priv_construct(priv(self));
}

static void iasymmetric_cipher_iface_init(CorvaneBrennicContractsCipherIAsymmetricCipherInterface* iface) {
    iface->encrypt = real_encrypt;
    iface->decrypt = real_decrypt;
}

CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_new(void) {
    return CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_ASYMMETRIC_CIPHER(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_ASYMMETRIC_CIPHER, nullptr));
}

gchar* corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_dup_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    std::lock_guard<std::mutex> guard(p->lock);
    return g_strdup(p->key_folder.c_str());
}

// Null counts as empty and brings back the symmetric cipher's folder. Later operations use the key
// pair of the new folder, so boxes sealed under a different pair no longer open. Setting the same
// value again changes nothing and sends no signal.
void corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_set_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* self, const gchar* folder) {
    g_return_if_fail(self != NULL);
    std::string value = folder ? folder : "";
    {
        auto* p = priv(self);
        std::lock_guard<std::mutex> guard(p->lock);
        if (p->key_folder == value) return;
        p->key_folder = std::move(value);
    }
    // Sent after the lock is released: a handler that reads the property takes the same
    // non-recursive mutex and would otherwise deadlock.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_KEY_FOLDER]);
}
