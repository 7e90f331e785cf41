#pragma once

#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UTF16 (corvane_providers_contracts_value_utf16_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueUtf16, corvane_providers_contracts_value_utf16,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_UTF16, CorvaneProvidersContractsValueObject)

// Text kept as a zero-terminated buffer of UTF-16 code units (g_malloc'ed, owned by the value).
// The buffer is null when a conversion from UTF-8 failed; such a value prints null.

// Takes over `text` (not copied; freed by the value with g_free).
CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_new(gunichar2* text);
CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_construct(GType object_type, gunichar2* text);
// Converts a UTF-8 text; text that is not UTF-8 leaves the value without a buffer.
CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_new_string(const gchar* text);
CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_construct_string(GType object_type,
                                                                                             const gchar* text);

// The buffer itself (not a copy).
gunichar2* corvane_providers_contracts_value_utf16_get_itsvalue(CorvaneProvidersContractsValueUtf16* self);
// Takes over `text` (null allowed), frees the previous buffer and notifies "itsvalue".
void corvane_providers_contracts_value_utf16_set_itsvalue(CorvaneProvidersContractsValueUtf16* self, gunichar2* text);

G_END_DECLS
