/*
 * Registers the public-key cipher interface and forwards encrypt and decrypt through its table to
 * the implementing object, whose result and error are handed back unchanged.
 */
#include "Brennic/Contracts/Cipher/iasymmetric_cipher.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsCipherIAsymmetricCipher, corvane_brennic_contracts_cipher_iasymmetric_cipher,
                   G_TYPE_OBJECT)

static void corvane_brennic_contracts_cipher_iasymmetric_cipher_default_init(
    CorvaneBrennicContractsCipherIAsymmetricCipherInterface*) {}

GBytes* corvane_brennic_contracts_cipher_iasymmetric_cipher_encrypt(CorvaneBrennicContractsCipherIAsymmetricCipher* self,
                                                                   GBytes* plain, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(plain != NULL, nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_CIPHER_IASYMMETRIC_CIPHER_GET_IFACE(self);
    // An implementation may leave a slot empty; the call then logs a critical and returns null
    // without setting the error, so null alone does not promise a GError.
    g_return_val_if_fail(iface->encrypt != NULL, nullptr);
    return iface->encrypt(self, plain, error);
}

GBytes* corvane_brennic_contracts_cipher_iasymmetric_cipher_decrypt(CorvaneBrennicContractsCipherIAsymmetricCipher* self,
                                                                   GBytes* sealed, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(sealed != NULL, nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_CIPHER_IASYMMETRIC_CIPHER_GET_IFACE(self);
    // Each slot is tested on its own, so an object that can only encrypt fails here, at the call.
    g_return_val_if_fail(iface->decrypt != NULL, nullptr);
    return iface->decrypt(self, sealed, error);
}
