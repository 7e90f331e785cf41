/*
 * Creates and reads a key file that belongs to the current user, and encrypts and decrypts buffers
 * with AES-256-GCM. Reading reports a missing file apart from a failed one, so a caller can tell
 * when to create a key. Creation writes a random key under a temporary name and then links it to
 * the final one; if another process got there first, that process's key is read back instead.
 * Sealing puts nonce, ciphertext and tag in one buffer, and opening expects the same layout.
 */
#include "Brennic/Supports/Cipher/cipher_support.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"

namespace corvane::brennic::cipher {

// Always returns FALSE, so a caller can report and return in one statement. The format needs
// exactly one %s for the path, which is made displayable first because a file name need not be
// UTF-8. A non-zero err adds the system's message after a colon.
gboolean key_error(GError** error, int code, const char* format, const std::string& path, int err) {
    gchar* display = g_filename_display_name(path.c_str());
    gchar* text = g_strdup_printf(format, display);
    if (err) g_set_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, "%s: %s", text, g_strerror(err));
    else g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, code, text);
    g_free(text);
    g_free(display);
    return FALSE;
}

namespace {

// Loops because write may take only part: if 20 of 32 bytes go out, the next call starts at data +
// 20 with 12 left. A result of 0 counts as failure, so the loop cannot spin, and success also
// needs fsync to work.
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

// Syncing the folder makes the new directory entry last through a crash, which syncing the file
// alone does not promise. Errors are ignored: the key is already in place.
void sync_folder(const std::string& folder) {
    int fd = g_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

// The key buffer is meaningful only on Ok; a short read can leave part of it filled. Missing sets
// no error, while Failed does.
KeyRead read_key_file(const std::string& path, unsigned char* key, gsize size, GError** error) {
    // O_NOFOLLOW refuses a symbolic link as the last path part, and O_NONBLOCK keeps the open from
    // hanging on a FIFO without a writer.
    int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return KeyRead::Missing;
        key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID, _("The key file “%s” cannot be opened"), path,
                  err);
        return KeyRead::Failed;
    }
    struct stat st {};
    KeyRead result = KeyRead::Failed;
    // Checks the open descriptor, not the path, so the file examined is the one that is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID,
                  _("The key file “%s” is not a plain file of this user."), path);
    } else if (gsize(st.st_size) != size) {
        key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID, _("The key file “%s” is damaged."), path);
    } else {
        // Others must not read it: tighten a mode that was loosened by hand.
        if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
        gsize done = 0;
        while (done < size) {
            ssize_t n = read(fd, key + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += gsize(n);
        }
        if (done == size) result = KeyRead::Ok;
        else key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID, _("The key file “%s” is damaged."), path);
    }
    close(fd);
    return result;
}

// On success key holds what is in the file, which may be another process's key and not the random
// one made here.
bool create_key_file(const std::string& folder, const char* name, unsigned char* key, gsize size, GError** error) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        int err = errno;
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER, _("The key folder “%s” cannot be created"),
                         folder, err);
    }
    if (RAND_bytes(key, int(size)) != 1) {
        g_set_error_literal(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED,
                            _("No random key could be made."));
        return false;
    }
    gchar* built = g_build_filename(folder.c_str(), name, nullptr);
    const std::string path = built;
    g_free(built);
    // The temporary file sits in the same folder because a hard link cannot cross file systems.
    const std::string pattern = std::string(".") + name + "-XXXXXX";
    gchar* temp = g_build_filename(folder.c_str(), pattern.c_str(), nullptr);
    int fd = g_mkstemp_full(temp, O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        int err = errno;
        g_free(temp);
        return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER,
                         _("The key file cannot be written in “%s”"), folder, err);
    }
    bool written = write_all(fd, key, size);
    close(fd);
    // link fails with EEXIST if the name is taken, so an existing key is never overwritten, and
    // the name appears only once the content is complete.
    int linked = written ? link(temp, path.c_str()) : -1;
    int err = errno;
    if (written && linked != 0 && err != EEXIST) {
        // A file system without hard links: create the final name exclusively instead.
        int out = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        err = errno;
        if (out >= 0) {
            linked = write_all(out, key, size) ? 0 : -1;
            // Saved before close and unlink, which may change errno.
            err = errno;
            close(out);
            if (linked != 0) g_unlink(path.c_str());
        }
    }
    // After a successful link the data lives on under the final name.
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
        KeyRead r = read_key_file(path, key, size, error);
        if (r == KeyRead::Ok) return true;
        // Only Missing needs an error here, since Failed has already set one.
        if (r == KeyRead::Missing)
            key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID, _("The key file “%s” vanished."), path);
        return false;
    }
    return key_error(error, CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER, _("The key file “%s” cannot be created"),
                     path, err);
}

namespace {

// Frees the context on every way out; OpenSSL's free function accepts null.
struct CtxHolder {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CtxHolder() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

// out needs size + kGcmOverhead bytes. The key must be 32 bytes, and aad is authenticated but not
// stored, so the opener has to supply the same bytes.
bool gcm_seal(const unsigned char* key, const unsigned char* aad, gsize aad_size, const unsigned char* plain, gsize size,
              unsigned char* out) {
    // OpenSSL takes int lengths. Subtracting on the right avoids an overflow in size +
    // kGcmOverhead.
    if (size > gsize(G_MAXINT) - kGcmOverhead || aad_size > gsize(G_MAXINT)) return false;
    unsigned char* nonce = out;
    unsigned char* body = nonce + kGcmNonceSize;
    CtxHolder c;
    int len = 0, tail = 0;
    // The order matters: the nonce length is set before the nonce, aad goes in before the text,
    // and the tag exists only after the final step. The nonce is drawn anew per call because GCM
    // breaks down if one repeats under the same key.
    return c.ctx && RAND_bytes(nonce, int(kGcmNonceSize)) == 1 &&
           EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kGcmNonceSize), nullptr) == 1 &&
           EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1 &&
           EVP_EncryptUpdate(c.ctx, nullptr, &len, aad, int(aad_size)) == 1 &&
           EVP_EncryptUpdate(c.ctx, body, &len, plain, int(size)) == 1 &&
           EVP_EncryptFinal_ex(c.ctx, body + len, &tail) == 1 && gsize(len + tail) == size &&
           EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kGcmTagSize), body + size) == 1;
}

// out needs room for the plain text plus one byte, since the wipe on failure covers body_size + 1:
// a body of 5 bytes clears 6.
bool gcm_open(const unsigned char* key, const unsigned char* aad, gsize aad_size, const unsigned char* sealed, gsize size,
              unsigned char* out) {
    // A size equal to kGcmOverhead is valid and means empty plain text.
    if (size < kGcmOverhead || size > gsize(G_MAXINT) || aad_size > gsize(G_MAXINT)) return false;
    const unsigned char* nonce = sealed;
    const unsigned char* body = nonce + kGcmNonceSize;
    const gsize body_size = size - kGcmOverhead;
    unsigned char tag[kGcmTagSize];
    memcpy(tag, body + body_size, kGcmTagSize);
    CtxHolder c;
    int len = 0, tail = 0;
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kGcmNonceSize), nullptr) == 1 &&
                    EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1 &&
                    EVP_DecryptUpdate(c.ctx, nullptr, &len, aad, int(aad_size)) == 1 &&
                    EVP_DecryptUpdate(c.ctx, out, &len, body, int(body_size)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kGcmTagSize), tag) == 1 &&
                    EVP_DecryptFinal_ex(c.ctx, out + len, &tail) == 1 && gsize(len + tail) == body_size;
    // Decrypted bytes reach out before the final step checks the tag, so they are wiped if it does
    // not match.
    if (!ok) OPENSSL_cleanse(out, body_size + 1);
    return ok;
}

}  // namespace corvane::brennic::cipher
