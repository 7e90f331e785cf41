#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iunsigned.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT8 (corvane_providers_contracts_value_uint8_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueUInt8, corvane_providers_contracts_value_uint8,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_UINT8, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueUInt8Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// An unsigned 8-bit integer: name "uint8", kind uint8, text "%u", GValue G_TYPE_UCHAR.
CorvaneProvidersContractsValueUInt8* corvane_providers_contracts_value_uint8_new(guint8 value);
CorvaneProvidersContractsValueUInt8* corvane_providers_contracts_value_uint8_construct(GType object_type, guint8 value);
guint8 corvane_providers_contracts_value_uint8_get_uint8(CorvaneProvidersContractsValueUInt8* self);
guint8 corvane_providers_contracts_value_uint8_get_itsvalue(CorvaneProvidersContractsValueUInt8* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_uint8_set_itsvalue(CorvaneProvidersContractsValueUInt8* self, guint8 value);

G_END_DECLS
