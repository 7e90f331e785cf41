#pragma once

#include <gio/gio.h>
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING (corvane_providers_contracts_value_string_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueString, corvane_providers_contracts_value_string,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_STRING, CorvaneProvidersContractsValueObject)

// Plain text; the base of the xml, json and uuid values.
struct _CorvaneProvidersContractsValueStringClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

CorvaneProvidersContractsValueString* corvane_providers_contracts_value_string_new(const gchar* text);
CorvaneProvidersContractsValueString* corvane_providers_contracts_value_string_construct(GType object_type, const gchar* text);

// The text itself (not a copy); null only after it was set to null.
const gchar* corvane_providers_contracts_value_string_get_itsvalue(CorvaneProvidersContractsValueString* self);
// Stores a copy (null allowed) and notifies "itsvalue".
void corvane_providers_contracts_value_string_set_itsvalue(CorvaneProvidersContractsValueString* self, const gchar* text);

// Replaces the text with the bytes of a file, as they are. A path where no file exists leaves the text
// unchanged and succeeds. The callback runs on the caller's main context.
void corvane_providers_contracts_value_string_load(CorvaneProvidersContractsValueString* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data);
void corvane_providers_contracts_value_string_load_finish(CorvaneProvidersContractsValueString* self,
                                                          GAsyncResult* result, GError** error);
// Writes the bytes of the text to a file (replacing it safely); a null text writes an empty file.
void corvane_providers_contracts_value_string_save(CorvaneProvidersContractsValueString* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data);
void corvane_providers_contracts_value_string_save_finish(CorvaneProvidersContractsValueString* self,
                                                          GAsyncResult* result, GError** error);

G_END_DECLS
