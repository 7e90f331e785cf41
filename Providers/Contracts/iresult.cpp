/*
 * Registers the marker interface; the empty default_init must stay, since G_DEFINE_INTERFACE
 * refers to it.
 */
#include "Providers/Contracts/iresult.hpp"

G_DEFINE_INTERFACE(CorvaneProvidersContractsIResult, corvane_providers_contracts_iresult, G_TYPE_OBJECT)

static void corvane_providers_contracts_iresult_default_init(CorvaneProvidersContractsIResultInterface*) {}
