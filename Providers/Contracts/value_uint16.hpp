#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iunsigned.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT16 (corvane_providers_contracts_value_uint16_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueUInt16, corvane_providers_contracts_value_uint16,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_UINT16, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueUInt16Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// An unsigned 16-bit integer: name "uint16", kind uint16, text "%u", GValue G_TYPE_UINT.
// The "itsvalue" property is a uint limited to 0..65535.
CorvaneProvidersContractsValueUInt16* corvane_providers_contracts_value_uint16_new(guint16 value);
CorvaneProvidersContractsValueUInt16* corvane_providers_contracts_value_uint16_construct(GType object_type, guint16 value);
guint16 corvane_providers_contracts_value_uint16_get_uint16(CorvaneProvidersContractsValueUInt16* self);
guint16 corvane_providers_contracts_value_uint16_get_itsvalue(CorvaneProvidersContractsValueUInt16* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_uint16_set_itsvalue(CorvaneProvidersContractsValueUInt16* self, guint16 value);

G_END_DECLS
