#pragma once

#include <glib.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

// Runs a statement list as one unit of work on `connection`: BEGIN, each statement in order as it
// stands (a statement is never cut again), COMMIT. The first failure (of BEGIN, a statement or
// COMMIT) rolls everything back and is returned in `error` with the server's message; `failed`
// (may be NULL) then gets the index of the failing statement, or -1 when BEGIN or COMMIT failed.
// Empty statements (blank text) are skipped; an empty list begins and commits an empty transaction.
//
// Writes to the main log "SQL: begin transaction.", then "SQL: commit transaction." or, on failure,
// "SQL: rollback transaction." (see roll_back below).
//
// FALSE without an error means the connection declined to begin (nothing ran, nothing to report).
// Blocking: it holds the connection's transaction lease until it returns.
gboolean corvane_brennic_helpers_statement_runner_run_in_transaction(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                    const gchar* const* statements, gint* failed,
                                                                    GError** error);

// Rolls back the transaction `connection` holds (its transaction()) after a failure, and writes how
// it went to the main log: "SQL: rollback transaction.", or "SQL: rollback transaction failed: "
// with the reason as a sentence. A connection closed meanwhile (a stop the user asked for closes it)
// took its transaction with it, which the server rolled back: that is no failure, and is logged as
// information.
void corvane_brennic_helpers_statement_runner_roll_back(CorvaneBrennicContractsDatabaseIConnection* connection);

G_END_DECLS
