/*
 * Forwards file loading and file import to the object that implements them. Loading is synchronous
 * and returns the table model directly, while import is started with a callback and its row count
 * is collected by the finish function from the result that callback receives. No slot is optional
 * here: none is tested before it is called.
 */
#include "Brennic/Contracts/Data/iimporter.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDataIImporter, corvane_brennic_contracts_data_iimporter, G_TYPE_OBJECT)

static void corvane_brennic_contracts_data_iimporter_default_init(CorvaneBrennicContractsDataIImporterInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER_GET_IFACE(self)

CorvaneProvidersContractsTableModel* corvane_brennic_contracts_data_iimporter_load_from_file(CorvaneBrennicContractsDataIImporter* self,
                                                                                            guint64 limit, GCancellable* cancellable,
                                                                                            CorvaneBrennicContractsThreadProgress* progress,
                                                                                            GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(self), nullptr);
    // The limit goes on unchanged, so the implementation itself has to treat 0 as no limit.
    return IFACE(self)->load_from_file(self, limit, cancellable, progress, error);
}

void corvane_brennic_contracts_data_iimporter_import_from_file(CorvaneBrennicContractsDataIImporter* self,
                                                               CorvaneBrennicContractsDatabaseIConnection* connection,
                                                               CorvaneBrennicMetaModelMetaTable* table, GCancellable* cancellable,
                                                               CorvaneBrennicContractsThreadProgress* progress,
                                                               GAsyncReadyCallback callback, gpointer user_data) {
    // If one of these checks fails the function returns at once and callback never runs, so code
    // waiting for it would not be told.
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(self));
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(table));
    IFACE(self)->import_from_file(self, connection, table, cancellable, progress, callback, user_data);
}

gint64 corvane_brennic_contracts_data_iimporter_import_from_file_finish(CorvaneBrennicContractsDataIImporter* self, GAsyncResult* result,
                                                                        GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(self), -1);
    // The result is not checked here; the implementation that created it has to make sure it is
    // one of its own.
    return IFACE(self)->import_from_file_finish(self, result, error);
}
