#include "Brennic/Helpers/statement_list.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/statement_runner.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"

namespace {

using Connection = CorvaneBrennicContractsDatabaseIConnection;

GQuark domain() { return g_quark_from_static_string("PostgreSQL"); }

gboolean roll_back(Connection* connection, GError* cause, GError** error) {
    corvane_brennic_helpers_statement_runner_roll_back(connection);
    g_propagate_error(error, cause);
    return FALSE;
}

// Runs one statement; false with `cause` set on failure. A GRANT or REVOKE that the server answers
// with a warning that it granted or revoked nothing (or not all it was asked) did not do what the
// list says: it fails with the server's words.
bool run_one(Connection* connection, const gchar* statement, GError** cause) {
    corvane::CString text(g_strstrip(g_strdup(statement)));
    if (!*text.get()) return true;
    std::vector<corvane::brennic::pg::ServerNotice> notices;
    if (corvane::brennic::pg::execute_with_notices(connection, text.get(), notices, cause) < 0) {
        if (!*cause) g_set_error_literal(cause, domain(), -2, "The statement failed.");
        return false;
    }
    std::string refused;
    for (const auto& n : notices)
        if (n.sqlstate == "01006" || n.sqlstate == "01007") refused += (refused.empty() ? "" : "\n") + n.shown + ": " + n.text;
    if (refused.empty()) return true;
    g_set_error_literal(cause, domain(), -2, refused.c_str());
    return false;
}

// The task's outcome: the failing index beside the error.
// What a run on the worker gives back as the task's value: the index of the statement that
// failed (-1 for none) and the error, owned.
struct Outcome {
    gint failed = -1;
    GError* error = nullptr;
    ~Outcome() {
        if (error) g_error_free(error);
    }
};

}  // namespace

gboolean corvane_brennic_helpers_statement_list_run(Connection* connection, const gchar* const* statements, gboolean transaction,
                                                   gint* failed, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection), FALSE);
    g_return_val_if_fail(error == NULL || *error == NULL, FALSE);
    if (failed) *failed = -1;
    // Nothing to run sends nothing: no transaction either.
    if (!statements || !statements[0]) return TRUE;
    GError* cause = nullptr;
    if (!transaction) {
        for (gint i = 0; statements && statements[i]; i++) {
            if (run_one(connection, statements[i], &cause)) continue;
            if (failed) *failed = i;
            g_propagate_error(error, cause);
            return FALSE;
        }
        return TRUE;
    }
    corvane_brennic_foundation_logging_service_info(nullptr, "SQL: begin transaction.");
    if (!corvane_brennic_contracts_database_iconnection_transaction(connection, &cause)) {
        // Nothing began, so there is nothing to roll back.
        if (!cause) cause = g_error_new_literal(domain(), -1, "The transaction could not begin.");
        g_propagate_error(error, cause);
        return FALSE;
    }
    for (gint i = 0; statements && statements[i]; i++) {
        if (run_one(connection, statements[i], &cause)) continue;
        if (failed) *failed = i;
        return roll_back(connection, cause, error);
    }
    if (!corvane_brennic_contracts_database_iconnection_commit(connection, &cause)) {
        // A failed COMMIT has ended the transaction (the server rolled it back).
        if (!cause) cause = g_error_new_literal(domain(), -2, "The transaction could not be committed.");
        corvane_brennic_foundation_logging_service_info(nullptr, "SQL: rollback transaction.");
        g_propagate_error(error, cause);
        return FALSE;
    }
    corvane_brennic_foundation_logging_service_info(nullptr, "SQL: commit transaction.");
    return TRUE;
}

void corvane_brennic_helpers_statement_list_run_async(Connection* connection, const gchar* const* statements, gboolean transaction,
                                                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    GTask* task = g_task_new(connection, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_brennic_helpers_statement_list_run_async));
    std::vector<std::string> list;
    for (gint i = 0; statements && statements[i]; i++) list.emplace_back(statements[i]);
    corvane::run_in_thread(task, [list = std::move(list), transaction](GTask* t, GCancellable*) {
        std::vector<const gchar*> array;
        for (const auto& s : list) array.push_back(s.c_str());
        array.push_back(nullptr);
        auto* outcome = new Outcome;
        auto* connection = static_cast<Connection*>(g_task_get_source_object(t));
        corvane_brennic_helpers_statement_list_run(connection, array.data(), transaction, &outcome->failed, &outcome->error);
        // The index travels with the error, so a failure reports where it happened.
        g_task_return_pointer(t, outcome, [](gpointer d) { delete static_cast<Outcome*>(d); });
    });
    g_object_unref(task);
}

gboolean corvane_brennic_helpers_statement_list_run_finish(Connection* connection, GAsyncResult* result, gint* failed, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, connection), FALSE);
    std::unique_ptr<Outcome> outcome(static_cast<Outcome*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
    if (failed) *failed = outcome ? outcome->failed : -1;
    if (!outcome) return FALSE;
    if (outcome->error) {
        g_propagate_error(error, std::exchange(outcome->error, nullptr));
        return FALSE;
    }
    return TRUE;
}
