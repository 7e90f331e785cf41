/*
 * Declares a derivable subclass of ValueEnum, so the enum functions for label and members also
 * work on its instances after a cast.
 */
#pragma once

#include "Providers/Contracts/value_enum.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_FLAGS (corvane_providers_contracts_value_flags_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueFlags, corvane_providers_contracts_value_flags,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_FLAGS, CorvaneProvidersContractsValueEnum)

// The label of a flags cell; behaves as ValueEnum.
struct _CorvaneProvidersContractsValueFlagsClass {
    // Must stay first: GObject treats this structure as the parent's.
    CorvaneProvidersContractsValueEnumClass parent_class;
    gpointer padding[4];
};

// Returns null for a null flag_value.
CorvaneProvidersContractsValueFlags* corvane_providers_contracts_value_flags_new(const gchar* flag_value);
CorvaneProvidersContractsValueFlags* corvane_providers_contracts_value_flags_construct(GType object_type, const gchar* flag_value);

G_END_DECLS
