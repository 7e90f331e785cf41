#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/iinteger.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_INT64 (corvane_providers_contracts_value_int64_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueInt64, corvane_providers_contracts_value_int64,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_INT64, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueInt64Class {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A signed 64-bit integer: name "int64", kind int64, GValue G_TYPE_INT64.
CorvaneProvidersContractsValueInt64* corvane_providers_contracts_value_int64_new(gint64 value);
CorvaneProvidersContractsValueInt64* corvane_providers_contracts_value_int64_construct(GType object_type, gint64 value);
gint64 corvane_providers_contracts_value_int64_get_int64(CorvaneProvidersContractsValueInt64* self);
gint64 corvane_providers_contracts_value_int64_get_itsvalue(CorvaneProvidersContractsValueInt64* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_int64_set_itsvalue(CorvaneProvidersContractsValueInt64* self, gint64 value);

G_END_DECLS
