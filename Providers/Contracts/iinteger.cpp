/*
 * Registers the interface type and forwards the read to the object's own class; a null self or an
 * unfilled slot gives 0, just like a stored zero.
 */
#include "Providers/Contracts/iinteger.hpp"

G_DEFINE_INTERFACE(CorvaneProvidersContractsIInteger, corvane_providers_contracts_iinteger, G_TYPE_OBJECT)

static void corvane_providers_contracts_iinteger_default_init(CorvaneProvidersContractsIIntegerInterface*) {}

gint64 corvane_providers_contracts_iinteger_to_integer(CorvaneProvidersContractsIInteger* self) {
    g_return_val_if_fail(self != NULL, 0);
    auto* iface = CORVANE_PROVIDERS_CONTRACTS_IINTEGER_GET_IFACE(self);
    return iface->to_integer ? iface->to_integer(self) : 0;
}
