#include "Brennic/Helpers/routine_save.hpp"

#include <string>
#include <vector>
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/statement_runner.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_object.hpp"

namespace {

namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Function = CorvaneBrennicMetaModelMetaFunction;
using Rows = std::vector<std::vector<std::string>>;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

constexpr const char* kProbe = "corvane_routine_probe";

GQuark domain() { return g_quark_from_static_string("PostgreSQL"); }

bool fail(GError** error, const std::string& message) {
    g_set_error_literal(error, domain(), -2, message.c_str());
    return false;
}

bool query(Connection* connection, const std::string& text, Rows& rows, GError** error) {
    rows.clear();
    auto* model = corvane_brennic_contracts_database_iconnection_execute_as_model(connection, text.c_str(), TRUE, error);
    if (!model) return false;
    gint count = gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_rows(model)));
    gint width = gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_columns(model)));
    for (gint r = 0; r < count; r++) {
        std::vector<std::string> row;
        for (gint c = 0; c < width; c++) {
            auto* value = corvane_providers_contracts_table_model_get_value_at(model, c, r);
            gchar* text_value = value ? corvane_providers_contracts_value_object_to_string(value) : nullptr;
            row.emplace_back(text_value ? text_value : "");
            g_free(text_value);
            if (value) g_object_unref(value);
        }
        rows.push_back(std::move(row));
    }
    g_object_unref(model);
    return true;
}

bool exec(Connection* connection, const std::string& statement, GError** error) {
    if (corvane_brennic_contracts_database_iconnection_execute_no_query(connection, statement.c_str(), nullptr, error) >= 0) return true;
    if (error && !*error) g_set_error_literal(error, domain(), -2, "The statement failed.");
    return false;
}

// What the server makes of a routine: oid, identity argument types, identity arguments with names
// and modes, result, number of defaults, kind, and its name as a regprocedure.
struct Identity {
    std::string oid, types, arguments, result, defaults, kind, target;
};
std::string identity_query(const std::string& where) {
    std::string text =
    "SELECT p.oid::text, pg_catalog.oidvectortypes(p.proargtypes), pg_catalog.pg_get_function_identity_arguments(p.oid), "
    "coalesce(pg_catalog.pg_get_function_result(p.oid), ''), p.pronargdefaults::text, p.prokind::text, "
    "p.oid::pg_catalog.regprocedure::text "
    "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.prokind IN ('f', 'p') AND ";
    text.append(where);
    return text;
}

Identity identity_of(const std::vector<std::string>& r) { return {r[0], r[1], r[2], r[3], r[4], r[5], r[6]}; }

// The edited routine with the probe's name in the temporary schema, so the server reads its
// signature without touching the stored one.
Function* probe_of(Function* edited) {
    auto* probe = corvane_brennic_meta_model_meta_function_new_with_names(
        corvane_brennic_meta_model_meta_object_get_database(MO(edited)), "pg_temp", kProbe);
    corvane_brennic_meta_model_meta_function_set_is_function(probe, corvane_brennic_meta_model_meta_function_get_is_function(edited));
    corvane_brennic_meta_model_meta_function_set_return_type(probe, corvane_brennic_meta_model_meta_function_get_return_type(edited));
    corvane_brennic_meta_model_meta_function_set_body(probe, corvane_brennic_meta_model_meta_function_get_body(edited));
    GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(probe);
    for (const auto& p : meta::strings_of(corvane_brennic_meta_model_meta_function_get_parameters(edited)))
        meta::append_string(parameters, p.c_str());
    GeeHashMap* from = corvane_brennic_meta_model_meta_object_get_attributes(MO(edited));
    GeeHashMap* to = corvane_brennic_meta_model_meta_object_get_attributes(MO(probe));
    for (const char* key : {"LANGUAGE", "EXTERNAL SECURITY"})
        if (meta::map_has(from, key)) meta::map_set(to, key, meta::map_get(from, key).c_str());
    return probe;
}

// What saving `edited` runs, worked out on the server inside the caller's transaction: the drop of
// the stored routine when it cannot be replaced in place, then the builder's statements; and the
// identity argument types the saved routine will have.
struct Plan {
    std::vector<std::string> statements;
    std::string types;
};

// A plan that needs nothing of the server: the stored routine keeps its definition, so only what
// else differs from `shown` is sent (nothing, when nothing does). False when the definition changes.
bool plan_without_server(Connection* connection, Function* edited, Function* shown, const gchar* stored_arguments, Plan& out,
                         bool& planned, GError** error) {
    planned = false;
    if (!shown || !stored_arguments) return true;
    if (corvane::brennic::transform::changes_definition(MO(shown), corvane::brennic::transform::changed_items(MO(shown), MO(edited))))
        return true;
    corvane::Ref<CorvaneBrennicContractsDatabaseIBuildable> builder =
        corvane::adopt(corvane_brennic_contracts_database_iconnection_builder(connection));
    gchar** statements = corvane_brennic_contracts_database_ibuildable_alter_function(builder.get(), shown, edited, error);
    if (!statements) return false;
    out.statements.clear();
    for (gchar** s = statements; *s; s++) out.statements.emplace_back(*s);
    g_strfreev(statements);
    out.types = stored_arguments;
    planned = true;
    return true;
}

bool plan(Connection* connection, Function* edited, Function* shown, const gchar* stored_arguments, Plan& out, GError** error) {
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(edited));
    const std::string name = corvane_brennic_meta_model_meta_object_get_name(MO(edited));
    const std::string where_name =
        "n.nspname = " + sql::quote_literal(schema) + " AND p.proname = " + sql::quote_literal(name);
    const std::string label = sql::quote_qualified(schema, name);
    corvane::Ref<CorvaneBrennicContractsDatabaseIBuildable> builder =
        corvane::adopt(corvane_brennic_contracts_database_iconnection_builder(connection));
    // In place, the builder sends what differs from the routine shown; made anew, all of it.
    gchar** statements = corvane_brennic_contracts_database_ibuildable_build_function(builder.get(), edited, error);
    if (!statements) return false;
    std::vector<std::string> replacing;
    if (shown) {
        gchar** changes = corvane_brennic_contracts_database_ibuildable_alter_function(builder.get(), shown, edited, error);
        if (!changes) {
            g_strfreev(statements);
            return false;
        }
        for (gchar** s = changes; *s; s++) replacing.emplace_back(*s);
        g_strfreev(changes);
    }
    corvane::Ref<Function> probe = corvane::adopt(probe_of(edited));
    gchar** probe_statements = corvane_brennic_contracts_database_ibuildable_build_function(builder.get(), probe.get(), error);
    if (!probe_statements) {
        g_strfreev(statements);
        return false;
    }
    std::string probe_create = probe_statements[0] ? probe_statements[0] : "";
    g_strfreev(probe_statements);
    std::vector<std::string> list;
    for (gchar** s = statements; *s; s++) list.emplace_back(*s);
    g_strfreev(statements);

    Rows rows;
    bool have_stored = stored_arguments != nullptr;
    Identity stored;
    if (have_stored) {
        if (!query(connection, identity_query(where_name + " AND pg_catalog.oidvectortypes(p.proargtypes) = " +
                                                  sql::quote_literal(stored_arguments)),
                   rows, error))
            return false;
        if (rows.empty()) return fail(error, "Function " + label + "(" + stored_arguments + ") does not exist.");
        stored = identity_of(rows[0]);
    }
    // The probe: the server's reading of the edited signature, then gone again.
    if (!exec(connection, probe_create, error)) return false;
    if (!query(connection, identity_query("p.pronamespace = pg_catalog.pg_my_temp_schema() AND p.proname = " +
                                                  sql::quote_literal(kProbe)),
               rows, error))
        return false;
    if (rows.size() != 1) return fail(error, "The routine's signature could not be read.");
    Identity edited_identity = identity_of(rows[0]);
    if (!exec(connection, "DROP ROUTINE " + edited_identity.target, error)) return false;

    bool in_place = have_stored && edited_identity.arguments == stored.arguments && edited_identity.result == stored.result &&
                    edited_identity.kind == stored.kind &&
                    g_ascii_strtoll(edited_identity.defaults.c_str(), nullptr, 10) >= g_ascii_strtoll(stored.defaults.c_str(), nullptr, 10);
    out.statements.clear();
    if (!in_place) {
        std::string where = where_name + " AND pg_catalog.oidvectortypes(p.proargtypes) = " + sql::quote_literal(edited_identity.types);
        if (have_stored) where += " AND p.oid <> " + stored.oid + "::pg_catalog.oid";
        std::string clash = identity_query(where);
        if (!query(connection, clash, rows, error)) return false;
        if (!rows.empty()) return fail(error, "Function " + label + "(" + edited_identity.types + ") already exists.");
        if (have_stored) out.statements.push_back("DROP ROUTINE " + stored.target);
    }
    const std::vector<std::string>& sent = in_place && shown ? replacing : list;
    out.statements.insert(out.statements.end(), sent.begin(), sent.end());
    out.types = edited_identity.types;
    return true;
}

bool save(Connection* connection, Function* edited, Function* shown, const gchar* stored_arguments, GError** error) {
    Plan planned;
    bool quick = false;
    if (!plan_without_server(connection, edited, shown, stored_arguments, planned, quick, error)) return false;
    if (!quick && !plan(connection, edited, shown, stored_arguments, planned, error)) return false;
    for (const auto& statement : planned.statements)
        if (!exec(connection, statement, error)) return false;
    // The saved routine's identity, so the editor names it from now on.
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(edited)), "ARGUMENTS", planned.types.c_str());
    return true;
}

void roll_back(Connection* connection) { corvane_brennic_helpers_statement_runner_roll_back(connection); }

}  // namespace

gboolean corvane_brennic_helpers_routine_save_run(Connection* connection, Function* edited, Function* shown, const gchar* stored_arguments,
                                                 GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection), FALSE);
    g_return_val_if_fail(edited != nullptr, FALSE);
    g_return_val_if_fail(error == NULL || *error == NULL, FALSE);
    GError* cause = nullptr;
    Plan quick;
    bool planned = false;
    if (!plan_without_server(connection, edited, shown, stored_arguments, quick, planned, error)) return FALSE;
    if (planned && quick.statements.empty()) {
        // Nothing differs: nothing reaches the server.
        meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(edited)), "ARGUMENTS", quick.types.c_str());
        return TRUE;
    }
    corvane_brennic_foundation_logging_service_info(nullptr, "SQL: begin transaction.");
    if (!corvane_brennic_contracts_database_iconnection_transaction(connection, &cause)) {
        if (!cause) cause = g_error_new_literal(domain(), -1, "The transaction could not begin.");
        g_propagate_error(error, cause);
        return FALSE;
    }
    if (!save(connection, edited, shown, stored_arguments, &cause)) {
        roll_back(connection);
        if (!cause) cause = g_error_new_literal(domain(), -2, "The routine could not be saved.");
        g_propagate_error(error, cause);
        return FALSE;
    }
    if (!corvane_brennic_contracts_database_iconnection_commit(connection, &cause)) {
        if (!cause) cause = g_error_new_literal(domain(), -2, "The transaction could not be committed.");
        corvane_brennic_foundation_logging_service_info(nullptr, "SQL: rollback transaction.");
        g_propagate_error(error, cause);
        return FALSE;
    }
    corvane_brennic_foundation_logging_service_info(nullptr, "SQL: commit transaction.");
    return TRUE;
}

gchar** corvane_brennic_helpers_routine_save_plan(Connection* connection, Function* edited, Function* shown, const gchar* stored_arguments,
                                                 GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection), nullptr);
    g_return_val_if_fail(edited != nullptr, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    GError* cause = nullptr;
    Plan planned;
    bool quick = false;
    if (!plan_without_server(connection, edited, shown, stored_arguments, planned, quick, error)) return nullptr;
    if (!quick && !corvane_brennic_contracts_database_iconnection_transaction(connection, &cause)) {
        if (!cause) cause = g_error_new_literal(domain(), -1, "The transaction could not begin.");
        g_propagate_error(error, cause);
        return nullptr;
    }
    const bool ok = quick || plan(connection, edited, shown, stored_arguments, planned, &cause);
    // Nothing of the planning stays: the probe goes with the transaction.
    if (!quick) roll_back(connection);
    if (!ok) {
        if (!cause) cause = g_error_new_literal(domain(), -2, "The routine could not be saved.");
        g_propagate_error(error, cause);
        return nullptr;
    }
    gchar** out = g_new0(gchar*, planned.statements.size() + 1);
    for (size_t i = 0; i < planned.statements.size(); i++) out[i] = g_strdup(planned.statements[i].c_str());
    return out;
}

void corvane_brennic_helpers_routine_save_run_async(Connection* connection, Function* edited, Function* shown, const gchar* stored_arguments,
                                                   GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    g_return_if_fail(edited != nullptr);
    GTask* task = g_task_new(connection, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_brennic_helpers_routine_save_run_async));
    corvane::Ref<Function> keep = corvane::retain(edited);
    corvane::Ref<Function> shown_kept = shown ? corvane::retain(shown) : corvane::Ref<Function>();
    bool has_stored = stored_arguments != nullptr;
    std::string stored = stored_arguments ? stored_arguments : "";
    corvane::run_in_thread(task, [keep, shown_kept, has_stored, stored](GTask* t, GCancellable*) {
        GError* error = nullptr;
        auto* connection = static_cast<Connection*>(g_task_get_source_object(t));
        if (corvane_brennic_helpers_routine_save_run(connection, keep.get(), shown_kept.get(), has_stored ? stored.c_str() : nullptr, &error))
            g_task_return_boolean(t, TRUE);
        else
            g_task_return_error(t, error);
    });
    g_object_unref(task);
}

gboolean corvane_brennic_helpers_routine_save_run_finish(Connection* connection, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, connection), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}
