#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

// Runs a statement list (as the builders give it: a NULL-terminated array of statements) on
// `connection`, each statement in order as it stands, never cut again; blank statements are
// skipped. A GRANT or REVOKE that the server answers with a warning that it granted (revoked)
// nothing, or not all it was asked, fails with the server's words. The first failure stops the run and is returned in `error` with the server's message;
// `failed` (may be NULL) then gets the index of the failing statement, or -1 when BEGIN or COMMIT
// failed (and -1 on success).
//
// With `transaction` the list is one unit of work: BEGIN, the statements, COMMIT; a failure rolls
// everything back. Without it each statement commits on its own (as CREATE DATABASE and ALTER
// DATABASE ... SET TABLESPACE require): the statements before a failure stay applied. An empty list
// sends nothing at all, no BEGIN and no COMMIT.
//
// Statements are never written to a log (a role's statements can hold a password); the main log
// gets "SQL: begin transaction.", then "SQL: commit transaction." or what the roll back of
// statement_runner.hpp writes.
//
// Blocking; inside a transaction it holds the connection's transaction lease until it returns.
gboolean corvane_brennic_helpers_statement_list_run(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                   const gchar* const* statements, gboolean transaction, gint* failed,
                                                   GError** error);
// The same on a worker thread (the list is copied); the callback runs on the caller's main context.
void corvane_brennic_helpers_statement_list_run_async(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                     const gchar* const* statements, gboolean transaction,
                                                     GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_helpers_statement_list_run_finish(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                          GAsyncResult* result, gint* failed, GError** error);

G_END_DECLS
