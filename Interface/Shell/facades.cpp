/*
 * Fetches four shared services from the core library's container, each by its type, and returns
 * them as plain GObjects.
 */
#include "Interface/Shell/facades.hpp"

#include "Brennic/Contracts/Cipher/iasymmetric_cipher.hpp"
#include "Brennic/Contracts/Cipher/isymmetric_cipher.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Foundation/services.hpp"
#include "Providers/Contracts/server_setting.hpp"

namespace {
// The container gets g_object_ref as the copy function and g_object_unref as the free function, so
// a copy is one more reference to the same object, which the caller has to release.
GObject* lookup(GType type) {
    return G_OBJECT(corvane_brennic_foundation_services_get(type, GBoxedCopyFunc(g_object_ref), g_object_unref));
}
}  // namespace

GObject* corvane_interface_facades_setting(void) { return lookup(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING); }
GObject* corvane_interface_facades_servers(void) { return lookup(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING); }
GObject* corvane_interface_facades_cipher(void) { return lookup(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_ISYMMETRIC_CIPHER); }
GObject* corvane_interface_facades_pubkey(void) { return lookup(CORVANE_BRENNIC_CONTRACTS_CIPHER_TYPE_IASYMMETRIC_CIPHER); }
