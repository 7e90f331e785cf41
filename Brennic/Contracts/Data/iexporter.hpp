#pragma once

#include <gio/gio.h>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IEXPORTER (corvane_brennic_contracts_data_iexporter_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDataIExporter, corvane_brennic_contracts_data_iexporter, CORVANE_BRENNIC_CONTRACTS_DATA,
                    IEXPORTER, GObject)

// Writes rows to a file in one format, under the text options of its own map (keys such as FORMAT,
// TABLENAME, SCHEMA, STORAGE and the delimited-text keys DELIMITER_COLUMN, DELIMITER_ROWNEW, NULL_VALUE,
// ROW_PREFIX, ROW_SUFFIX, HAS_HEADER, TRIMSPACES, QUOTATION_TIME, QUOTATION_LIST). A file is replaced
// whole: a failed export leaves the file that was there before.
struct _CorvaneBrennicContractsDataIExporterInterface {
    GTypeInterface parent_iface;
    GeeHashMap* (*get_options)(CorvaneBrennicContractsDataIExporter* self);
    gboolean (*export_to_file)(CorvaneBrennicContractsDataIExporter* self, CorvaneProvidersContractsTableModel* model, const gchar* path,
                               GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress, GError** error);
    gchar* (*export_to_text)(CorvaneBrennicContractsDataIExporter* self, CorvaneProvidersContractsTableModel* model, GCancellable* cancellable,
                             CorvaneBrennicContractsThreadProgress* progress, GError** error);
    void (*export_query_async)(CorvaneBrennicContractsDataIExporter* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                               const gchar* sql, const gchar* path, GCancellable* cancellable,
                               CorvaneBrennicContractsThreadProgress* progress, GAsyncReadyCallback callback, gpointer user_data);
    gint64 (*export_query_finish)(CorvaneBrennicContractsDataIExporter* self, GAsyncResult* result, GError** error);
};

// The exporter's own option map, text to text (borrowed, live: callers set keys in it).
GeeHashMap* corvane_brennic_contracts_data_iexporter_get_options(CorvaneBrennicContractsDataIExporter* self);
// Writes the columns and rows of `model` to `path`. `cancellable` and `progress` may be NULL; the
// progress record's processed count follows the rows written.
gboolean corvane_brennic_contracts_data_iexporter_export_to_file(CorvaneBrennicContractsDataIExporter* self,
                                                                 CorvaneProvidersContractsTableModel* model, const gchar* path,
                                                                 GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
                                                                 GError** error);
// The same output as text (a new string), or NULL with the error.
gchar* corvane_brennic_contracts_data_iexporter_export_to_text(CorvaneBrennicContractsDataIExporter* self,
                                                              CorvaneProvidersContractsTableModel* model, GCancellable* cancellable,
                                                              CorvaneBrennicContractsThreadProgress* progress, GError** error);
// Streams the rows of `sql` (one SELECT) into `path` as they arrive, on a connection of the exporter's
// own opened from the profile of `connection`, off the main thread; completes on the caller's main
// context. The finish gives the number of rows written, or -1 with the error.
void corvane_brennic_contracts_data_iexporter_export_query_async(CorvaneBrennicContractsDataIExporter* self,
                                                                 CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* sql,
                                                                 const gchar* path, GCancellable* cancellable,
                                                                 CorvaneBrennicContractsThreadProgress* progress,
                                                                 GAsyncReadyCallback callback, gpointer user_data);
gint64 corvane_brennic_contracts_data_iexporter_export_query_finish(CorvaneBrennicContractsDataIExporter* self, GAsyncResult* result,
                                                                    GError** error);

G_END_DECLS
