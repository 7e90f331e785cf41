/*
 * Declares a GObject interface that loads choices into five kinds of GTK target, with a table of
 * replaceable slots and one public function for each slot. The sources are an inspector list
 * picked by code, one query column, or two columns or headings for a two-level tree. Query fills
 * come in a blocking form and, except for the two-level one, as an asynchronous call with a
 * matching finish. The defaults reach the database only through get_connection, so an implementer
 * that supplies this one method has working fills.
 */
#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IMETA_LOADER (corvane_interface_contracts_imeta_loader_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIMetaLoader, corvane_interface_contracts_imeta_loader,
                    CORVANE_INTERFACE_CONTRACTS, IMETA_LOADER, GObject)

// Fills choice widgets with names from the database: an inspector list by support code, or one
// column of a query. Every fill first empties its target, then puts an empty entry at the top when
// `empty` is set, then appends the non-empty strings in order (stores in column 0, a string column).
// The implementer supplies `get_connection` (read-only property "connection"); the rest have
// defaults.
struct _CorvaneInterfaceContractsIMetaLoaderInterface {
    // GObject requires this member to come first, so new slots belong below it.
    GTypeInterface parent_iface;
    // `code` goes unchanged to the connection's inspector. There is no error parameter: without a
    // connection or an inspector the default adds no names.
    void (*fill_list_store_with_type)(CorvaneInterfaceContractsIMetaLoader* self, GtkListStore* model, guint code,
                                      gboolean empty);
    // The default adds all names at the top level and drops the headings; the level fill further
    // down is the one that nests.
    void (*fill_tree_store_with_type)(CorvaneInterfaceContractsIMetaLoader* self, GtkTreeStore* model, guint code,
                                      gboolean empty);
    // The default appends GtkStringObject items, so the store has to be created with that type or
    // a parent type of it.
    void (*fill_list_model_with_type)(CorvaneInterfaceContractsIMetaLoader* self, GListStore* model, guint code,
                                      gboolean empty);
    void (*fill_text_model_with_type)(CorvaneInterfaceContractsIMetaLoader* self, GtkStringList* model, guint code,
                                      gboolean empty);
    // The default uses each name as the entry's id as well as its label. It selects nothing, so no
    // entry is active after a fill.
    void (*fill_combo_with_type)(CorvaneInterfaceContractsIMetaLoader* self, GtkComboBoxText* combobox, guint code,
                                 gboolean empty);
    // Blocks the caller until the query has answered. The default reports a missing connection as
    // G_IO_ERROR_NOT_CONNECTED through `error`.
    void (*fill_list_store_with_sql)(CorvaneInterfaceContractsIMetaLoader* self, GtkListStore* model, const gchar* sql,
                                     guint column, gboolean empty, GError** error);
    void (*fill_tree_store_with_sql)(CorvaneInterfaceContractsIMetaLoader* self, GtkTreeStore* model, const gchar* sql,
                                     guint column, gboolean empty, GError** error);
    void (*fill_list_model_with_sql)(CorvaneInterfaceContractsIMetaLoader* self, GListStore* model, const gchar* sql,
                                     guint column, gboolean empty, GError** error);
    void (*fill_text_model_with_sql)(CorvaneInterfaceContractsIMetaLoader* self, GtkStringList* model, const gchar* sql,
                                     guint column, gboolean empty, GError** error);
    // The default empties the target before it returns and adds the rows only when the query
    // answers, so in between the target holds at most the empty entry. The loader and the target
    // are kept alive until then.
    void (*fill_list_store_with_sql_async)(CorvaneInterfaceContractsIMetaLoader* self, GtkListStore* model,
                                           const gchar* sql, guint column, gboolean empty,
                                           GAsyncReadyCallback callback, gpointer user_data);
    // Reports only through `error`; the rows are already in the target when the callback runs. An
    // implementer that replaces the asynchronous slot must keep this one able to read its result.
    void (*fill_list_store_with_sql_finish)(CorvaneInterfaceContractsIMetaLoader* self, GAsyncResult* result,
                                            GError** error);
    void (*fill_tree_store_with_sql_async)(CorvaneInterfaceContractsIMetaLoader* self, GtkTreeStore* model,
                                           const gchar* sql, guint column, gboolean empty,
                                           GAsyncReadyCallback callback, gpointer user_data);
    void (*fill_tree_store_with_sql_finish)(CorvaneInterfaceContractsIMetaLoader* self, GAsyncResult* result,
                                            GError** error);
    void (*fill_list_model_with_sql_async)(CorvaneInterfaceContractsIMetaLoader* self, GListStore* model,
                                           const gchar* sql, guint column, gboolean empty,
                                           GAsyncReadyCallback callback, gpointer user_data);
    void (*fill_list_model_with_sql_finish)(CorvaneInterfaceContractsIMetaLoader* self, GAsyncResult* result,
                                            GError** error);
    void (*fill_text_model_with_sql_async)(CorvaneInterfaceContractsIMetaLoader* self, GtkStringList* model,
                                           const gchar* sql, guint column, gboolean empty,
                                           GAsyncReadyCallback callback, gpointer user_data);
    void (*fill_text_model_with_sql_finish)(CorvaneInterfaceContractsIMetaLoader* self, GAsyncResult* result,
                                            GError** error);
    // Has no error parameter, so an implementer that replaces it has to deal with failures itself,
    // as the default does.
    void (*fill_combo_with_sql)(CorvaneInterfaceContractsIMetaLoader* self, GtkComboBoxText* combobox,
                                const gchar* statement, guint column, gboolean empty);
    // The default completes successfully even when the query failed, after it has told the user.
    void (*fill_combo_with_sql_async)(CorvaneInterfaceContractsIMetaLoader* self, GtkComboBoxText* combobox,
                                      const gchar* statement, guint column, gboolean empty,
                                      GAsyncReadyCallback callback, gpointer user_data);
    // Offers no error, in keeping with the two slots above.
    void (*fill_combo_with_sql_finish)(CorvaneInterfaceContractsIMetaLoader* self, GAsyncResult* result);
    // Uses the same inspector list as the flat fills by type, but keeps the headings and turns
    // them into parent rows.
    void (*fill_tree_store_with_level_type)(CorvaneInterfaceContractsIMetaLoader* self, GtkTreeStore* model, guint code,
                                            gboolean empty);
    // `group` and `item` are column numbers in the query's result. This slot has no asynchronous
    // partner, so the caller waits for the answer.
    void (*fill_tree_store_with_level_sql)(CorvaneInterfaceContractsIMetaLoader* self, GtkTreeStore* model,
                                           const gchar* sql, guint group, guint item, gboolean empty, GError** error);
    // Borrowed.
    CorvaneBrennicContractsDatabaseIConnection* (*get_connection)(CorvaneInterfaceContractsIMetaLoader* self);
};

// A null self or model is logged and nothing happens. An empty result can mean that there was no
// connection, as this function does not tell the cases apart.
void corvane_interface_contracts_imeta_loader_fill_list_store_with_type(CorvaneInterfaceContractsIMetaLoader* self,
                                                                        GtkListStore* model, guint code, gboolean empty);
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_type(CorvaneInterfaceContractsIMetaLoader* self,
                                                                        GtkTreeStore* model, guint code, gboolean empty);
void corvane_interface_contracts_imeta_loader_fill_list_model_with_type(CorvaneInterfaceContractsIMetaLoader* self,
                                                                        GListStore* model, guint code, gboolean empty);
void corvane_interface_contracts_imeta_loader_fill_text_model_with_type(CorvaneInterfaceContractsIMetaLoader* self,
                                                                        GtkStringList* model, guint code, gboolean empty);
void corvane_interface_contracts_imeta_loader_fill_combo_with_type(CorvaneInterfaceContractsIMetaLoader* self,
                                                                   GtkComboBoxText* combobox, guint code, gboolean empty);
// The old rows are gone even when `error` is set, so a caller that wants to keep them must save
// them first. A null `error` is allowed, and the failure is then lost.
void corvane_interface_contracts_imeta_loader_fill_list_store_with_sql(CorvaneInterfaceContractsIMetaLoader* self,
                                                                       GtkListStore* model, const gchar* sql,
                                                                       guint column, gboolean empty, GError** error);
// Query rows become top-level rows in result order, with NULL and empty cells left out and
// repeated values kept. Sorting and removal of duplicates belong in the query.
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_sql(CorvaneInterfaceContractsIMetaLoader* self,
                                                                       GtkTreeStore* model, const gchar* sql,
                                                                       guint column, gboolean empty, GError** error);
void corvane_interface_contracts_imeta_loader_fill_list_model_with_sql(CorvaneInterfaceContractsIMetaLoader* self,
                                                                       GListStore* model, const gchar* sql,
                                                                       guint column, gboolean empty, GError** error);
void corvane_interface_contracts_imeta_loader_fill_text_model_with_sql(CorvaneInterfaceContractsIMetaLoader* self,
                                                                       GtkStringList* model, const gchar* sql,
                                                                       guint column, gboolean empty, GError** error);
// The callback gets the loader as its source object and should call the matching finish function
// with the result. If the loader, model or query is null, the call ends at once and the callback
// never comes.
void corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_async(
    CorvaneInterfaceContractsIMetaLoader* self, GtkListStore* model, const gchar* sql, guint column, gboolean empty,
    GAsyncReadyCallback callback, gpointer user_data);
// To be called once for each result, on the loader that started the fill; a result from another
// loader is rejected and leaves `error` unset.
void corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_finish(CorvaneInterfaceContractsIMetaLoader* self,
                                                                              GAsyncResult* result, GError** error);
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_sql_async(
    CorvaneInterfaceContractsIMetaLoader* self, GtkTreeStore* model, const gchar* sql, guint column, gboolean empty,
    GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_sql_finish(CorvaneInterfaceContractsIMetaLoader* self,
                                                                              GAsyncResult* result, GError** error);
void corvane_interface_contracts_imeta_loader_fill_list_model_with_sql_async(
    CorvaneInterfaceContractsIMetaLoader* self, GListStore* model, const gchar* sql, guint column, gboolean empty,
    GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_imeta_loader_fill_list_model_with_sql_finish(CorvaneInterfaceContractsIMetaLoader* self,
                                                                              GAsyncResult* result, GError** error);
// A missing connection is not reported by this call itself but arrives through the callback, like
// a failed query.
void corvane_interface_contracts_imeta_loader_fill_text_model_with_sql_async(
    CorvaneInterfaceContractsIMetaLoader* self, GtkStringList* model, const gchar* sql, guint column, gboolean empty,
    GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_imeta_loader_fill_text_model_with_sql_finish(CorvaneInterfaceContractsIMetaLoader* self,
                                                                              GAsyncResult* result, GError** error);
// Never fails: a query error is logged and shown to the user as
// "Failed to fill the list: %s" (the server's words, no code).
void corvane_interface_contracts_imeta_loader_fill_combo_with_sql(CorvaneInterfaceContractsIMetaLoader* self,
                                                                  GtkComboBoxText* combobox, const gchar* statement,
                                                                  guint column, gboolean empty);
// Reports a failed query in the same way as the blocking form, and does so before the callback
// runs. The combo box is kept alive until then, so the message has a widget to belong to.
void corvane_interface_contracts_imeta_loader_fill_combo_with_sql_async(
    CorvaneInterfaceContractsIMetaLoader* self, GtkComboBoxText* combobox, const gchar* statement, guint column,
    gboolean empty, GAsyncReadyCallback callback, gpointer user_data);
// Gives no sign of failure. A caller that needs to know whether names arrived has to look at the
// combo box.
void corvane_interface_contracts_imeta_loader_fill_combo_with_sql_finish(CorvaneInterfaceContractsIMetaLoader* self,
                                                                         GAsyncResult* result);
// Two levels: entries holding "##" are headings (without their first two characters), the others
// go under the latest heading (at the top level before the first).
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_type(CorvaneInterfaceContractsIMetaLoader* self,
                                                                              GtkTreeStore* model, guint code,
                                                                              gboolean empty);
// Two levels from two columns: a new group row opens whenever the group text changes.
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_sql(CorvaneInterfaceContractsIMetaLoader* self,
                                                                             GtkTreeStore* model, const gchar* sql,
                                                                             guint group, guint item, gboolean empty,
                                                                             GError** error);
// Null if the implementer has no connection or did not fill the slot. The caller must not release
// the result, and needs a reference of its own to hold it for longer.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_contracts_imeta_loader_get_connection(
    CorvaneInterfaceContractsIMetaLoader* self);

G_END_DECLS
