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

constexpr gsize kKeySize = 32;    // AES-256
constexpr gsize kNonceSize = 12;  // the GCM standard nonce
constexpr gsize kTagSize = 16;
// Sealed layout: format byte, nonce, cipher text, tag. The format byte is also the associated data.
constexpr guint8 kFormat = 1;
constexpr gsize kOverhead = 1 + kNonceSize + kTagSize;

// Holds key material and wipes it when done.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

gboolean cipher_error(GError** error, CorvaneBrennicContractsCipherError code, const gchar* message) {
    g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, message);
    return FALSE;
}

// An error about a key file or folder: `format` has one %s for the path; a nonzero `err` adds its reason.
gboolean key_error(GError** error, CorvaneBrennicContractsCipherError code, const char* format, const std::string& path,
                   int err = 0) {
    gchar* display = g_filename_display_name(path.c_str());
    gchar* text = g_strdup_printf(format, display);
    if (err) g_set_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, "%s: %s", text, g_strerror(err));
    else g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, text);
    g_free(text);
    g_free(display);
    return FALSE;
}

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

enum class Read { Ok, Missing, Failed };

// Reads an existing key file; refuses links, special files, files of another user and files of the wrong size.
Read read_key(const std::string& path, Key& key, GError** error) {
    int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return Read::Missing;
        key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID,
                  _("The key file “%s” cannot be opened"), path, err);
        return Read::Failed;
    }
    struct stat st {};
    Read result = Read::Failed;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID,
                  _("The key file “%s” is not a plain file of this user."), path);
    } else if (gsize(st.st_size) != kKeySize) {
        key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID,
                  _("The key file “%s” is damaged."), path);
    } else {
        // Others must not read it: tighten a mode that was loosened by hand.
        if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
        gsize done = 0;
        while (done < kKeySize) {
            ssize_t n = read(fd, key.bytes.data() + done, kKeySize - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += gsize(n);
        }
        if (done == kKeySize) result = Read::Ok;
        else key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID, _("The key file “%s” is damaged."), path);
    }
    close(fd);
    return result;
}

bool write_all(int fd, const unsigned char* data, gsize size) {
    gsize done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += gsize(n);
    }
    return fsync(fd) == 0;
}

void sync_folder(const std::string& folder) {
    int fd = g_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Makes a new random key and publishes it without ever replacing a key file that exists: when another
// instance or process wins the race, its key is the one read back and used.
bool create_key(const std::string& folder, const std::string& path, Key& key, GError** error) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        int err = errno;
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                         _("The key folder “%s” cannot be created"), folder, err);
    }
    if (RAND_bytes(key.bytes.data(), int(kKeySize)) != 1)
        return cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("No random key could be made."));
    gchar* temp = g_build_filename(folder.c_str(), "." CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME "-XXXXXX", nullptr);
    int fd = g_mkstemp_full(temp, O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        int err = errno;
        g_free(temp);
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                         _("The key file cannot be written in “%s”"), folder, err);
    }
    bool written = write_all(fd, key.bytes.data(), kKeySize);
    close(fd);
    int linked = written ? link(temp, path.c_str()) : -1;
    int err = errno;
    if (written && linked != 0 && err != EEXIST) {
        // A file system without hard links: create the final name exclusively instead.
        int out = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        err = errno;
        if (out >= 0) {
            linked = write_all(out, key.bytes.data(), kKeySize) ? 0 : -1;
            err = errno;
            close(out);
            if (linked != 0) g_unlink(path.c_str());
        }
    }
    g_unlink(temp);
    g_free(temp);
    if (!written)
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                         _("The key file cannot be written in “%s”"), folder, EIO);
    if (linked == 0) {
        sync_folder(folder);
        return true;
    }
    if (err == EEXIST) {
        Read r = read_key(path, key, error);
        if (r == Read::Ok) return true;
        if (r == Read::Missing)
            key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID, _("The key file “%s” vanished."), path);
        return false;
    }
    return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                     _("The key file “%s” cannot be created"), path, err);
}

bool obtain_key(Cipher* self, bool create, Key& key, GError** error) {
    std::string folder = folder_of(self);
    if (folder.empty())
        return cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                            _("No key folder is set for the password cipher."));
    gchar* built = g_build_filename(folder.c_str(), CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME, nullptr);
    std::string path = built;
    g_free(built);
    switch (read_key(path, key, error)) {
    case Read::Ok: return true;
    case Read::Failed: return false;
    case Read::Missing: break;
    }
    if (!create)
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING,
                         _("The key file “%s” is missing, so stored passwords cannot be decrypted."), path);
    return create_key(folder, path, key, error);
}

struct CtxHolder {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CtxHolder() { EVP_CIPHER_CTX_free(ctx); }
};

GBytes* real_encrypt(CorvaneBrennicContractsCipherISymmetricCipher* iface_self, GBytes* plain, GError** error) {
    auto* self = CORVANE_BRENNIC_SUPPORTS_CIPHER_OPEN_SSL_SYMMETRIC_CIPHER(iface_self);
    gsize size = 0;
    auto* in = static_cast<const unsigned char*>(g_bytes_get_data(plain, &size));
    if (size > gsize(G_MAXINT) - kOverhead) {
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED, _("The data is too large to encrypt."));
        return nullptr;
    }
    Key key;
    if (!obtain_key(self, true, key, error)) return nullptr;
    auto* out = static_cast<unsigned char*>(g_malloc(size + kOverhead));
    out[0] = kFormat;
    unsigned char* nonce = out + 1;
    unsigned char* body = nonce + kNonceSize;
    CtxHolder c;
    int len = 0, tail = 0;
    bool ok = c.ctx && RAND_bytes(nonce, int(kNonceSize)) == 1 &&
              EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, &kFormat, 1) == 1 &&
              EVP_EncryptUpdate(c.ctx, body, &len, in, int(size)) == 1 &&
              EVP_EncryptFinal_ex(c.ctx, body + len, &tail) == 1 && gsize(len + tail) == size &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kTagSize), body + size) == 1;
    if (!ok) {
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
    if (size < kOverhead || size > gsize(G_MAXINT) || in[0] != kFormat) {
        cipher_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA,
                     _("The data is not in the form this cipher writes."));
        return nullptr;
    }
    Key key;
    if (!obtain_key(self, false, key, error)) return nullptr;
    const unsigned char* nonce = in + 1;
    const unsigned char* body = nonce + kNonceSize;
    gsize body_size = size - kOverhead;
    // One spare byte so that an empty plain text still has a buffer.
    auto* out = static_cast<unsigned char*>(g_malloc(body_size + 1));
    unsigned char tag[kTagSize];
    memcpy(tag, body + body_size, kTagSize);
    CtxHolder c;
    int len = 0, tail = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, &kFormat, 1) == 1 &&
              EVP_DecryptUpdate(c.ctx, out, &len, body, int(body_size)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, out + len, &tail) == 1 && gsize(len + tail) == body_size;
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

CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(void) {
    static CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* instance =
        corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_new();  // lives as long as the process
    return instance;
}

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
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_KEY_FOLDER]);
}
