/*
 * Declares a final, read-only value type, whose instance layout stays private to its
 * implementation, so code and message are reached through the getters.
 */
#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_ERROR (corvane_providers_contracts_value_error_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueError, corvane_providers_contracts_value_error,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_ERROR, CorvaneProvidersContractsValueObject)

// An error carried in a cell; text form "%d:%s" of code and message.
CorvaneProvidersContractsValueError* corvane_providers_contracts_value_error_new(gint32 code, const gchar* message);
// Newly allocated on each call; free it with g_free.
gchar* corvane_providers_contracts_value_error_get_itsvalue(CorvaneProvidersContractsValueError* self);
gint32 corvane_providers_contracts_value_error_get_code(CorvaneProvidersContractsValueError* self);
// Owned by the value and valid only as long as it lives.
const gchar* corvane_providers_contracts_value_error_get_message(CorvaneProvidersContractsValueError* self);

G_END_DECLS
