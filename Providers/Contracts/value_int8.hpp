#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iinteger.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT8 (corvane_providers_contracts_value_int8_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueInt8, corvane_providers_contracts_value_int8,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_INT8, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueInt8Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A signed 8-bit integer: name "byte", kind int8, text "%d", GValue G_TYPE_CHAR.
CorvaneProvidersContractsValueInt8* corvane_providers_contracts_value_int8_new(gint8 value);
CorvaneProvidersContractsValueInt8* corvane_providers_contracts_value_int8_construct(GType object_type, gint8 value);
gint8 corvane_providers_contracts_value_int8_get_int8(CorvaneProvidersContractsValueInt8* self);
gint8 corvane_providers_contracts_value_int8_get_itsvalue(CorvaneProvidersContractsValueInt8* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_int8_set_itsvalue(CorvaneProvidersContractsValueInt8* self, gint8 value);

G_END_DECLS
