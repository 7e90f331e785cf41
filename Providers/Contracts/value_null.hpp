/*
 * Declares the value type for SQL NULL as a final class under the common value object, so it
 * cannot be subclassed and callers can hold it through the base type.
 */
#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_NULL (corvane_providers_contracts_value_null_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueNull, corvane_providers_contracts_value_null,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_NULL, CorvaneProvidersContractsValueObject)

// SQL NULL: text form empty, "itsvalue" and GValue "NULL".
CorvaneProvidersContractsValueNull* corvane_providers_contracts_value_null_new(void);
const gchar* corvane_providers_contracts_value_null_get_itsvalue(CorvaneProvidersContractsValueNull* self);

G_END_DECLS
