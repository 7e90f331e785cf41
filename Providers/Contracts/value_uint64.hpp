#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iunsigned.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT64 (corvane_providers_contracts_value_uint64_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueUInt64, corvane_providers_contracts_value_uint64,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_UINT64, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueUInt64Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// An unsigned 64-bit integer: name "uint64", kind uint64, GValue G_TYPE_UINT64.
// As IInteger it reads at most G_MAXINT64; IUnsigned gives the whole number.
CorvaneProvidersContractsValueUInt64* corvane_providers_contracts_value_uint64_new(guint64 value);
CorvaneProvidersContractsValueUInt64* corvane_providers_contracts_value_uint64_construct(GType object_type, guint64 value);
guint64 corvane_providers_contracts_value_uint64_get_uint64(CorvaneProvidersContractsValueUInt64* self);
guint64 corvane_providers_contracts_value_uint64_get_itsvalue(CorvaneProvidersContractsValueUInt64* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_uint64_set_itsvalue(CorvaneProvidersContractsValueUInt64* self, guint64 value);

G_END_DECLS
