/*
 * Declares a final GObject type for JSON text that derives from the string value type, so an
 * instance can be passed wherever a string value is expected.
 */
#pragma once

#include "Providers/Contracts/value_string.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_JSON (corvane_providers_contracts_value_json_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueJson, corvane_providers_contracts_value_json,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_JSON, CorvaneProvidersContractsValueString)

// JSON text, held as it is (not parsed).
CorvaneProvidersContractsValueJson* corvane_providers_contracts_value_json_new(const gchar* text);
CorvaneProvidersContractsValueJson* corvane_providers_contracts_value_json_construct(GType object_type, const gchar* text);

G_END_DECLS
