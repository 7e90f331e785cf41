#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iunsigned.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT32 (corvane_providers_contracts_value_uint32_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueUInt32, corvane_providers_contracts_value_uint32,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_UINT32, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueUInt32Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// An unsigned 32-bit integer: name "uint32", kind uint32, text "%u", GValue G_TYPE_UINT.
CorvaneProvidersContractsValueUInt32* corvane_providers_contracts_value_uint32_new(guint32 value);
CorvaneProvidersContractsValueUInt32* corvane_providers_contracts_value_uint32_construct(GType object_type, guint32 value);
guint32 corvane_providers_contracts_value_uint32_get_uint32(CorvaneProvidersContractsValueUInt32* self);
guint32 corvane_providers_contracts_value_uint32_get_itsvalue(CorvaneProvidersContractsValueUInt32* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_uint32_set_itsvalue(CorvaneProvidersContractsValueUInt32* self, guint32 value);

G_END_DECLS
