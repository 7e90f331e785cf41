/*
 * Registers the interface on top of the signed one and forwards the unsigned read, with 0 for a
 * null self or an unfilled slot.
 */
#include "Providers/Contracts/iunsigned.hpp"

// The prerequisite makes a class add IInteger before this interface.
G_DEFINE_INTERFACE(CorvaneProvidersContractsIUnsigned, corvane_providers_contracts_iunsigned,
                   CORVANE_PROVIDERS_CONTRACTS_TYPE_IINTEGER)

static void corvane_providers_contracts_iunsigned_default_init(CorvaneProvidersContractsIUnsignedInterface*) {}

guint64 corvane_providers_contracts_iunsigned_to_unsigned(CorvaneProvidersContractsIUnsigned* self) {
    g_return_val_if_fail(self != NULL, 0);
    auto* iface = CORVANE_PROVIDERS_CONTRACTS_IUNSIGNED_GET_IFACE(self);
    return iface->to_unsigned ? iface->to_unsigned(self) : 0;
}
