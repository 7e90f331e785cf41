/*
 * Declares a final type over the binary value, so a blob can be cast to its parent and passed to
 * the functions that read, set, load and save bytes.
 */
#pragma once

#include "Providers/Contracts/value_binary.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BLOB (corvane_providers_contracts_value_blob_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsValueBlob, corvane_providers_contracts_value_blob,
                     CORVANE_PROVIDERS_CONTRACTS, VALUE_BLOB, CorvaneProvidersContractsValueBinary)

// Large binary data; behaves as the binary value in every other respect.
CorvaneProvidersContractsValueBlob* corvane_providers_contracts_value_blob_new(const guint8* data, gint32 length);
// Both functions copy the data, and return null for a negative `length` or for null `data` with a
// positive one.
CorvaneProvidersContractsValueBlob* corvane_providers_contracts_value_blob_construct(GType object_type,
                                                                                     const guint8* data,
                                                                                     gint32 length);

G_END_DECLS
