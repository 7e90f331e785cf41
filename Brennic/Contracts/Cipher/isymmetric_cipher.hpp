#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// Errors of the ciphers: domain "Cipher".
#define CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR (corvane_brennic_contracts_cipher_error_quark())
GQuark corvane_brennic_contracts_cipher_error_quark(void);
typedef enum {
    CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_FAILED = 1,       // the crypto library failed
    CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_FOLDER = 2,   // no key folder, or it cannot be used
    CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_MISSING = 3,  // there is no key to decrypt with
    CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_KEY_INVALID = 4,  // the key file is damaged or unsafe
    CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR_DATA = 5,         // wrong key, or the data is damaged
} CorvaneBrennicContractsCipherError;

#define CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_ISYMMETRIC_CIPHER (corvane_brennic_contracts_cipher_isymmetric_cipher_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsCipherISymmetricCipher, corvane_brennic_contracts_cipher_isymmetric_cipher,
                    CORVANE_BRENNIC_CONTRACTS_CIPHER, ISYMMETRIC_CIPHER, GObject)

// Authenticated symmetric encryption of byte strings under a key the implementation keeps.
struct _CorvaneBrennicContractsCipherISymmetricCipherInterface {
    GTypeInterface parent_iface;
    GBytes* (*encrypt)(CorvaneBrennicContractsCipherISymmetricCipher* self, GBytes* plain, GError** error);
    GBytes* (*decrypt)(CorvaneBrennicContractsCipherISymmetricCipher* self, GBytes* sealed, GError** error);
};

// A new byte string, or null with an error.
GBytes* corvane_brennic_contracts_cipher_isymmetric_cipher_encrypt(CorvaneBrennicContractsCipherISymmetricCipher* self,
                                                                  GBytes* plain, GError** error);
// The plain bytes, or null with an error when the key is missing or wrong or the data was altered.
GBytes* corvane_brennic_contracts_cipher_isymmetric_cipher_decrypt(CorvaneBrennicContractsCipherISymmetricCipher* self,
                                                                  GBytes* sealed, GError** error);

G_END_DECLS
