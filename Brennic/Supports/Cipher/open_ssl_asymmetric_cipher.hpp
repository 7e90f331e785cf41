#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Cipher/iasymmetric_cipher.hpp"

G_BEGIN_DECLS

// Name of the private key file inside the key folder.
#define CORVANE_BRENNIC_SUPPORTS_CIPHER_KEY_PAIR_FILE_NAME "keypair.key"

#define CORVANE_BRENNIC_SUPPORTS_CIPHER_TYPE_OPEN_SSL_ASYMMETRIC_CIPHER \
    (corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher,
                     corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher, CORVANE_BRENNIC_SUPPORTS_CIPHER,
                     OPEN_SSL_ASYMMETRIC_CIPHER, GObject)

// Sealed boxes through OpenSSL's libcrypto (implements IAsymmetricCipher): each encryption makes a
// one-time X25519 key pair, agrees a secret with the user's own public key, derives an AES-256-GCM
// key from it with HKDF-SHA256, and writes a format byte, the one-time public key, the nonce, the
// cipher text and the tag. Only the user's private key opens it. That key is random, made on the
// first encryption and kept in "keypair.key" of the key folder with mode 0600; it never leaves the
// process otherwise. Property "key-folder" (string): the folder of the key file; while it is
// empty, the key folder of the process-wide symmetric cipher is used (the profile folder the
// application sets at start-up). Safe to use from several threads.
CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_new(void);

// A new string: the key folder of this instance ("" when it uses the symmetric cipher's).
gchar* corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_dup_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* self);
void corvane_brennic_supports_cipher_open_ssl_asymmetric_cipher_set_key_folder(
    CorvaneBrennicSupportsCipherOpenSSLAsymmetricCipher* self, const gchar* folder);

G_END_DECLS
