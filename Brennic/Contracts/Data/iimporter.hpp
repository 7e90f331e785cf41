#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IIMPORTER (corvane_brennic_contracts_data_iimporter_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDataIImporter, corvane_brennic_contracts_data_iimporter, CORVANE_BRENNIC_CONTRACTS_DATA,
                    IIMPORTER, GObject)

// Reads the file named by the FILENAME option (in the ENCODING option's charset, UTF-8 when empty),
// under the options of the exporter map of the same object (IExporter.get_options).
struct _CorvaneBrennicContractsDataIImporterInterface {
    GTypeInterface parent_iface;
    CorvaneProvidersContractsTableModel* (*load_from_file)(CorvaneBrennicContractsDataIImporter* self, guint64 limit, GCancellable* cancellable,
                                                           CorvaneBrennicContractsThreadProgress* progress, GError** error);
    void (*import_from_file)(CorvaneBrennicContractsDataIImporter* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                             CorvaneBrennicMetaModelMetaTable* table, GCancellable* cancellable,
                             CorvaneBrennicContractsThreadProgress* progress, GAsyncReadyCallback callback, gpointer user_data);
    gint64 (*import_from_file_finish)(CorvaneBrennicContractsDataIImporter* self, GAsyncResult* result, GError** error);
};

// At most `limit` rows of the file (0: all) as a new TableModel of text columns named as the file
// names them; NULL with the error. Rows that cannot be read are left out and logged with their number.
CorvaneProvidersContractsTableModel* corvane_brennic_contracts_data_iimporter_load_from_file(CorvaneBrennicContractsDataIImporter* self,
                                                                                            guint64 limit, GCancellable* cancellable,
                                                                                            CorvaneBrennicContractsThreadProgress* progress,
                                                                                            GError** error);
// Imports the file into `table` (its schema and name; each column whose object data "SOURCE" names a
// source column is fed from it) following ACTION ("append", "update", "merge", "delete", "replace"),
// CONTINUE ("true": a failing row is skipped and logged with its number; otherwise the first failing row
// undoes the whole import) and INCONVERTIBLE ("null" or "default"). Runs off the main thread on a
// connection of its own opened from the profile of `connection`, as one transaction. The finish gives
// the number of rows imported (inserted, updated or deleted), or -1 with the error (nothing of the
// import is kept then). With `progress`, each row skipped under CONTINUE is counted in its error count
// and its message offered to its queue.
void corvane_brennic_contracts_data_iimporter_import_from_file(CorvaneBrennicContractsDataIImporter* self,
                                                               CorvaneBrennicContractsDatabaseIConnection* connection,
                                                               CorvaneBrennicMetaModelMetaTable* table, GCancellable* cancellable,
                                                               CorvaneBrennicContractsThreadProgress* progress,
                                                               GAsyncReadyCallback callback, gpointer user_data);
gint64 corvane_brennic_contracts_data_iimporter_import_from_file_finish(CorvaneBrennicContractsDataIImporter* self, GAsyncResult* result,
                                                                        GError** error);

G_END_DECLS
