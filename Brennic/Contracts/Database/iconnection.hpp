#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/iexplorable.hpp"
#include "Brennic/Contracts/Database/iformattable.hpp"
#include "Brennic/Contracts/Database/iinspectable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Providers/Contracts/idata_reader.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

// Connection states; get_status answers one of these.
typedef enum {
    CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_INITIAL = 0,
    CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENING = 1,
    CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED = 2,
    CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED = 3,
    CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED = 4,
} CorvaneBrennicContractsDatabaseConnectionStatus;

// Receives one outcome of a streamed run (execute_stream_async) on the caller's main context: a
// TableModel, a CommandOutcome (a ValueUInt64 of the rows a statement without columns affected, with
// the server's command status for it: a COMMIT the server answered with ROLLBACK kept nothing), or a ServerNotice the
// server sent meanwhile (a NOTICE or a WARNING, where it came among the others); borrowed for the
// call. A table comes twice: with `complete` FALSE as soon as it begins (its columns, no rows yet;
// its rows are then appended in batches, each announced with one items-changed), and with `complete`
// TRUE once its last row is in. A value or a notice comes once, complete.
typedef void (*CorvaneBrennicContractsDatabaseResultHandler)(GObject* result, gboolean complete, gpointer user_data);

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION (corvane_brennic_contracts_database_iconnection_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIConnection, corvane_brennic_contracts_database_iconnection,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, ICONNECTION, GObject)

// A connection to one database. Every call runs on the connection's own worker, one after another
// in the order they were made; `_async` forms complete on the caller's thread-default main context.
// Failures are errors of the "PostgreSQL" domain: -1 connection faults (also a closed or never
// opened connection), -2 statement faults.
//
// `params` (may be NULL) is a GPtrArray of strings for $1, $2, ... in the SQL: each is written as
// an escaped literal (a NULL element as NULL); placeholders inside strings, quoted names, dollar
// bodies and comments are left alone; a placeholder without a value is an error.
//
// transaction() takes an exclusive lease: until commit() or rollback(), only calls that belong to
// the lease run (the code that called transaction(), synchronous calls made from it, and the
// completion callbacks of its asynchronous calls with whatever they call). Other calls wait until
// the lease ends; a blocking call from the main thread that does not belong to the lease fails at
// once instead of waiting, since the lease can only end on that thread.
struct _CorvaneBrennicContractsDatabaseIConnectionInterface {
    GTypeInterface parent_iface;
    gboolean (*open)(CorvaneBrennicContractsDatabaseIConnection* self, CorvaneProvidersContractsServer* server, GObject* network, GError** error);
    void (*open_async)(CorvaneBrennicContractsDatabaseIConnection* self, CorvaneProvidersContractsServer* server, GObject* network,
                       GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*open_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
    gboolean (*reopen)(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
    void (*reopen_async)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*reopen_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
    void (*close)(CorvaneBrennicContractsDatabaseIConnection* self);
    gint (*get_status)(CorvaneBrennicContractsDatabaseIConnection* self);
    CorvaneProvidersContractsServer* (*get_server)(CorvaneBrennicContractsDatabaseIConnection* self);
    const gchar* (*get_version)(CorvaneBrennicContractsDatabaseIConnection* self);
    GObject** (*execute)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, gint* count, GError** error);
    void (*execute_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GAsyncReadyCallback callback,
                          gpointer user_data);
    GObject** (*execute_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, gint* count, GError** error);
    gint64 (*execute_no_query)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params, GError** error);
    void (*execute_no_query_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
                                   GAsyncReadyCallback callback, gpointer user_data);
    gint64 (*execute_no_query_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
    CorvaneProvidersContractsTableModel* (*execute_as_model)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, gboolean flag,
                                                             GError** error);
    void (*execute_as_model_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GAsyncReadyCallback callback, gpointer user_data);
    CorvaneProvidersContractsTableModel* (*execute_as_model_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result,
                                                                    GError** error);
    CorvaneProvidersContractsValueObject* (*execute_as_scalar)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
                                                               GError** error);
    void (*execute_as_scalar_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
                                    GAsyncReadyCallback callback, gpointer user_data);
    CorvaneProvidersContractsValueObject* (*execute_as_scalar_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result,
                                                                      GError** error);
    CorvaneProvidersContractsIDataReader* (*execute_reader)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GError** error);
    void (*execute_reader_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GAsyncReadyCallback callback, gpointer user_data);
    CorvaneProvidersContractsIDataReader* (*execute_reader_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result,
                                                                   GError** error);
    gboolean (*transaction)(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
    gboolean (*commit)(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
    gboolean (*rollback)(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
    CorvaneBrennicContractsDatabaseIStatement* (*statement)(CorvaneBrennicContractsDatabaseIConnection* self);
    CorvaneBrennicContractsDatabaseIAdaptable* (*adapter)(CorvaneBrennicContractsDatabaseIConnection* self);
    CorvaneBrennicContractsDatabaseIBuildable* (*builder)(CorvaneBrennicContractsDatabaseIConnection* self);
    CorvaneBrennicContractsDatabaseIInspectable* (*inspector)(CorvaneBrennicContractsDatabaseIConnection* self);
    CorvaneBrennicContractsDatabaseIFormattable* (*formatter)(CorvaneBrennicContractsDatabaseIConnection* self);
    CorvaneBrennicContractsDatabaseIExplorable* (*explorer)(CorvaneBrennicContractsDatabaseIConnection* self);
    void (*execute_stream_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
                                 CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data,
                                 GDestroyNotify handler_destroy, GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*execute_stream_finish)(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
    void (*execute_stream_cancellable_async)(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                             GPtrArray* params, CorvaneBrennicContractsDatabaseResultHandler handler,
                                             gpointer handler_data, GDestroyNotify handler_destroy,
                                             GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*get_busy)(CorvaneBrennicContractsDatabaseIConnection* self);
};

// Opens with the profile (kept and given back by get_server; the connection connects with a copy
// whose passwords are in the clear) and the network settings (a NetworkSetting, kept; may be NULL).
gboolean corvane_brennic_contracts_database_iconnection_open(CorvaneBrennicContractsDatabaseIConnection* self, CorvaneProvidersContractsServer* server,
                                                            GObject* network, GError** error);
void corvane_brennic_contracts_database_iconnection_open_async(CorvaneBrennicContractsDatabaseIConnection* self, CorvaneProvidersContractsServer* server,
                                                              GObject* network, GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iconnection_open_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
// Connects again with the profile of the last open.
gboolean corvane_brennic_contracts_database_iconnection_reopen(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
void corvane_brennic_contracts_database_iconnection_reopen_async(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncReadyCallback callback,
                                                                gpointer user_data);
gboolean corvane_brennic_contracts_database_iconnection_reopen_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
// Closes; calls still waiting fail with a "closed" error. Emits "closed" once, on the calling thread.
void corvane_brennic_contracts_database_iconnection_close(CorvaneBrennicContractsDatabaseIConnection* self);
// A CorvaneBrennicContractsDatabaseConnectionStatus (2 opened, 3 failed open).
gint corvane_brennic_contracts_database_iconnection_get_status(CorvaneBrennicContractsDatabaseIConnection* self);
// The profile given to open (borrowed), or NULL before.
CorvaneProvidersContractsServer* corvane_brennic_contracts_database_iconnection_get_server(CorvaneBrennicContractsDatabaseIConnection* self);
// The server's version text (borrowed); "" until opened.
const gchar* corvane_brennic_contracts_database_iconnection_get_version(CorvaneBrennicContractsDatabaseIConnection* self);
// Runs the statements of the text as one batch; a new array of new references, one per statement
// (a TableModel for a statement with columns, a ValueUInt64 of the affected rows otherwise), its
// length in `count`; a text without statements gives an empty array. Free each element with
// g_object_unref and the array with g_free.
GObject** corvane_brennic_contracts_database_iconnection_execute(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
                                                                gint* count, GError** error);
void corvane_brennic_contracts_database_iconnection_execute_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
                                                                 GAsyncReadyCallback callback, gpointer user_data);
GObject** corvane_brennic_contracts_database_iconnection_execute_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result,
                                                                       gint* count, GError** error);
// Runs the statements of the text as one batch, as execute does, and hands every outcome to `handler`
// while the batch runs (see CorvaneBrennicContractsDatabaseResultHandler), in statement order, all
// before `callback`. The finish is FALSE with the first failure; the outcomes before it have been
// handed over (a table cut off by it keeps the rows that came and is never reported complete).
// `handler_destroy` (may be NULL) is called on `handler_data` once no more handler calls will come.
// A connection without a streaming form of its own reports the outcomes of execute_async when the
// whole batch has run.
void corvane_brennic_contracts_database_iconnection_execute_stream_async(
    CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
    CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data, GDestroyNotify handler_destroy,
    GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iconnection_execute_stream_finish(CorvaneBrennicContractsDatabaseIConnection* self,
                                                                              GAsyncResult* result, GError** error);
// execute_stream_async that `cancellable` (may be NULL) stops: a run still waiting for the
// connection is dropped unrun and fails with G_IO_ERROR_CANCELLED; a running one is cancelled on the
// server and fails with the server's error. The finish is execute_stream_finish. A connection
// without a form of its own runs it as execute_stream_async does, unstoppable.
void corvane_brennic_contracts_database_iconnection_execute_stream_cancellable_async(
    CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, GPtrArray* params,
    CorvaneBrennicContractsDatabaseResultHandler handler, gpointer handler_data, GDestroyNotify handler_destroy,
    GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data);
// Whether a call runs on the connection now or waits for it: a call made now would wait.
gboolean corvane_brennic_contracts_database_iconnection_get_busy(CorvaneBrennicContractsDatabaseIConnection* self);
// The number of affected rows, or -1 with the error.
gint64 corvane_brennic_contracts_database_iconnection_execute_no_query(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                                                      GPtrArray* params, GError** error);
void corvane_brennic_contracts_database_iconnection_execute_no_query_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                                                          GPtrArray* params, GAsyncReadyCallback callback,
                                                                          gpointer user_data);
gint64 corvane_brennic_contracts_database_iconnection_execute_no_query_finish(CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result,
                                                                             GError** error);
// The rows of a query as a new TableModel. `flag` marks the connection's own metadata queries.
CorvaneProvidersContractsTableModel* corvane_brennic_contracts_database_iconnection_execute_as_model(CorvaneBrennicContractsDatabaseIConnection* self,
                                                                                                    const gchar* sql, gboolean flag,
                                                                                                    GError** error);
void corvane_brennic_contracts_database_iconnection_execute_as_model_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                                                          GAsyncReadyCallback callback, gpointer user_data);
CorvaneProvidersContractsTableModel* corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
    CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
// The first value of the first row (a ValueNull when there is no row; a ValueUInt64 of the
// affected rows for a statement without rows), a new reference.
CorvaneProvidersContractsValueObject* corvane_brennic_contracts_database_iconnection_execute_as_scalar(CorvaneBrennicContractsDatabaseIConnection* self,
                                                                                                      const gchar* sql, GPtrArray* params,
                                                                                                      GError** error);
void corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                                                           GPtrArray* params, GAsyncReadyCallback callback,
                                                                           gpointer user_data);
CorvaneProvidersContractsValueObject* corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(
    CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
// A forward-only reader over the rows of a query (a new reference), read by the caller.
CorvaneProvidersContractsIDataReader* corvane_brennic_contracts_database_iconnection_execute_reader(CorvaneBrennicContractsDatabaseIConnection* self,
                                                                                                   const gchar* sql, GError** error);
void corvane_brennic_contracts_database_iconnection_execute_reader_async(CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql,
                                                                        GAsyncReadyCallback callback, gpointer user_data);
CorvaneProvidersContractsIDataReader* corvane_brennic_contracts_database_iconnection_execute_reader_finish(
    CorvaneBrennicContractsDatabaseIConnection* self, GAsyncResult* result, GError** error);
// BEGIN and take the lease; false with an error when the transaction cannot start.
gboolean corvane_brennic_contracts_database_iconnection_transaction(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
// COMMIT or ROLLBACK and give the lease back (also when they fail).
gboolean corvane_brennic_contracts_database_iconnection_commit(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
gboolean corvane_brennic_contracts_database_iconnection_rollback(CorvaneBrennicContractsDatabaseIConnection* self, GError** error);
// The dialect's helpers, each a new reference.
CorvaneBrennicContractsDatabaseIStatement* corvane_brennic_contracts_database_iconnection_statement(CorvaneBrennicContractsDatabaseIConnection* self);
CorvaneBrennicContractsDatabaseIAdaptable* corvane_brennic_contracts_database_iconnection_adapter(CorvaneBrennicContractsDatabaseIConnection* self);
CorvaneBrennicContractsDatabaseIBuildable* corvane_brennic_contracts_database_iconnection_builder(CorvaneBrennicContractsDatabaseIConnection* self);
CorvaneBrennicContractsDatabaseIInspectable* corvane_brennic_contracts_database_iconnection_inspector(CorvaneBrennicContractsDatabaseIConnection* self);
CorvaneBrennicContractsDatabaseIFormattable* corvane_brennic_contracts_database_iconnection_formatter(CorvaneBrennicContractsDatabaseIConnection* self);
CorvaneBrennicContractsDatabaseIExplorable* corvane_brennic_contracts_database_iconnection_explorer(CorvaneBrennicContractsDatabaseIConnection* self);

G_END_DECLS
