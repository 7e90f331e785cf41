/*
 * Registers the interface type and passes the read to the implementing class; a null self and an
 * unfilled slot both give 0.0, just like a real zero.
 */
#include "Providers/Contracts/inumeric.hpp"

G_DEFINE_INTERFACE(CorvaneProvidersContractsINumeric, corvane_providers_contracts_inumeric, G_TYPE_OBJECT)

static void corvane_providers_contracts_inumeric_default_init(CorvaneProvidersContractsINumericInterface*) {}

gdouble corvane_providers_contracts_inumeric_to_double(CorvaneProvidersContractsINumeric* self) {
    g_return_val_if_fail(self != NULL, 0.0);
    auto* iface = CORVANE_PROVIDERS_CONTRACTS_INUMERIC_GET_IFACE(self);
    return iface->to_double ? iface->to_double(self) : 0.0;
}
