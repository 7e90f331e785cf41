#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_IASYMMETRIC_CIPHER (corvane_brennic_contracts_cipher_iasymmetric_cipher_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsCipherIAsymmetricCipher, corvane_brennic_contracts_cipher_iasymmetric_cipher,
                    CORVANE_BRENNIC_CONTRACTS_CIPHER, IASYMMETRIC_CIPHER, GObject)

// Public-key encryption of byte strings with the user's own key pair, which the implementation
// keeps: what is sealed with the public key is opened with the private one. Errors are of
// CORVANE_BRENNIC_CONTRACTS_CIPHER_ERROR, as for the symmetric cipher.
struct _CorvaneBrennicContractsCipherIAsymmetricCipherInterface {
    GTypeInterface parent_iface;
    GBytes* (*encrypt)(CorvaneBrennicContractsCipherIAsymmetricCipher* self, GBytes* plain, GError** error);
    GBytes* (*decrypt)(CorvaneBrennicContractsCipherIAsymmetricCipher* self, GBytes* sealed, GError** error);
};

// A new byte string sealed for the key pair's public key, or null with an error.
GBytes* corvane_brennic_contracts_cipher_iasymmetric_cipher_encrypt(CorvaneBrennicContractsCipherIAsymmetricCipher* self,
                                                                   GBytes* plain, GError** error);
// The plain bytes, or null with an error when the private key is missing or another one, or the
// data was altered.
GBytes* corvane_brennic_contracts_cipher_iasymmetric_cipher_decrypt(CorvaneBrennicContractsCipherIAsymmetricCipher* self,
                                                                   GBytes* sealed, GError** error);

G_END_DECLS
