#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iunsigned.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BOOLEAN (corvane_providers_contracts_value_boolean_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueBoolean, corvane_providers_contracts_value_boolean,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_BOOLEAN, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueBooleanClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A boolean: name "bool", kind boolean, text "true" or "false", GValue G_TYPE_BOOLEAN; reads as 1 or 0.
CorvaneProvidersContractsValueBoolean* corvane_providers_contracts_value_boolean_new(gboolean value);
CorvaneProvidersContractsValueBoolean* corvane_providers_contracts_value_boolean_construct(GType object_type, gboolean value);
gboolean corvane_providers_contracts_value_boolean_get_boolean(CorvaneProvidersContractsValueBoolean* self);
gboolean corvane_providers_contracts_value_boolean_get_itsvalue(CorvaneProvidersContractsValueBoolean* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_boolean_set_itsvalue(CorvaneProvidersContractsValueBoolean* self, gboolean value);

G_END_DECLS
