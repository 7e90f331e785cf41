/*
 * Forwards calls made on a connection to the function pointers its class put in the interface
 * structure. A wrapper first checks the instance and, where it takes them, the server, SQL text or
 * async result; a failed check logs a critical and returns the failure value with the GError left
 * unset. An empty slot is handled apart from that: operations such as open and execute report a
 * shared "not supported" error, while getters return a neutral value. Streamed runs do more, since
 * without a streaming slot they run execute_async and replay its results through the handler
 * before completing a GTask. No connection state is kept here, so call order is the
 * implementation's concern.
 */
#include "Brennic/Contracts/Database/iconnection.hpp"

// G_TYPE_OBJECT is the prerequisite, so an implementing class must derive from GObject. The
// "closed" signal and the GTask made for streamed runs, which takes the connection as its source
// object, both depend on that.
G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIConnection, corvane_brennic_contracts_database_iconnection, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_iconnection_default_init(CorvaneBrennicContractsDatabaseIConnectionInterface* iface) {
    // Emitted once when the connection closes, on the thread that closes it.
    g_signal_new("closed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

// Reads the interface structure out of the instance's class, so it must come after the
// IS_CONNECTION check: a NULL or foreign instance has no such structure to read.
#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION_GET_IFACE(self)
#define IS_CONNECTION(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(self)

// Fills the error for an empty slot. The domain, code -1 and text are the same for all operations,
// so a caller can't tell from the error which one was missing. A NULL error is accepted and
// ignored by GLib; otherwise *error must be NULL on entry, as for any GError function.
static void not_implemented(GError** error) {
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "Not supported by this connection.");
}

// FALSE has two meanings for the error: after a failed check it stays unset, after an empty slot
// it is set. A caller must therefore test the return value first and not read error->message
// blindly. The network object is not checked and reaches the implementation even when NULL.
gboolean corvane_brennic_contracts_database_iconnection_open(CorvaneBrennicContractsDatabaseIConnection* self, CorvaneProvidersContractsServer* server, GObject* network, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    g_return_val_if_fail(server != NULL, FALSE);
    auto* iface = IFACE(self);
    if (!iface->open) { not_implemented(error); return FALSE; }
    return iface->open(self, server, network, error);
}
void corvane_brennic_contracts_database_iconnection_open_async(CorvaneBrennicContractsDatabaseIConnection* self, CorvaneProvidersContractsServer* server, GObject* network, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(server != NULL);
    auto* iface = IFACE(self);
    if (iface->open_async) iface->open_async(self, server, network, callback, user_data);
}
// The result must be the one the implementation's own open_async gave to the callback. It is
// passed on untouched, because only the implementation knows its concrete type; the same holds for
// the finish calls below that forward to a slot.
gboolean corvane_brennic_contracts_database_iconnection_open_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    g_return_val_if_fail(result != NULL, FALSE);
    auto* iface = IFACE(self);
    if (!iface->open_finish) { not_implemented(error); return FALSE; }
    return iface->open_finish(self, result, error);
}
// Takes no server or network, so an implementation has to remember what it needs from the earlier
// open.
gboolean corvane_brennic_contracts_database_iconnection_reopen(CorvaneBrennicContractsDatabaseIConnection* self, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    auto* iface = IFACE(self);
    if (!iface->reopen) { not_implemented(error); return FALSE; }
    return iface->reopen(self, error);
}
void corvane_brennic_contracts_database_iconnection_reopen_async(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    auto* iface = IFACE(self);
    if (iface->reopen_async) iface->reopen_async(self, callback, user_data);
}
gboolean corvane_brennic_contracts_database_iconnection_reopen_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    g_return_val_if_fail(result != NULL, FALSE);
    auto* iface = IFACE(self);
    if (!iface->reopen_finish) { not_implemented(error); return FALSE; }
    return iface->reopen_finish(self, result, error);
}
// Has no error to report and does nothing when the slot is empty. The "closed" signal is not
// emitted here; an implementation must emit it itself when it closes.
void corvane_brennic_contracts_database_iconnection_close(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_if_fail(IS_CONNECTION(self));
    auto* iface = IFACE(self);
    if (iface->close) iface->close(self);
}
// INITIAL is given both for an invalid instance and for a class without the slot, so it does not
// prove that a connection exists and has yet to be opened.
gint corvane_brennic_contracts_database_iconnection_get_status(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_INITIAL);
    auto* iface = IFACE(self);
    if (!iface->get_status) return CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_INITIAL;
    return iface->get_status(self);
}
CorvaneProvidersContractsServer* corvane_brennic_contracts_database_iconnection_get_server(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->get_server) return nullptr;
    return iface->get_server(self);
}
// The wrapper's own fallbacks give an empty string and not NULL; what the implementation returns
// is passed on unchecked.
const gchar* corvane_brennic_contracts_database_iconnection_get_version(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), "");
    auto* iface = IFACE(self);
    if (!iface->get_version) return "";
    return iface->get_version(self);
}
GObject** corvane_brennic_contracts_database_iconnection_execute(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, gint* count, GError** error) {
    // Cleared before the checks, so that an early return leaves the caller with a NULL array and a
    // count of 0 instead of an uninitialised count. The implementation sets the real number later.
    // A caller may pass NULL for count, and an implementation has to allow for that because the
    // pointer is forwarded as it is.
    if (count) *count = 0;
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(sql != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute) { not_implemented(error); return nullptr; }
    return iface->execute(self, sql, params, count, error);
}
void corvane_brennic_contracts_database_iconnection_execute_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_async) iface->execute_async(self, sql, params, callback, user_data);
}
// The array and its count come back together; fallback_done relies on count as the length and does
// not look for a terminating NULL. It also shows the ownership expected of an implementation: the
// receiver unrefs the items and then frees the array with g_free.
GObject** corvane_brennic_contracts_database_iconnection_execute_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, gint* count, GError** error) {
    if (count) *count = 0;
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(result != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_finish) { not_implemented(error); return nullptr; }
    return iface->execute_finish(self, result, count, error);
}
// Failure is -1 here and not 0, which keeps a result of 0 from the implementation distinct from a
// statement that was not run.
gint64 corvane_brennic_contracts_database_iconnection_execute_no_query(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), -1);
    g_return_val_if_fail(sql != NULL, -1);
    auto* iface = IFACE(self);
    if (!iface->execute_no_query) { not_implemented(error); return -1; }
    return iface->execute_no_query(self, sql, params, error);
}
void corvane_brennic_contracts_database_iconnection_execute_no_query_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_no_query_async) iface->execute_no_query_async(self, sql, params, callback, user_data);
}
gint64 corvane_brennic_contracts_database_iconnection_execute_no_query_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), -1);
    g_return_val_if_fail(result != NULL, -1);
    auto* iface = IFACE(self);
    if (!iface->execute_no_query_finish) { not_implemented(error); return -1; }
    return iface->execute_no_query_finish(self, result, error);
}
// The flag is forwarded without being interpreted. The async form below has no such argument, so
// an implementation must settle on a behaviour of its own there.
CorvaneProvidersContractsTableModel* corvane_brennic_contracts_database_iconnection_execute_as_model(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, gboolean flag, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(sql != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_as_model) { not_implemented(error); return nullptr; }
    return iface->execute_as_model(self, sql, flag, error);
}
void corvane_brennic_contracts_database_iconnection_execute_as_model_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_as_model_async) iface->execute_as_model_async(self, sql, callback, user_data);
}
CorvaneProvidersContractsTableModel* corvane_brennic_contracts_database_iconnection_execute_as_model_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(result != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_as_model_finish) { not_implemented(error); return nullptr; }
    return iface->execute_as_model_finish(self, result, error);
}
// A NULL params array is let through, as in the other calls that take parameters, so an
// implementation must accept a statement without any.
CorvaneProvidersContractsValueObject* corvane_brennic_contracts_database_iconnection_execute_as_scalar(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(sql != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_as_scalar) { not_implemented(error); return nullptr; }
    return iface->execute_as_scalar(self, sql, params, error);
}
void corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_as_scalar_async) iface->execute_as_scalar_async(self, sql, params, callback, user_data);
}
CorvaneProvidersContractsValueObject* corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(result != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_as_scalar_finish) { not_implemented(error); return nullptr; }
    return iface->execute_as_scalar_finish(self, result, error);
}
// Unlike execute and the scalar form, the reader takes no parameter array, so the SQL must be
// complete as passed.
CorvaneProvidersContractsIDataReader* corvane_brennic_contracts_database_iconnection_execute_reader(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(sql != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_reader) { not_implemented(error); return nullptr; }
    return iface->execute_reader(self, sql, error);
}
void corvane_brennic_contracts_database_iconnection_execute_reader_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_reader_async) iface->execute_reader_async(self, sql, callback, user_data);
}
CorvaneProvidersContractsIDataReader* corvane_brennic_contracts_database_iconnection_execute_reader_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    g_return_val_if_fail(result != NULL, nullptr);
    auto* iface = IFACE(self);
    if (!iface->execute_reader_finish) { not_implemented(error); return nullptr; }
    return iface->execute_reader_finish(self, result, error);
}
// Nothing here records that a transaction was begun. A commit or rollback without one, or a second
// begin, goes straight to the implementation, which has to decide the outcome.
gboolean corvane_brennic_contracts_database_iconnection_transaction(CorvaneBrennicContractsDatabaseIConnection* self, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    auto* iface = IFACE(self);
    if (!iface->transaction) { not_implemented(error); return FALSE; }
    return iface->transaction(self, error);
}
gboolean corvane_brennic_contracts_database_iconnection_commit(CorvaneBrennicContractsDatabaseIConnection* self, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    auto* iface = IFACE(self);
    if (!iface->commit) { not_implemented(error); return FALSE; }
    return iface->commit(self, error);
}
gboolean corvane_brennic_contracts_database_iconnection_rollback(CorvaneBrennicContractsDatabaseIConnection* self, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    auto* iface = IFACE(self);
    if (!iface->rollback) { not_implemented(error); return FALSE; }
    return iface->rollback(self, error);
}
// This and the helper getters that follow have no error argument, so NULL is the only sign that
// the class offers no such helper. Callers must test for it before use. The pointer is returned
// exactly as the implementation gives it, with no reference added here.
CorvaneBrennicContractsDatabaseIStatement* corvane_brennic_contracts_database_iconnection_statement(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->statement) return nullptr;
    return iface->statement(self);
}
CorvaneBrennicContractsDatabaseIAdaptable* corvane_brennic_contracts_database_iconnection_adapter(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->adapter) return nullptr;
    return iface->adapter(self);
}
CorvaneBrennicContractsDatabaseIBuildable* corvane_brennic_contracts_database_iconnection_builder(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->builder) return nullptr;
    return iface->builder(self);
}
CorvaneBrennicContractsDatabaseIInspectable* corvane_brennic_contracts_database_iconnection_inspector(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->inspector) return nullptr;
    return iface->inspector(self);
}
CorvaneBrennicContractsDatabaseIFormattable* corvane_brennic_contracts_database_iconnection_formatter(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->formatter) return nullptr;
    return iface->formatter(self);
}
CorvaneBrennicContractsDatabaseIExplorable* corvane_brennic_contracts_database_iconnection_explorer(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), nullptr);
    auto* iface = IFACE(self);
    if (!iface->explorer) return nullptr;
    return iface->explorer(self);
}

// ---- streamed runs ---------------------------------------------------------------------------------

namespace {

// The fallback of a connection without a streaming form: the outcomes of execute_async, reported
// when the whole batch has run.
struct FallbackRun {
    // May be NULL, in which case the batch still runs and its results are released unreported.
    CorvaneBrennicContractsDatabaseResultHandler handler;
    // Handed unchanged to each handler call and finally to handler_destroy, so it must stay valid
    // until the run ends.
    gpointer handler_data;
    // May be NULL when the handler data needs no release.
    GDestroyNotify handler_destroy;
    // Holds the reference from g_task_new, which fallback_done drops after it has completed the
    // task. The task in turn references the connection, keeping it alive during the run.
    GTask* task;
};

// Completion callback of execute_async for the fallback. It owns the FallbackRun and is the one
// place that ends it, so it must be called exactly once per run. The source has to be the
// connection itself, because it is cast back to call execute_finish.
void fallback_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* run = static_cast<FallbackRun*>(data);
    auto* self = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source);
    GError* error = nullptr;
    gint count = 0;
    // Goes through the checked wrapper and not the slot, so a class with execute_async but no
    // execute_finish yields NULL, a count of 0 and an error; the loop is then skipped and the task
    // fails with that error.
    GObject** items = corvane_brennic_contracts_database_iconnection_execute_finish(self, result, &count, &error);
    // Results are replayed even when an error was set alongside them, so outcomes that came before
    // a failure still reach the handler.
    for (gint i = 0; items && i < count; i++) {
        if (run->handler) {
            // A table model is reported twice, first with FALSE and then with TRUE; other outcomes
            // get the TRUE call alone. With one table model followed by one other object the
            // handler sees (table, FALSE), (table, TRUE), (other, TRUE), three calls for two
            // items.
            if (CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(items[i])) run->handler(items[i], FALSE, run->handler_data);
            run->handler(items[i], TRUE, run->handler_data);
        }
        // The run's reference ends here, so a handler that wants to keep an item must take its own
        // during the call.
        g_object_unref(items[i]);
    }
    g_free(items);
    // Comes after the last handler call and before the task completes, so the handler data is
    // already released when the caller's callback runs. That callback must not use it.
    if (run->handler_destroy) run->handler_destroy(run->handler_data);
    // g_task_return_error takes ownership of the error, so it is not freed here. A GTask may be
    // completed once only, hence the strict either-or.
    if (error) g_task_return_error(run->task, error);
    else g_task_return_boolean(run->task, TRUE);
    g_object_unref(run->task);
    delete run;
}

}  // namespace

// Prefers the class's own streaming form and hands it everything, including the duty to call
// handler_destroy. Otherwise the whole batch runs through execute_async, and the handler sees
// nothing until the last statement is done. Either way the caller ends with execute_stream_finish.
void corvane_brennic_contracts_database_iconnection_execute_stream_async(
    CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
    CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data, GDestroyNotify handler_destroy,
    GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_stream_async) {
        iface->execute_stream_async(self, sql, params, handler, handler_data, handler_destroy, callback, user_data);
        return;
    }
    // No cancellable is attached, as this form is given none.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // A label for debugging and for telling tasks apart; execute_stream_finish does not test it.
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_brennic_contracts_database_iconnection_execute_stream_async));
    // Tested here because the execute_async wrapper returns without calling back when its slot is
    // empty, which would leave the task pending and the handler data unreleased. This path
    // releases the data and reports the error through the task, so the caller still gets its
    // callback.
    if (!iface->execute_async) {
        if (handler_destroy) handler_destroy(handler_data);
        GError* error = nullptr;
        not_implemented(&error);
        g_task_return_error(task, error);
        g_object_unref(task);
        return;
    }
    // The initialisers follow the field order of FallbackRun. Ownership of the task reference and
    // of the handler data moves into the run, so neither may be released here afterwards.
    auto* run = new FallbackRun{handler, handler_data, handler_destroy, task};
    iface->execute_async(self, sql, params, fallback_done, run);
}

// Only a class with the cancellable slot receives the cancellable.
void corvane_brennic_contracts_database_iconnection_execute_stream_cancellable_async(
    CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
    CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data, GDestroyNotify handler_destroy,
    GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(IS_CONNECTION(self));
    g_return_if_fail(sql != NULL);
    auto* iface = IFACE(self);
    if (iface->execute_stream_cancellable_async) {
        iface->execute_stream_cancellable_async(self, sql, params, handler, handler_data, handler_destroy, cancellable,
                                                callback, user_data);
        return;
    }
    // The cancellable is dropped on this route, so triggering it does not stop the run; the batch
    // goes on to its end and reports its normal outcome.
    corvane_brennic_contracts_database_iconnection_execute_stream_async(self, sql, params, handler, handler_data,
                                                                       handler_destroy, callback, user_data);
}

// Without the slot the answer is FALSE, which then means that the class does not report activity
// and not that the connection is known to be idle.
gboolean corvane_brennic_contracts_database_iconnection_get_busy(CorvaneBrennicContractsDatabaseIConnection* self) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    auto* iface = IFACE(self);
    return iface->get_busy ? iface->get_busy(self) : FALSE;
}

// Finishes runs started by either streaming form.
gboolean corvane_brennic_contracts_database_iconnection_execute_stream_finish(CorvaneBrennicContractsDatabaseIConnection* self,
                                                                              GAsyncResult* result, GError** error) {
    g_return_val_if_fail(IS_CONNECTION(self), FALSE);
    g_return_val_if_fail(result != NULL, FALSE);
    auto* iface = IFACE(self);
    // Both slots must be filled before the class's finish is used, since a result made by the
    // fallback is a GTask that the class did not create. It follows that a class supplying a start
    // slot but lacking either of these two must complete with a GTask carrying a boolean, as the
    // next return assumes.
    if (iface->execute_stream_async && iface->execute_stream_finish) return iface->execute_stream_finish(self, result, error);
    // Returns TRUE for a completed fallback batch; on failure it returns FALSE and moves the
    // task's error to the caller, who then owns it.
    return g_task_propagate_boolean(G_TASK(result), error);
}
