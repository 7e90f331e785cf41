// Direct work on a PostgreSQL connection's provider (C++ only), for the data engines: COPY in and
// out and parameterised statements (Providers/Supports/PostgreSQL/postgre_sql_copy.hpp) that the
// IConnection calls do not offer.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Providers/Contracts/iprovider.hpp"

namespace corvane::brennic::pg {

// Runs `work` with the connection's provider as one call of the connection: on its worker, after the
// calls queued before it, and nothing else of the connection runs meanwhile. Blocks the caller (call it
// from a worker thread of your own). False with the error when the connection is not an open
// PostgreSQL connection or `work` fails.
bool connection_with_provider(CorvaneBrennicContractsDatabaseIConnection* connection,
                              const std::function<bool(CorvaneProvidersContractsIProvider* provider, GError** error)>& work,
                              GError** error);

// A notice the server sent while a statement ran: its SQLSTATE, its severity as the server's language
// writes it ("WARNING") and its words.
struct ServerNotice {
    std::string sqlstate, shown, text;
};
// Runs one statement as execute_no_query does (on the connection's worker, in the caller's
// transaction, written to the connection's log) and gives the notices the server sent with it in
// `notices`. Another kind of connection runs it with execute_no_query and gives none. The affected
// rows, or -1 with the error.
gint64 execute_with_notices(CorvaneBrennicContractsDatabaseIConnection* connection, const char* sql, std::vector<ServerNotice>& notices,
                            GError** error);

// What such work runs, written to the connection's own log as the connection writes its own
// statements, with the database it runs on: G_LOG_LEVEL_INFO for what the user runs and changes,
// G_LOG_LEVEL_DEBUG for reads made on the way; a statement that failed, with the server's reason.
// Call them from `work`.
void log_statement(CorvaneBrennicContractsDatabaseIConnection* connection, GLogLevelFlags severity, const char* sql);
void log_failure(CorvaneBrennicContractsDatabaseIConnection* connection, const GError* error);
// The same for a session of a tool's own to a profile (the script executor's), on `database`:
// written to the log of the saved profile `server` was copied from, the one its connection's
// history page shows.
void log_statement(CorvaneProvidersContractsServer* server, const char* database, GLogLevelFlags severity, const char* sql);
void log_failure(CorvaneProvidersContractsServer* server, const char* database, const GError* error);

// Ends the work on `connection` when `cancellable` is cancelled (at once when it is cancelled
// already): the connection is closed from the thread that cancels, so the statement running on it is
// cancelled on the server (a wait for a lock included) and every later call on it fails. For the
// connections a worker opened for itself. Going, it disconnects, waiting for a close under way; from
// then on nothing touches the connection. Either may be NULL.
class CloseOnCancel {
public:
    CloseOnCancel(GCancellable* cancellable, CorvaneBrennicContractsDatabaseIConnection* connection);
    ~CloseOnCancel();
    CloseOnCancel(const CloseOnCancel&) = delete;
    CloseOnCancel& operator=(const CloseOnCancel&) = delete;

private:
    GCancellable* cancellable_ = nullptr;
    gulong handler_ = 0;
};

// The database an open PostgreSQL connection is on, as the server named it when it last opened
// ("" for another connection, or one never opened).
std::string connection_database(CorvaneBrennicContractsDatabaseIConnection* connection);

// The schema the session of a PostgreSQL connection resolves unqualified names in (current_schema()),
// as read after its last open and after each batch streamed on it that ended outside a transaction
// block ("" before, for another connection, or with no schema of the search path there).
std::string connection_schema(CorvaneBrennicContractsDatabaseIConnection* connection);

// Whether the session of an open PostgreSQL connection was inside a transaction block when its last
// call ended (a BEGIN the user ran and no COMMIT or ROLLBACK yet, or a transaction that failed and
// waits for its ROLLBACK): closing or reopening it now would end that transaction.
bool connection_in_transaction(CorvaneBrennicContractsDatabaseIConnection* connection);
// Whether that transaction has failed (a statement failed in it, or was stopped) when the last
// call ended: the server runs nothing more in it, keeps nothing of it, and answers a COMMIT with a
// rollback. False outside a transaction.
bool connection_transaction_failed(CorvaneBrennicContractsDatabaseIConnection* connection);

}  // namespace corvane::brennic::pg
