/*
 * Routes named commands to a view editor, which does the actual work. Handlers take their target
 * from current_view at the moment of activation, so the group keeps no pointer to a sheet between
 * calls. Running and saving are started without a callback, so their outcome is not seen here. A
 * caller that already holds a sheet saves it through the public function at the end, which does
 * not depend on what is in front.
 */
#include "Interface/Actions/sql_view_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Dialogs/sql_builder_dialog.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "sqlview" group: its actions act on the view editor (or materialized-view editor) in front
// of the current workspace, and do nothing when another worksheet is in front.
struct _CorvaneInterfaceActionsSqlViewActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSqlViewActions, corvane_interface_actions_sql_view_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// The pointer is borrowed, for use within the handler. The type check also rejects null, so having
// no worksheet open gives the same null as having another kind of worksheet.
CorvaneInterfaceObjectsStandardView* current_view(gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(sheet) : nullptr;
}

void execute_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_view(group))
        corvane_interface_contracts_iview_executable_parse_and_execute_sql(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view), nullptr, nullptr);
}

void builder_activated(GSimpleAction*, GVariant*, gpointer group) {
    auto* view = current_view(group);
    // A null view carries through to a null connection, so one test covers both; the builder is
    // not opened without a connection to work on.
    auto* connection = view ? corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view)) : nullptr;
    if (!connection) return;
    // The window keeps itself while it is shown; it writes into the definition of the view in front.
    auto* dialog = corvane_interface_dialogs_sql_builder_dialog_new();
    corvane_interface_dialogs_sql_builder_dialog_initialize(dialog, connection);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Beautify and minify share one call: TRUE lays the SQL out, FALSE compacts it.
void beautify_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_view(group)) corvane_interface_objects_standard_view_reformat(view, TRUE);
}

void minify_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_view(group)) corvane_interface_objects_standard_view_reformat(view, FALSE);
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_view(group)) corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), nullptr, nullptr);
}

void output_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (auto* view = current_view(group)) corvane_interface_objects_standard_view_toggle_output(view);
}

// Names are completed by the group name given in init, so "save" is activated as "sqlview.save";
// the null after each handler means no parameter is accepted.
const GActionEntry entries[] = {
    {"execute", execute_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"builder", builder_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"beautify", beautify_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"minify", minify_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"output", output_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_sql_view_actions_class_init(CorvaneInterfaceActionsSqlViewActionsClass*) {}

static void corvane_interface_actions_sql_view_actions_init(CorvaneInterfaceActionsSqlViewActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "sqlview", _("Query view"), _("Query view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsSqlViewActions* corvane_interface_actions_sql_view_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SQL_VIEW_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SQL_VIEW_ACTIONS));
}

void corvane_interface_actions_sql_view_actions_data_view_save(CorvaneInterfaceActionsSqlViewActions* self, GtkWidget* sheet) {
    // `self` is only checked, not used for finding the sheet. A null or a widget of another type
    // logs a critical message and returns before the cast.
    g_return_if_fail(CORVANE_INTERFACE_ACTIONS_IS_SQL_VIEW_ACTIONS(self));
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(sheet));
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet), nullptr, nullptr);
}
