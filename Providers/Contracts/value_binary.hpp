#pragma once

#include <gio/gio.h>
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY (corvane_providers_contracts_value_binary_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueBinary, corvane_providers_contracts_value_binary,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_BINARY, CorvaneProvidersContractsValueObject)

// An immutable run of bytes; the base of the blob value.
struct _CorvaneProvidersContractsValueBinaryClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// Holds a copy of `length` bytes from `data` (`data` may be null when `length` is 0).
CorvaneProvidersContractsValueBinary* corvane_providers_contracts_value_binary_new(const guint8* data, gint32 length);
CorvaneProvidersContractsValueBinary* corvane_providers_contracts_value_binary_construct(GType object_type,
                                                                                         const guint8* data,
                                                                                         gint32 length);

// The held bytes, without a new reference; null only after they were set to null.
GBytes* corvane_providers_contracts_value_binary_get_itsvalue(CorvaneProvidersContractsValueBinary* self);
// Takes a new reference to `bytes` (null allowed) and notifies "itsvalue".
void corvane_providers_contracts_value_binary_set_itsvalue(CorvaneProvidersContractsValueBinary* self, GBytes* bytes);

// A new copy of the bytes (g_free it) and their count; no bytes give null and 0.
guint8* corvane_providers_contracts_value_binary_to_bytes(CorvaneProvidersContractsValueBinary* self, gint32* length);
// Two upper-case hexadecimal digits per byte, no separator; no bytes give the empty text.
gchar* corvane_providers_contracts_value_binary_to_hexadecimal(CorvaneProvidersContractsValueBinary* self);

// Replaces the bytes with those of a file. A path where no file exists leaves them unchanged and
// succeeds. The callback runs on the caller's main context.
void corvane_providers_contracts_value_binary_load(CorvaneProvidersContractsValueBinary* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data);
void corvane_providers_contracts_value_binary_load_finish(CorvaneProvidersContractsValueBinary* self,
                                                          GAsyncResult* result, GError** error);
// Writes the bytes to a file (replacing it safely); no bytes write an empty file.
void corvane_providers_contracts_value_binary_save(CorvaneProvidersContractsValueBinary* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data);
void corvane_providers_contracts_value_binary_save_finish(CorvaneProvidersContractsValueBinary* self,
                                                          GAsyncResult* result, GError** error);
// Writes all the bytes to `stream`; false with `error` set when the stream fails.
gboolean corvane_providers_contracts_value_binary_write(CorvaneProvidersContractsValueBinary* self,
                                                        GOutputStream* stream, GError** error);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::values {
// A bytea's text as the server writes and reads it: "\x" and two lower-case hexadecimal digits per
// byte ("\x" alone for no bytes).
std::string bytea_text(const guint8* data, size_t size);
// The same for the bytes a binary value holds.
std::string bytea_text(CorvaneProvidersContractsValueBinary* value);
}  // namespace corvane::values
#endif
