#pragma once

#include "Providers/Contracts/iresult.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_INVALID_RESULT (corvane_providers_contracts_invalid_result_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsInvalidResult, corvane_providers_contracts_invalid_result,
                     CORVANE_PROVIDERS_CONTRACTS, INVALID_RESULT, GObject)

// A statement's failure: its error code as text and its message (properties "code" and "message").
// Both are required by new; null for either is refused.
CorvaneProvidersContractsInvalidResult* corvane_providers_contracts_invalid_result_new(const gchar* error_code,
                                                                                     const gchar* error_message);
const gchar* corvane_providers_contracts_invalid_result_get_code(CorvaneProvidersContractsInvalidResult* self);
const gchar* corvane_providers_contracts_invalid_result_get_message(CorvaneProvidersContractsInvalidResult* self);
// The setters copy the text and notify only when it differs in content.
void corvane_providers_contracts_invalid_result_set_code(CorvaneProvidersContractsInvalidResult* self, const gchar* value);
void corvane_providers_contracts_invalid_result_set_message(CorvaneProvidersContractsInvalidResult* self, const gchar* value);

G_END_DECLS
