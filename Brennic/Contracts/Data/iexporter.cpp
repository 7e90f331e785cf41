/*
 * Dispatches export calls to the object that implements the format. A missing options slot gives
 * NULL, while a missing slot for starting an export is reported as G_IO_ERROR_NOT_SUPPORTED, so a
 * format can support only some kinds of output. For the asynchronous export, the start function
 * tags the refusals it makes itself, and the finish function uses that tag to tell them from
 * results of the implementation.
 */
#include "Brennic/Contracts/Data/iexporter.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDataIExporter, corvane_brennic_contracts_data_iexporter, G_TYPE_OBJECT)

static void corvane_brennic_contracts_data_iexporter_default_init(CorvaneBrennicContractsDataIExporterInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER_GET_IFACE(self)
// A NULL error is allowed here: g_set_error_literal then does nothing, and the caller still sees
// the failure from the return value.
#define NOT_SUPPORTED(error) g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "This exporter cannot do that.")

GeeHashMap* corvane_brennic_contracts_data_iexporter_get_options(CorvaneBrennicContractsDataIExporter* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IEXPORTER(self), nullptr);
    // NULL can mean an empty slot or a failed type check, so a caller has to test the map before
    // setting keys.
    return IFACE(self)->get_options ? IFACE(self)->get_options(self) : nullptr;
}

gboolean corvane_brennic_contracts_data_iexporter_export_to_file(CorvaneBrennicContractsDataIExporter* self,
                                                                 CorvaneProvidersContractsTableModel* model, const gchar* path,
                                                                 GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
                                                                 GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IEXPORTER(self), FALSE);
    g_return_val_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(model), FALSE);
    g_return_val_if_fail(path != NULL, FALSE);
    if (!IFACE(self)->export_to_file) {
        NOT_SUPPORTED(error);
        return FALSE;
    }
    return IFACE(self)->export_to_file(self, model, path, cancellable, progress, error);
}

gchar* corvane_brennic_contracts_data_iexporter_export_to_text(CorvaneBrennicContractsDataIExporter* self,
                                                              CorvaneProvidersContractsTableModel* model, GCancellable* cancellable,
                                                              CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IEXPORTER(self), nullptr);
    g_return_val_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(model), nullptr);
    if (!IFACE(self)->export_to_text) {
        NOT_SUPPORTED(error);
        return nullptr;
    }
    return IFACE(self)->export_to_text(self, model, cancellable, progress, error);
}

void corvane_brennic_contracts_data_iexporter_export_query_async(CorvaneBrennicContractsDataIExporter* self,
                                                                 CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* sql,
                                                                 const gchar* path, GCancellable* cancellable,
                                                                 CorvaneBrennicContractsThreadProgress* progress,
                                                                 GAsyncReadyCallback callback, gpointer user_data) {
    // A failed check returns without ever running callback, unlike the missing slot below, which
    // does complete the operation.
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IEXPORTER(self));
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    g_return_if_fail(sql != NULL);
    g_return_if_fail(path != NULL);
    if (!IFACE(self)->export_query_async) {
        // The task gets this function's address as its source tag, and its callback runs later
        // from the caller's main context, not inside this call.
        g_task_report_new_error(self, callback, user_data, (gpointer)corvane_brennic_contracts_data_iexporter_export_query_async,
                                G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "This exporter cannot do that.");
        return;
    }
    IFACE(self)->export_query_async(self, connection, sql, path, cancellable, progress, callback, user_data);
}

gint64 corvane_brennic_contracts_data_iexporter_export_query_finish(CorvaneBrennicContractsDataIExporter* self, GAsyncResult* result,
                                                                    GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IEXPORTER(self), -1);
    // This tag marks the refusal made by the start function. An implementation must tag its own
    // tasks differently, or its row count would be replaced by -1 here.
    if (g_async_result_is_tagged(result, (gpointer)corvane_brennic_contracts_data_iexporter_export_query_async)) {
        g_task_propagate_int(G_TASK(result), error);
        return -1;
    }
    // Reached for results the implementation produced, so an exporter that fills
    // export_query_async must fill this slot too.
    return IFACE(self)->export_query_finish(self, result, error);
}
