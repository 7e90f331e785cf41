#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_column.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_DATA_HELPER (corvane_interface_helpers_data_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersDataHelper, corvane_interface_helpers_data_helper,
                     CORVANE_INTERFACE_HELPERS, DATA_HELPER, GObject)

// The databases of the connection's server that accept connections, each mapped to the schema a
// freshly opened database shows first (a new GeeHashMap of strings), or NULL with the connection's
// error. The _async form runs its queries through the connection's asynchronous calls.
GeeHashMap* corvane_interface_helpers_data_helper_list_databases(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                 GError** error);
void corvane_interface_helpers_data_helper_list_databases_async(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                GAsyncReadyCallback callback, gpointer user_data);
GeeHashMap* corvane_interface_helpers_data_helper_list_databases_finish(GAsyncResult* result, GError** error);
// The schemas of `database`, read from that database's own catalogue (a new GeeArrayList of
// strings in the server's order), or NULL with the error. A database other than the connection's
// own is read through a short-lived connection of the same profile.
GeeArrayList* corvane_interface_helpers_data_helper_list_schemas(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                 const gchar* database, GError** error);
void corvane_interface_helpers_data_helper_list_schemas_async(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                              const gchar* database, GAsyncReadyCallback callback,
                                                              gpointer user_data);
GeeArrayList* corvane_interface_helpers_data_helper_list_schemas_finish(GAsyncResult* result, GError** error);
// Guesses the data type of a new column from its name and sets the column's data type, raw type,
// length and (for key-like names) not-null.
void corvane_interface_helpers_data_helper_take_type_with_name(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                              CorvaneBrennicMetaModelMetaColumn* column);
// Writes the resource at `resource` to `filename`, replacing the file only once the whole resource
// is written. FALSE, with a line in the main log, when that cannot be done.
gboolean corvane_interface_helpers_data_helper_save_resource_to_file(const gchar* resource, const gchar* filename);
// The position of the first entry of `list` equal to `text` (containing it, with `contains`);
// GTK_INVALID_LIST_POSITION when none matches.
guint corvane_interface_helpers_data_helper_find_string_list(GtkStringList* list, const gchar* text, gboolean contains);

G_END_DECLS
