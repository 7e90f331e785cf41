/*
 * Binds the actions of the "query" group to handlers that work on the worksheet showing at the
 * moment an action fires. No handler remembers a view: each one walks from application to
 * workbench, workspace and worksheet through current_query or current_executable, and a NULL from
 * that walk means there is nothing to work on. The group object itself is the user data of the
 * handlers and the start of the walk. Longer work is started on the worksheet and left to it; only
 * saving passes a callback, to report a failure. The instance init hands the entry table to the
 * base class and applies the availability list afterwards.
 */
#include "Interface/Actions/query_actions.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Dialogs/snippet_dialog.hpp"
#include "Interface/Dialogs/sql_builder_dialog.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"
#include "Interface/Business/connection_manager.hpp"

struct _CorvaneInterfaceActionsQueryActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsQueryActions, corvane_interface_actions_query_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// A group that was given no application of its own falls back to the singleton. The callers test
// the result before they use it as a workbench or as a window.
GtkWidget* workbench_of(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    if (!app) app = corvane_interface_kapplication_get_singleton();
    return GTK_WIDGET(corvane_interface_kapplication_get_workbench(app));
}

// The worksheet showing in the current workspace, found anew at every activation; NULL without one.
GObject* current_worksheet(gpointer group) {
    GtkWidget* workbench = workbench_of(group);
    if (!workbench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(workbench)) return nullptr;
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench));
    auto* sheet = workspace ? corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace) : nullptr;
    return sheet ? G_OBJECT(sheet) : nullptr;
}

// The type test is false for NULL as well as for a worksheet of another class, so a handler needs
// a single check for both. Use this one for commands that call functions of the query view itself,
// such as beautify or save.
CorvaneInterfaceObjectsQueryView* current_query(gpointer group) {
    GObject* sheet = current_worksheet(group);
    return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet) : nullptr;
}

// Wider than current_query: whichever worksheet implements the executable interface passes, so
// execute and snippet are not tied to query views.
CorvaneInterfaceContractsIViewExecutable* current_executable(gpointer group) {
    GObject* sheet = current_worksheet(group);
    return CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(sheet) ? CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(sheet) : nullptr;
}

// The string a parameter carries ("" for none).
std::string text_of(GVariant* parameter) {
    // The type is tested before the string is read, because g_variant_get_string gives NULL for a
    // variant that holds no string, and building a std::string from NULL is undefined.
    return parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) ? g_variant_get_string(parameter, nullptr) : "";
}

void output_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* view = current_query(group);
    if (!view) return;
    GtkWidget* book = GTK_WIDGET(corvane_interface_contracts_iview_executable_get_book_results(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view)));
    // gtk_widget_get_visible reads the widget's own flag and not that of its parents, so the
    // toggle flips correctly even while a container around the results is hidden.
    gtk_widget_set_visible(book, !gtk_widget_get_visible(book));
}

void load_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_query(group))
        corvane_interface_objects_worksheet_load(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), nullptr, nullptr);
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* view = current_query(group);
    if (!view) return;
    corvane_interface_objects_query_view_save_file(
        view,
        [](GObject* source, GAsyncResult* result, gpointer) {
            // The view comes from the source of the result and not from a new lookup: another
            // worksheet may be showing by the time the save ends, and the message has to belong to
            // the one that was saved.
            auto* view = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(source);
            corvane::Error error;
            if (corvane_interface_objects_query_view_save_file_finish(view, result, error.out())) return;
            // A dismissed file dialog is no failure: nothing to say.
            if (corvane_interface_compat_dialog_error_is_cancel(error.get())) return;
            corvane::CString text(g_strdup_printf(_("Failed to save file: %s"), error ? error->message : ""));
            // The text goes through "%s" because a file name or an error message may hold percent
            // signs, which would be read as conversions if the text were the format itself.
            corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s", text.get());
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(view), text.get(), "");
        },
        nullptr);
}

void builder_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* view = current_query(group);
    auto* connection = view ? corvane_interface_contracts_iview_executable_get_connection(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view))
                            : nullptr;
    // One test covers two cases: no query view is showing, or the view has no connection whose
    // catalogue could be read.
    if (!connection) return;
    // The builder reads the catalogue of the worksheet's database on a session of its own, which
    // goes with its window: never on the worksheet's, where a transaction of the user's may be open.
    const std::string database = corvane::ui::worksheet_session_database(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
    auto reader = corvane::adopt(corvane_interface_business_connection_manager_open_on_database(
        corvane_interface_business_connection_manager_get_singleton(), connection, database.c_str(), nullptr, nullptr));
    // The window keeps itself while it is shown.
    auto* dialog = corvane_interface_dialogs_sql_builder_dialog_new();
    corvane_interface_dialogs_sql_builder_dialog_initialize(dialog, reader.get());
    // The session's reference moves from reader to this signal connection. The destroy handler
    // closes the session, and the closure notify drops the reference when the handler goes away.
    // release() empties reader, so the dialog has to be initialized before this call. The plus
    // sign turns the lambda into a plain function pointer, which G_CALLBACK needs.
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer session) {
        corvane_brennic_contracts_database_iconnection_close(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(session));
    }), reader.release(), [](gpointer session, GClosure*) { g_object_unref(session); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

void beautify_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_query(group)) corvane_interface_objects_query_view_beautify(view);
}

void minify_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_query(group)) corvane_interface_objects_query_view_minify(view);
}

void transform_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    std::string model = text_of(parameter);
    if (auto* view = current_query(group))
        corvane_interface_objects_query_view_parse_and_transform(view, model.c_str(), nullptr, nullptr);
    // A GSimpleAction with an activate handler does not change its state by itself, so it is set
    // here. After an activation with "x" the state is 'x', and a menu item with that target shows
    // as the chosen one. This happens even when no query view is showing.
    g_simple_action_set_state(action, g_variant_new_string(model.c_str()));
}

void explain_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    std::string format = text_of(parameter);
    if (auto* view = current_query(group))
        corvane_interface_contracts_iview_executable_parse_and_explain_sql(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view),
                                                                           format.c_str(), nullptr, nullptr);
    // As with transform, the state has to follow the parameter by hand, or the menu would go on
    // marking the format chosen before.
    g_simple_action_set_state(action, g_variant_new_string(format.c_str()));
}

void analyze_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_query(group))
        corvane_interface_contracts_iview_executable_parse_and_analyze_sql(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view), "",
                                                                           nullptr, nullptr);
}

void execute_activated(GSimpleAction*, GVariant*, gpointer group) {
    // Goes through the interface and not through the query view class, so other executable
    // worksheets run their text by the same command.
    if (auto* view = current_executable(group))
        corvane_interface_contracts_iview_executable_parse_and_execute_sql(view, nullptr, nullptr);
}

void snippet_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* view = current_executable(group);
    if (!view) return;
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(view);
    if (!editor) return;
    corvane::CString selection(corvane_interface_editor_code_view_get_selection(editor));
    // Without selected text there is nothing to make a snippet of, so no dialog opens.
    if (!selection || !*selection.get()) return;
    auto unit = corvane::adopt(corvane_interface_intelli_sense_code_unit_new());
    corvane::CString text(corvane_interface_editor_code_view_get_selection(editor));
    corvane_interface_intelli_sense_code_unit_set_text(unit.get(), text.get());
    auto* connection = corvane_interface_contracts_iview_executable_get_connection(view);
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    // What set_database receives here is the provider name of the connection's server, not the
    // name of a database. A worksheet without a connection passes an empty text instead.
    corvane_interface_intelli_sense_code_unit_set_database(unit.get(),
                                                           server ? corvane_providers_contracts_server_get_provider(server) : "");
    auto* dialog = corvane_interface_dialogs_snippet_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), _("Append snippet"));
    corvane_interface_dialogs_snippet_dialog_initialize(dialog, unit.get());
    // The parent is set only when the workbench really is a window; the test is false for NULL
    // too, and the dialog then opens without a parent.
    if (GtkWidget* workbench = workbench_of(group); GTK_IS_WINDOW(workbench))
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(workbench));
    gtk_window_present(GTK_WINDOW(dialog));
}

// The fields are name, activate handler, parameter type, initial state and change-state handler.
// Only transform and explain take a string and keep a state; "''" is GVariant text for an empty
// string, so neither has a choice marked at the start. A name used in the availability list has to
// match one given here.
const GActionEntry entries[] = {
    {"output", output_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"load", load_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"builder", builder_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"beautify", beautify_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"minify", minify_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"transform", transform_activated, "s", "''", nullptr, {0, 0, 0}},
    {"explain", explain_activated, "s", "''", nullptr, {0, 0, 0}},
    {"analyze", analyze_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"execute", execute_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"snippet", snippet_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

// The windows the worksheet's commands open. One that is not part of the program yet leaves its
// command insensitive; the window that arrives switches its line to true.
const corvane::shell::Availability availability[] = {
    {"builder", true},  // the visual query builder
};

}  // namespace

static void corvane_interface_actions_query_actions_class_init(CorvaneInterfaceActionsQueryActionsClass*) {}

static void corvane_interface_actions_query_actions_init(CorvaneInterfaceActionsQueryActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "query", _("Query view"), _("Query view actions"), entries, G_N_ELEMENTS(entries));
    // This has to follow the setup, since the actions named in the list are in the group only once
    // the entries have been added.
    corvane::shell::apply_availability(base, availability, G_N_ELEMENTS(availability));
}

CorvaneInterfaceActionsQueryActions* corvane_interface_actions_query_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_QUERY_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_QUERY_ACTIONS));
}
