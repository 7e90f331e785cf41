#include "Interface/Contracts/iview_executable.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/command_outcome.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Contracts/Database/server_notice.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/secret_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Helpers/statement_numbers.hpp"
#include "Interface/Contracts/result_grid.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Widgets/book_title_bar.hpp"
#include "Providers/Contracts/iinteger.hpp"
#include "Providers/Contracts/value_object.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIViewExecutable, corvane_interface_contracts_iview_executable, G_TYPE_OBJECT)

using Self = CorvaneInterfaceContractsIViewExecutable;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using corvane::CString;
using corvane::Ref;

#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE_GET_IFACE(self)
#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(self), v)

namespace {

guint command_executed_signal;
guint command_failed_signal;

// The text with its secrets masked, for the message pane.
std::string masked(const char* text) {
    CString out(corvane_brennic_helpers_secret_helper_redact(text ? text : ""));
    return out ? out.get() : "";
}

// One line of the message pane; trailing line ends (the server ends its messages with one) are
// dropped, the pane adds its own.
void message(Self* self, gint level, const std::string& text) {
    auto* pane = corvane_interface_contracts_iview_executable_get_view_message(self);
    if (!pane) return;
    std::string line = masked(text.c_str());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    corvane_interface_widgets_color_text_view_append_colored_text(pane, level, "%s", line.c_str());
}

std::string printf_string(const char* format, ...) G_GNUC_PRINTF(1, 2);
std::string printf_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString text(g_strdup_vprintf(format, args));
    va_end(args);
    return text.get();
}

void set_cursor(Self* self, const char* cursor) {
    auto* paned = corvane_interface_contracts_iview_executable_get_view_paned(self);
    if (paned) corvane_interface_kapplication_update_cursor(corvane_interface_kapplication_get_singleton(), GTK_WIDGET(paned), cursor);
}

void complete(Self* self, GAsyncReadyCallback callback, gpointer user_data, gpointer tag) {
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void propagate(GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// The text a run takes: the selection when there is one, otherwise the whole text; stripped.
std::string taken_text(Self* self) {
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(self);
    if (!editor) return {};
    CString text(gtk_text_buffer_get_has_selection(GTK_TEXT_BUFFER(editor->buffer))
                     ? corvane_interface_editor_code_view_get_selection(editor)
                     : corvane_interface_editor_code_view_get_text(editor));
    return text ? g_strstrip(text.get()) : "";
}

// --- One run ------------------------------------------------------------------------------------

struct Run {
    Ref<GObject> view;
    GTask* task;
    std::string statements;
    gint counter = 1;
    gint completed = 0;  // statements whose outcome came whole
    bool rolled_back = false;  // a COMMIT of it was answered with a rollback
    // The text cut into its statements, made the first time a statement's own words are needed.
    std::optional<std::vector<std::string>> pieces;
    Ref<GCancellable> cancel = corvane::adopt(g_cancellable_new());
};

// The runs of a view that have not ended, kept on the view, so that they can be stopped.
constexpr const char* kRunsKey = "corvane-executable-runs";
using Runs = std::vector<Run*>;

Runs& runs_of(Self* self) {
    auto* runs = static_cast<Runs*>(g_object_get_data(G_OBJECT(self), kRunsKey));
    if (!runs) {
        runs = new Runs();
        g_object_set_data_full(G_OBJECT(self), kRunsKey, runs, [](gpointer data) { delete static_cast<Runs*>(data); });
    }
    return *runs;
}

void tell_running(Self* self) {
    if (IFACE(self)->running_changed) IFACE(self)->running_changed(self, !runs_of(self).empty());
}

void add_run(Run* run) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    runs_of(self).push_back(run);
    if (runs_of(self).size() == 1) tell_running(self);
}

// Ends a run (it is deleted here): its task completes, and the view hears when it was the last.
void end_run(Run* run) {
    std::unique_ptr<Run> done(run);
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    Runs& runs = runs_of(self);
    std::erase(runs, run);
    set_cursor(self, "default");
    if (runs.empty()) tell_running(self);
    g_task_return_boolean(run->task, TRUE);
    g_object_unref(run->task);
}

// The run's statement `index` (counted from 0), or "" beyond its last. The text is cut into its
// statements the first time, and only for an answer that needs a statement's own words.
const std::string& statement_at(Run* run, gint index) {
    static const std::string none;
    if (!run->pieces) {
        gint count = 0;
        corvane::StrV pieces(corvane_brennic_helpers_sql_splitter_split(run->statements.c_str(), &count));
        run->pieces.emplace();
        for (gint i = 0; i < count; i++) run->pieces->emplace_back(pieces.get()[i]);
    }
    return index >= 0 && size_t(index) < run->pieces->size() ? (*run->pieces)[size_t(index)] : none;
}

// Whether the run's statement `index` (counted from 0) is a COMMIT that the server answered with
// `status` "ROLLBACK".
bool statement_rolled_back(Run* run, gint index, const char* status) {
    if (g_strcmp0(status, "ROLLBACK") != 0) return false;
    return corvane::brennic::sql::commit_rolled_back(statement_at(run, index), status);
}

// Whether the run's statement `index`, answered with `status`, ended a transaction AND CHAIN: a new
// one is open in the session from then on.
bool statement_chained(Run* run, gint index, const char* status) {
    if (g_strcmp0(status, "COMMIT") != 0 && g_strcmp0(status, "ROLLBACK") != 0) return false;
    // Only a text that holds the word is cut.
    if (!g_strrstr(CString(g_ascii_strdown(run->statements.c_str(), -1)).get(), "chain")) return false;
    return corvane::brennic::sql::chains_transaction(statement_at(run, index));
}

void tell_chained(Self* self) {
    message(self, 0, _("A new transaction is open: AND CHAIN began it as it ended the last one. What runs now waits in it for "
                       "COMMIT or ROLLBACK."));
}

void run_outcome(GObject* result, gboolean complete, gpointer data) {
    auto* run = static_cast<Run*>(data);
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    if (CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(result)) {
        auto* model = CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(result);
        if (!complete) {
            // The page shows the rows while they arrive; a table without columns takes no page.
            gint columns = gee_collection_get_size(GEE_COLLECTION(corvane_providers_contracts_table_model_get_columns(model)));
            if (columns > 0) {
                corvane_interface_contracts_iview_executable_show_table_view_book(self, run->counter, run->statements.c_str(), model);
                run->counter++;
            }
            return;
        }
        run->completed++;
        message(self, 1, printf_string(_("affected rows: %u"), g_list_model_get_n_items(G_LIST_MODEL(model))));
        return;
    }
    // What the server said meanwhile, as it said it ("WARNING: there is no transaction in
    // progress"): a warning in the colour of a failure.
    if (CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_SERVER_NOTICE(result)) {
        auto* notice = CORVANE_BRENNIC_CONTRACTS_DATABASE_SERVER_NOTICE(result);
        message(self, corvane_brennic_contracts_database_server_notice_is_warning(notice) ? 0 : 1,
                std::string(corvane_brennic_contracts_database_server_notice_get_shown(notice)) + ": " +
                    corvane_brennic_contracts_database_server_notice_get_text(notice));
        return;
    }
    // A COMMIT the server answered with ROLLBACK (the transaction had failed) kept nothing: it is
    // said so, not counted as a commit.
    const char* status = CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_COMMAND_OUTCOME(result)
                             ? corvane_brennic_contracts_database_command_outcome_get_status(CORVANE_BRENNIC_CONTRACTS_DATABASE_COMMAND_OUTCOME(result))
                             : nullptr;
    const gint index = run->completed;
    const bool chained = status && statement_chained(run, index, status);
    if (status && statement_rolled_back(run, index, status)) {
        run->completed++;
        run->rolled_back = true;
        message(self, 0, corvane::ui::commit_rolled_back());
        if (chained) tell_chained(self);
        return;
    }
    run->completed++;
    CString text(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_OBJECT(result)
                     ? corvane_providers_contracts_value_object_to_string(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(result))
                     : g_strdup(G_OBJECT_TYPE_NAME(result)));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(result)) message(self, 1, printf_string(_("affected rows: %s"), text.get()));
    else message(self, 0, printf_string(_("error found: %s"), text.get()));
    if (chained) tell_chained(self);
}

// What the server kept of a text that failed after `completed` of its statements ran: the server
// runs a text of several statements as one transaction, which the failure rolls back, except for
// what a COMMIT in the text ended before it. Said only when statements ran before the failing one
// (their "affected rows" lines would otherwise read as work that stays). `still_open`: the session is
// inside a transaction the user began (a BEGIN in this text or before it), which the failure did not
// end: it waits, failed, for its ROLLBACK, and that is said whatever ran before.
void tell_what_was_kept(Self* self, const std::string& text, gint completed, bool still_open) {
    const gint failed = completed + 1;
    auto range = [](gint from, gint to) { return corvane::ui::statement_range(guint64(from), guint64(to)); };
    gint count = 0;
    corvane::StrV pieces(corvane_brennic_helpers_sql_splitter_split(text.c_str(), &count));
    gint kept = 0;  // the statements up to this one (counted from 1) ended in a COMMIT
    for (gint i = 0; i < completed && i < count; i++)
        if (corvane::brennic::sql::transaction_end(pieces.get()[i]) == corvane::brennic::sql::TransactionEnd::Keeping) kept = i + 1;
    // A COMMIT or PREPARE TRANSACTION that failed ended the transaction: nothing done in it stays,
    // what earlier runs sent in it included (their "affected rows" lines would read as kept).
    if (!still_open && completed < count && corvane::brennic::sql::failure_ends_transaction(pieces.get()[completed])) {
        if (kept > 0)
            message(self, 0, printf_string(_("The server kept what %s did (statement %d ended their transaction)."), range(1, kept).c_str(), kept));
        const auto words = corvane::brennic::sql::leading_words(pieces.get()[completed], 2);
        const bool prepare = words.size() > 1 && words[0] == "prepare";
        const std::string what = prepare ? "PREPARE TRANSACTION" : words.empty() ? "COMMIT" : CString(g_ascii_strup(words[0].c_str(), -1)).get();
        message(self, 0, count > 1 ? printf_string(_("Statement %d (%s) failed, and that ended the transaction: the server rolled it back, so "
                                                     "nothing done in it was kept, in this run or in an earlier one. No transaction is open now."),
                                                   failed, what.c_str())
                                   : printf_string(_("The %s failed, and that ended the transaction: the server rolled it back, so nothing done "
                                                     "in it was kept, in this run or in an earlier one. No transaction is open now."),
                                                   what.c_str()));
        return;
    }
    if (still_open) {
        if (kept > 0)
            message(self, 0, printf_string(_("The server kept what %s did (statement %d ended their transaction)."), range(1, kept).c_str(), kept));
        message(self, 0, printf_string(_("The transaction is still open, and failed with statement %d: the server runs nothing more in it "
                                         "and keeps nothing of it. Roll it back (ROLLBACK) to go on."),
                                       failed));
        return;
    }
    if (completed < 1) return;
    if (kept == 0) {
        message(self, 0, printf_string(_("Nothing of this text was kept: its statements ran as one transaction, which the server "
                                         "rolled back when statement %d failed."),
                                       failed));
    } else if (kept == completed) {
        message(self, 0, printf_string(_("The server kept what %s did; statement %d failed."), range(1, kept).c_str(), failed));
    } else {
        message(self, 0, printf_string(_("The server kept what %s did (statement %d ended their transaction); what %s did was rolled "
                                         "back when statement %d failed."),
                                       range(1, kept).c_str(), kept, range(kept + 1, completed).c_str(), failed));
    }
}

// The book on screen with its message page in front: for a run that failed (the grid of an earlier
// run would hide that the last statement failed) and for one that waits for the connection.
void show_messages(Self* self) {
    corvane_interface_contracts_iview_executable_show_table_view_book(self, 1, "", nullptr);
    if (auto* book = corvane_interface_contracts_iview_executable_get_book_results(self))
        if (gtk_notebook_get_n_pages(book) > 0) gtk_notebook_set_current_page(book, 0);
}

// The result pages from `first` on hold what an earlier run returned: after a run that failed they
// go, so that no page shows rows the last run did not give.
void drop_results_from(Self* self, gint first) {
    auto* book = corvane_interface_contracts_iview_executable_get_book_results(self);
    if (!book) return;
    for (gint i = gtk_notebook_get_n_pages(book) - 1; i >= std::max(first, 1); i--) gtk_notebook_remove_page(book, i);
    gtk_notebook_set_show_tabs(book, gtk_notebook_get_n_pages(book) > 1);
}

// A run failed at `statement` (the text that ran when it is not known): the view hears it, and the
// result book keeps only what this run gave.
void tell_failed(Run* run, const std::string& statement) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    drop_results_from(self, run->counter);
    g_signal_emit(self, command_failed_signal, 0, statement.empty() ? run->statements.c_str() : statement.c_str());
}

void run_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* run = static_cast<Run*>(data);
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    corvane::Error error;
    if (corvane_brennic_contracts_database_iconnection_execute_stream_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                             result, error.out())) {
        g_signal_emit(self, command_executed_signal, 0, run->statements.c_str());
        // The grid of an earlier run would hide that nothing was kept.
        if (run->rolled_back) show_messages(self);
    } else if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        message(self, 0, _("Stopped before it ran."));
    } else {
        message(self, 0, printf_string(_("Failed: %s"), error ? error->message : ""));
        auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source);
        tell_what_was_kept(self, run->statements, run->completed, corvane::brennic::pg::connection_in_transaction(connection));
        tell_failed(run, statement_at(run, run->completed));
        show_messages(self);
    }
    end_run(run);
}

// --- Defaults ---------------------------------------------------------------------------------------

// The grid of a view's first result page, made ahead (see prepare_result_page).
constexpr const char* kSpareGrid = "corvane-spare-result-grid";

// Makes the grid of the first result page while the server works on the statements, so that the
// first rows only have to be loaded into it when they come. Kept on the view until a new result page
// takes it (a run without a table leaves it for the next one).
void prepare_result_page(Self* self) {
    auto* book = corvane_interface_contracts_iview_executable_get_book_results(self);
    if (!book || gtk_notebook_get_n_pages(book) > 1 || g_object_get_data(G_OBJECT(self), kSpareGrid)) return;
    auto empty = corvane::adopt(corvane_providers_contracts_table_model_new());
    GtkWidget* grid = corvane::quillet::result_grid_new(empty.get());
    g_object_set_data_full(G_OBJECT(self), kSpareGrid, g_object_ref_sink(grid), g_object_unref);
}

gboolean prepare_when_idle(gpointer data) {
    auto* weak = static_cast<GWeakRef*>(data);
    auto view = corvane::adopt(static_cast<GObject*>(g_weak_ref_get(weak)));
    // Only for a view still shown: one closed meanwhile needs no grid.
    if (view && GTK_IS_WIDGET(view.get()) && gtk_widget_get_mapped(GTK_WIDGET(view.get())))
        prepare_result_page(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view.get()));
    return G_SOURCE_REMOVE;
}

void start_run(Run* run, Connection* connection) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    // A statement holds the connection (another page's, or this page's earlier run): this run waits
    // behind it, and says so. A session still opening is no statement: the run just follows the open.
    if (corvane_brennic_contracts_database_iconnection_get_busy(connection) &&
        corvane_brennic_contracts_database_iconnection_get_status(connection) == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED) {
        message(self, 1, _("Waiting for the statement running on this connection to end; Stop gives up waiting."));
        show_messages(self);
    }
    // The rows of every table show while they arrive (first rows at once, the rest in batches).
    corvane_brennic_contracts_database_iconnection_execute_stream_cancellable_async(
        connection, run->statements.c_str(), nullptr, run_outcome, run, nullptr, run->cancel.get(), run_done, run);
    prepare_result_page(self);
}

// Whether the connection was open and libpq found it lost, and the connection manager holds it: it
// is opened again through the manager before the statements run (they run once, after it).
bool lost_and_registered(Connection* connection) {
    if (corvane_brennic_contracts_database_iconnection_get_status(connection) != CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED)
        return false;
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    auto registered = corvane::adopt(corvane::business::find_connection(server ? corvane_providers_contracts_server_get_uuid(server) : nullptr));
    return registered.get() == connection;
}

void reopened(GObject* source, GAsyncResult* result, gpointer data) {
    auto* run = static_cast<Run*>(data);
    auto* self = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(run->view.get());
    corvane::Error error;
    auto connection = corvane::adopt(corvane_interface_business_connection_manager_open_finish(
        CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source), result, error.out()));
    if (!connection) {
        message(self, 0, printf_string(_("Failed: %s"), error ? error->message : ""));
        tell_failed(run, "");
        show_messages(self);
        end_run(run);
        return;
    }
    if (g_cancellable_is_cancelled(run->cancel.get())) {
        message(self, 0, _("Stopped before it ran."));
        end_run(run);
        return;
    }
    start_run(run, connection.get());
}

void real_execute_and_show(Self* self, const gchar* statements, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(statements != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_execute_and_show));
    auto* connection = corvane_interface_contracts_iview_executable_get_connection(self);
    if (!connection) {
        // A view that is not bound to a connection yet runs nothing.
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    set_cursor(self, "wait");
    auto* run = new Run{corvane::retain(G_OBJECT(self)), task, statements};
    add_run(run);
    message(self, 1, std::string("SQL: ") + statements);
    if (lost_and_registered(connection)) {
        message(self, 1, _("The connection to the server was lost; opening it again."));
        corvane_interface_business_connection_manager_open_async(corvane_interface_business_connection_manager_get_singleton(),
                                                                 corvane_brennic_contracts_database_iconnection_get_server(connection),
                                                                 FALSE, reopened, run);
        return;
    }
    start_run(run, connection);
}

// Runs `text` with execute_and_show and completes `task` after it.
void run_then_complete(Self* self, const std::string& text, GTask* task) {
    corvane_interface_contracts_iview_executable_execute_and_show(
        self, text.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GTask* task = static_cast<GTask*>(data);
            corvane_interface_contracts_iview_executable_execute_and_show_finish(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(source),
                                                                                 result);
            g_task_return_boolean(task, TRUE);
            g_object_unref(task);
        },
        task);
}

void real_parse_and_execute_sql(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    std::string text = taken_text(self);
    if (text.empty()) {
        complete(self, callback, user_data, reinterpret_cast<gpointer>(real_parse_and_execute_sql));
        return;
    }
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_parse_and_execute_sql));
    run_then_complete(self, text, task);
}

// Each statement of the taken text through the statement maker's explain or analyze form. Statements
// are cut by the shared splitter, so a semicolon inside a string, a quoted name, a comment or a
// dollar-quoted body stays inside its statement.
void explain_or_analyze(Self* self, const gchar* format, bool analyze, GAsyncReadyCallback callback, gpointer user_data,
                        gpointer tag) {
    g_return_if_fail(format != NULL);
    std::string text = taken_text(self);
    if (text.empty()) {
        complete(self, callback, user_data, tag);
        return;
    }
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag);
    std::string output;
    auto* connection = corvane_interface_contracts_iview_executable_get_connection(self);
    auto statement = corvane::adopt(connection ? corvane_brennic_contracts_database_iconnection_statement(connection) : nullptr);
    if (statement) {
        gint count = 0;
        corvane::StrV pieces(corvane_brennic_helpers_sql_splitter_split(text.c_str(), &count));
        for (gint i = 0; i < count; i++) {
            if (!*pieces.get()[i]) continue;
            CString rewritten(analyze ? corvane_brennic_contracts_database_istatement_build_analyze(statement.get(), pieces.get()[i], format)
                                      : corvane_brennic_contracts_database_istatement_build_explain(statement.get(), pieces.get()[i], format));
            if (rewritten) output += rewritten.get();
        }
    }
    run_then_complete(self, output, task);
}

void real_parse_and_explain_sql(Self* self, const gchar* format, GAsyncReadyCallback callback, gpointer user_data) {
    explain_or_analyze(self, format, false, callback, user_data, reinterpret_cast<gpointer>(real_parse_and_explain_sql));
}
void real_parse_and_analyze_sql(Self* self, const gchar* format, GAsyncReadyCallback callback, gpointer user_data) {
    explain_or_analyze(self, format, true, callback, user_data, reinterpret_cast<gpointer>(real_parse_and_analyze_sql));
}

void real_show_table_view_book(Self* self, gint index, const gchar* sql, CorvaneProvidersContractsTableModel* model) {
    auto* book = corvane_interface_contracts_iview_executable_get_book_results(self);
    if (!book) return;
    gint noted = gtk_notebook_get_current_page(book);
    if (model) {
        gint limit = 0;
        auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
        if (setting)
            limit = corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(
                corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get()));
        noted = corvane_interface_contracts_iview_executable_fill_or_build_table(self, index, sql ? sql : "", model, limit);
    }
    gint pages = gtk_notebook_get_n_pages(book);
    if (pages == 0) return;
    auto* paned = corvane_interface_contracts_iview_executable_get_view_paned(self);
    if (paned) {
        GtkWidget* end = gtk_paned_get_end_child(paned);
        if (end) gtk_widget_set_visible(end, TRUE);
    }
    gtk_notebook_set_show_tabs(book, pages > 1);
    // The book comes forward without taking the keyboard: the user who ran the statements from the
    // editor goes on typing there.
    gtk_notebook_set_current_page(book, noted);
}

gint real_fill_or_build_table(Self* self, gint index, const gchar* sql, CorvaneProvidersContractsTableModel* model, gint) {
    auto* book = corvane_interface_contracts_iview_executable_get_book_results(self);
    g_return_val_if_fail(book != NULL, -1);
    g_return_val_if_fail(model != NULL, -1);
    CString title(g_str_has_prefix(sql ? sql : "", "EXPLAIN") ? g_strdup_printf(_("Explain %d"), index)
                                                              : g_strdup_printf(_("Result %d"), index));
    if (index >= 0 && index < gtk_notebook_get_n_pages(book)) {
        GtkWidget* page = gtk_notebook_get_nth_page(book, index);
        if (corvane::quillet::result_grid_is(page)) corvane::quillet::result_grid_load(page, model);
        GtkWidget* label = gtk_notebook_get_tab_label(book, page);
        if (CORVANE_INTERFACE_WIDGETS_IS_BOOK_TITLE_BAR(label))
            corvane_interface_widgets_book_title_bar_set_text(CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(label), title.get());
        gtk_widget_set_visible(page, TRUE);
        return index;
    }
    Ref<GtkWidget> spare = Ref<GtkWidget>::adopt(static_cast<GtkWidget*>(g_object_steal_data(G_OBJECT(self), kSpareGrid)));
    if (spare) corvane::quillet::result_grid_load(spare.get(), model);
    GtkWidget* grid = spare ? spare.get() : corvane::quillet::result_grid_new(model);
    auto* label = corvane_interface_widgets_book_title_bar_new(book, grid, "corvane-object-result", title.get());
    gint position = gtk_notebook_append_page(book, grid, GTK_WIDGET(label));
    gtk_notebook_set_tab_reorderable(book, grid, FALSE);
    gtk_widget_set_visible(grid, TRUE);
    return position;
}

void real_append_extra_menu(Self* self) {
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(self);
    if (!editor || !editor->editor) return;
    GtkTextView* view = GTK_TEXT_VIEW(editor->editor);
    GMenuModel* menu = gtk_text_view_get_extra_menu(view);
    if (!menu) {
        // The editor brings no menu of its own: the section goes into a new one.
        auto fresh = corvane::adopt(g_menu_new());
        gtk_text_view_set_extra_menu(view, G_MENU_MODEL(fresh.get()));
        menu = gtk_text_view_get_extra_menu(view);
    }
    if (!G_IS_MENU(menu)) return;
    auto section = corvane::adopt(g_menu_new());
    g_menu_append(section.get(), _("Run selection"), "query.execute");
    g_menu_append(section.get(), _("Create snippet"), "query.snippet");
    g_menu_append_section(G_MENU(menu), _("Query menu"), G_MENU_MODEL(section.get()));
}

}  // namespace

static void corvane_interface_contracts_iview_executable_default_init(CorvaneInterfaceContractsIViewExecutableInterface* iface) {
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_interface_install_property(
        iface, g_param_spec_object("connection", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, ro));
    g_object_interface_install_property(iface, g_param_spec_object("view-paned", nullptr, nullptr, GTK_TYPE_PANED, ro));
    g_object_interface_install_property(
        iface, g_param_spec_object("view-editor", nullptr, nullptr, CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, ro));
    g_object_interface_install_property(iface, g_param_spec_object("book-results", nullptr, nullptr, GTK_TYPE_NOTEBOOK, ro));
    g_object_interface_install_property(
        iface, g_param_spec_object("view-message", nullptr, nullptr, CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW, ro));
    command_executed_signal = g_signal_new("command-executed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
    command_failed_signal = g_signal_new("command-failed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                         nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
    iface->append_extra_menu = real_append_extra_menu;
    iface->parse_and_execute_sql = real_parse_and_execute_sql;
    iface->parse_and_execute_sql_finish = [](Self*, GAsyncResult* r) { propagate(r); };
    iface->parse_and_explain_sql = real_parse_and_explain_sql;
    iface->parse_and_explain_sql_finish = [](Self*, GAsyncResult* r) { propagate(r); };
    iface->parse_and_analyze_sql = real_parse_and_analyze_sql;
    iface->parse_and_analyze_sql_finish = [](Self*, GAsyncResult* r) { propagate(r); };
    iface->execute_and_show = real_execute_and_show;
    iface->execute_and_show_finish = [](Self*, GAsyncResult* r) { propagate(r); };
    iface->show_table_view_book = real_show_table_view_book;
    iface->fill_or_build_table = real_fill_or_build_table;
}

gboolean corvane_interface_contracts_iview_executable_get_running(Self* self) {
    CHECK_VAL(self, FALSE);
    return !runs_of(self).empty();
}

void corvane_interface_contracts_iview_executable_stop(Self* self) {
    CHECK(self);
    // Each run ends later, through its completion; the list is copied as a cancel may end one at once.
    // The last first: a run waiting behind an earlier one is taken out of the connection's queue
    // before the earlier one is stopped, or the connection would start it as soon as that ended.
    Runs runs = runs_of(self);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) g_cancellable_cancel((*run)->cancel.get());
}

void corvane_interface_contracts_iview_executable_prepare_result_page_when_idle(Self* self) {
    CHECK(self);
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, self);
    g_idle_add_full(G_PRIORITY_LOW, prepare_when_idle, weak, [](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
    });
}
void corvane_interface_contracts_iview_executable_append_extra_menu(Self* self) {
    CHECK(self);
    if (IFACE(self)->append_extra_menu) IFACE(self)->append_extra_menu(self);
}
void corvane_interface_contracts_iview_executable_parse_and_execute_sql(Self* self, GAsyncReadyCallback callback,
                                                                        gpointer user_data) {
    CHECK(self);
    if (IFACE(self)->parse_and_execute_sql) IFACE(self)->parse_and_execute_sql(self, callback, user_data);
}
void corvane_interface_contracts_iview_executable_parse_and_execute_sql_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    if (IFACE(self)->parse_and_execute_sql_finish) IFACE(self)->parse_and_execute_sql_finish(self, result);
}
void corvane_interface_contracts_iview_executable_parse_and_explain_sql(Self* self, const gchar* format,
                                                                        GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    g_return_if_fail(format != NULL);
    if (IFACE(self)->parse_and_explain_sql) IFACE(self)->parse_and_explain_sql(self, format, callback, user_data);
}
void corvane_interface_contracts_iview_executable_parse_and_explain_sql_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    if (IFACE(self)->parse_and_explain_sql_finish) IFACE(self)->parse_and_explain_sql_finish(self, result);
}
void corvane_interface_contracts_iview_executable_parse_and_analyze_sql(Self* self, const gchar* format,
                                                                        GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    g_return_if_fail(format != NULL);
    if (IFACE(self)->parse_and_analyze_sql) IFACE(self)->parse_and_analyze_sql(self, format, callback, user_data);
}
void corvane_interface_contracts_iview_executable_parse_and_analyze_sql_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    if (IFACE(self)->parse_and_analyze_sql_finish) IFACE(self)->parse_and_analyze_sql_finish(self, result);
}
void corvane_interface_contracts_iview_executable_execute_and_show(Self* self, const gchar* statements,
                                                                   GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    g_return_if_fail(statements != NULL);
    if (IFACE(self)->execute_and_show) IFACE(self)->execute_and_show(self, statements, callback, user_data);
}
void corvane_interface_contracts_iview_executable_execute_and_show_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    if (IFACE(self)->execute_and_show_finish) IFACE(self)->execute_and_show_finish(self, result);
}
void corvane_interface_contracts_iview_executable_show_table_view_book(Self* self, gint index, const gchar* sql,
                                                                       CorvaneProvidersContractsTableModel* model) {
    CHECK(self);
    if (IFACE(self)->show_table_view_book) IFACE(self)->show_table_view_book(self, index, sql, model);
}
gint corvane_interface_contracts_iview_executable_fill_or_build_table(Self* self, gint index, const gchar* sql,
                                                                      CorvaneProvidersContractsTableModel* model, gint limit) {
    CHECK_VAL(self, -1);
    return IFACE(self)->fill_or_build_table ? IFACE(self)->fill_or_build_table(self, index, sql, model, limit) : -1;
}
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_contracts_iview_executable_get_connection(Self* self) {
    CHECK_VAL(self, nullptr);
    return IFACE(self)->get_connection ? IFACE(self)->get_connection(self) : nullptr;
}
GtkPaned* corvane_interface_contracts_iview_executable_get_view_paned(Self* self) {
    CHECK_VAL(self, nullptr);
    return IFACE(self)->get_view_paned ? IFACE(self)->get_view_paned(self) : nullptr;
}
CorvaneInterfaceEditorCodeView* corvane_interface_contracts_iview_executable_get_view_editor(Self* self) {
    CHECK_VAL(self, nullptr);
    return IFACE(self)->get_view_editor ? IFACE(self)->get_view_editor(self) : nullptr;
}
GtkNotebook* corvane_interface_contracts_iview_executable_get_book_results(Self* self) {
    CHECK_VAL(self, nullptr);
    return IFACE(self)->get_book_results ? IFACE(self)->get_book_results(self) : nullptr;
}
CorvaneInterfaceWidgetsColorTextView* corvane_interface_contracts_iview_executable_get_view_message(Self* self) {
    CHECK_VAL(self, nullptr);
    return IFACE(self)->get_view_message ? IFACE(self)->get_view_message(self) : nullptr;
}
