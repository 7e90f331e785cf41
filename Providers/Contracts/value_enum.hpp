#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ENUM (corvane_providers_contracts_value_enum_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueEnum, corvane_providers_contracts_value_enum,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_ENUM, CorvaneProvidersContractsValueObject)

// The label of an enumerated cell, with an optional list of member labels.
struct _CorvaneProvidersContractsValueEnumClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    // Appends a copy of each of the `count` labels to the members, in order.
    void (*initialize)(CorvaneProvidersContractsValueEnum* self, const gchar* const* labels, gint count);
    gpointer padding[4];
};

CorvaneProvidersContractsValueEnum* corvane_providers_contracts_value_enum_new(const gchar* enum_value);
CorvaneProvidersContractsValueEnum* corvane_providers_contracts_value_enum_construct(GType object_type, const gchar* enum_value);
void corvane_providers_contracts_value_enum_initialize(CorvaneProvidersContractsValueEnum* self, const gchar* const* labels,
                                                       gint count);
// The label, not copied (null only after it was set to null).
const gchar* corvane_providers_contracts_value_enum_get_itsvalue(CorvaneProvidersContractsValueEnum* self);
void corvane_providers_contracts_value_enum_set_itsvalue(CorvaneProvidersContractsValueEnum* self, const gchar* label);
// The member labels as a null-terminated array owned by the value.
const gchar* const* corvane_providers_contracts_value_enum_get_members(CorvaneProvidersContractsValueEnum* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::values {
// A new value of `object_type` (a ValueEnum class) with the label of `source` (null included) and no members.
CorvaneProvidersContractsValueEnum* enum_copy(GType object_type, CorvaneProvidersContractsValueEnum* source);
}  // namespace corvane::values
#endif
