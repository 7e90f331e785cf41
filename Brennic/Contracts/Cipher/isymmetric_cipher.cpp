/*
 * Defines the error domain of the ciphers and forwards symmetric encrypt and decrypt calls through
 * the interface table to the implementing object.
 */
#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"

// The first argument becomes the domain string "Cipher"; the macro appends _quark to the second,
// which gives the function that the header's error macro calls.
G_DEFINE_QUARK(Cipher, corvane_brennic_contracts_cipher_error)

G_DEFINE_INTERFACE(CorvaneBrennicContractsCipherISymmetricCipher, corvane_brennic_contracts_cipher_isymmetric_cipher,
                   G_TYPE_OBJECT)

static void corvane_brennic_contracts_cipher_isymmetric_cipher_default_init(
    CorvaneBrennicContractsCipherISymmetricCipherInterface*) {}

GBytes* corvane_brennic_contracts_cipher_isymmetric_cipher_encrypt(CorvaneBrennicContractsCipherISymmetricCipher* self,
                                                                  GBytes* plain, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(plain != NULL, nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_CIPHER_ISYMMETRIC_CIPHER_GET_IFACE(self);
    // A failed check ends the call with null and a logged critical but no GError, so callers must
    // not read the error's message on null alone.
    g_return_val_if_fail(iface->encrypt != NULL, nullptr);
    return iface->encrypt(self, plain, error);
}

GBytes* corvane_brennic_contracts_cipher_isymmetric_cipher_decrypt(CorvaneBrennicContractsCipherISymmetricCipher* self,
                                                                  GBytes* sealed, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(sealed != NULL, nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_CIPHER_ISYMMETRIC_CIPHER_GET_IFACE(self);
    g_return_val_if_fail(iface->decrypt != NULL, nullptr);
    return iface->decrypt(self, sealed, error);
}
