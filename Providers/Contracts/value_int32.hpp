#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iinteger.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT32 (corvane_providers_contracts_value_int32_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueInt32, corvane_providers_contracts_value_int32,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_INT32, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueInt32Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A signed 32-bit integer: name "int32", kind int32, text "%d", GValue G_TYPE_INT.
CorvaneProvidersContractsValueInt32* corvane_providers_contracts_value_int32_new(gint32 value);
CorvaneProvidersContractsValueInt32* corvane_providers_contracts_value_int32_construct(GType object_type, gint32 value);
gint32 corvane_providers_contracts_value_int32_get_int32(CorvaneProvidersContractsValueInt32* self);
gint32 corvane_providers_contracts_value_int32_get_itsvalue(CorvaneProvidersContractsValueInt32* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_int32_set_itsvalue(CorvaneProvidersContractsValueInt32* self, gint32 value);

G_END_DECLS
