#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"

G_BEGIN_DECLS

// Name of the key file inside the key folder.
#define CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_FILE_NAME "cipher.key"

#define CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_SYMMETRIC_CIPHER \
    (corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher,
                     corvane_brennic_supports_cipher_open_ssl_symmetric_cipher, CORVANE_BRENNIC_SUPPORTS_CIPHER,
                     OPEN_SSL_SYMMETRIC_CIPHER, GObject)

// AES-256-GCM through OpenSSL's libcrypto (implements ISymmetricCipher). The 32-byte key is random, made on
// the first encryption and kept in "cipher.key" of the key folder with mode 0600; it is never built in.
// Property "key-folder" (string): the folder of the key file. While it is empty the cipher uses the key
// folder of the process-wide default instance, so the application sets the profile folder once, on the
// default instance, and every instance (the one the service container makes included) shares that key.
// Safe to use from several threads.
CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_new(void);
// The process-wide instance (not a new reference).
CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default(void);

// A new string: the key folder of this instance ("" when it uses the default instance's folder).
gchar* corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_dup_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* self);
void corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLSymmetricCipher* self, const gchar* folder);

G_END_DECLS
