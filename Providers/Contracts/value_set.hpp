#pragma once

#include "Providers/Contracts/value_enum.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_SET (corvane_providers_contracts_value_set_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueSet, corvane_providers_contracts_value_set,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_SET, CorvaneProvidersContractsValueEnum)

// The label of a set cell (the members joined, as the server prints them); behaves as ValueEnum.
struct _CorvaneProvidersContractsValueSetClass {
    CorvaneProvidersContractsValueEnumClass parent_class;
    gpointer padding[4];
};

CorvaneProvidersContractsValueSet* corvane_providers_contracts_value_set_new(const gchar* set_value);
CorvaneProvidersContractsValueSet* corvane_providers_contracts_value_set_construct(GType object_type, const gchar* set_value);

G_END_DECLS
