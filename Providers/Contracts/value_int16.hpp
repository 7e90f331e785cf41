#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iinteger.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT16 (corvane_providers_contracts_value_int16_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueInt16, corvane_providers_contracts_value_int16,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_INT16, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueInt16Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A signed 16-bit integer: name "int16", kind int16, text "%d", GValue G_TYPE_INT.
// The "itsvalue" property is an int limited to -32768..32767.
CorvaneProvidersContractsValueInt16* corvane_providers_contracts_value_int16_new(gint16 value);
CorvaneProvidersContractsValueInt16* corvane_providers_contracts_value_int16_construct(GType object_type, gint16 value);
gint16 corvane_providers_contracts_value_int16_get_int16(CorvaneProvidersContractsValueInt16* self);
gint16 corvane_providers_contracts_value_int16_get_itsvalue(CorvaneProvidersContractsValueInt16* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_int16_set_itsvalue(CorvaneProvidersContractsValueInt16* self, gint16 value);

G_END_DECLS
