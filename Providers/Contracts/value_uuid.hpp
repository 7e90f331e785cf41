/*
 * Declares a final string value type for UUIDs, with one pair of constructors that generates the
 * text and one that accepts it.
 */
#pragma once

#include "Providers/Contracts/value_string.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UUID (corvane_providers_contracts_value_uuid_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueUuid, corvane_providers_contracts_value_uuid,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_UUID, CorvaneProvidersContractsValueString)

// A UUID text. `new` makes a random version-4 UUID; `new_uuid` holds the given text unchecked.
CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_new(void);
// Object_type is the GType to instantiate; new calls this with the UUID type itself.
CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_construct(GType object_type);
// A null uuid logs a critical and returns null instead of a value.
CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_new_uuid(const gchar* uuid);
CorvaneProvidersContractsValueUuid* corvane_providers_contracts_value_uuid_construct_uuid(GType object_type,
                                                                                         const gchar* uuid);

G_END_DECLS
