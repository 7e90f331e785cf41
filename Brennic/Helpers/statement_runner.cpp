#include "Brennic/Helpers/statement_runner.hpp"

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/ref.hpp"

namespace {

gboolean roll_back(CorvaneBrennicContractsDatabaseIConnection* connection, GError* cause, GError** error) {
    corvane_brennic_helpers_statement_runner_roll_back(connection);
    g_propagate_error(error, cause);
    return FALSE;
}

}  // namespace

void corvane_brennic_helpers_statement_runner_roll_back(CorvaneBrennicContractsDatabaseIConnection* connection) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    GError* failure = nullptr;
    if (corvane_brennic_contracts_database_iconnection_rollback(connection, &failure)) {
        corvane_brennic_foundation_logging_service_info(nullptr, "SQL: rollback transaction.");
    } else if (corvane_brennic_contracts_database_iconnection_get_status(connection) == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED) {
        corvane_brennic_foundation_logging_service_info(nullptr, "SQL: rollback transaction: the connection was closed, and the server "
                                                                 "rolled the transaction back with it.");
    } else {
        corvane::CString reason(corvane_brennic_helpers_string_helper_sentence(failure ? failure->message : ""));
        corvane_brennic_foundation_logging_service_error(nullptr, "SQL: rollback transaction failed: %s", reason.get());
    }
    g_clear_error(&failure);
}

gboolean corvane_brennic_helpers_statement_runner_run_in_transaction(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                    const gchar* const* statements, gint* failed,
                                                                    GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection), FALSE);
    g_return_val_if_fail(error == NULL || *error == NULL, FALSE);
    if (failed) *failed = -1;
    corvane_brennic_foundation_logging_service_info(nullptr, "SQL: begin transaction.");
    GError* cause = nullptr;
    if (!corvane_brennic_contracts_database_iconnection_transaction(connection, &cause)) {
        if (!cause) return FALSE;
        return roll_back(connection, cause, error);
    }
    for (gint i = 0; statements && statements[i]; i++) {
        gchar* text = g_strstrip(g_strdup(statements[i]));
        if (*text) {
            corvane_brennic_contracts_database_iconnection_execute_no_query(connection, text, nullptr, &cause);
        }
        g_free(text);
        if (cause) {
            if (failed) *failed = i;
            return roll_back(connection, cause, error);
        }
    }
    if (!corvane_brennic_contracts_database_iconnection_commit(connection, &cause)) {
        if (!cause) cause = g_error_new_literal(g_quark_from_static_string("PostgreSQL"), -2, "The transaction could not be committed.");
        return roll_back(connection, cause, error);
    }
    corvane_brennic_foundation_logging_service_info(nullptr, "SQL: commit transaction.");
    return TRUE;
}
