#include "Interface/Actions/routine_actions.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/shell_services.hpp"

// The "routine" group: the toolbar of the function and procedure editors. Each action works on the
// editor in front of the current workspace and does nothing when that is no routine editor.
struct _CorvaneInterfaceActionsRoutineActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsRoutineActions, corvane_interface_actions_routine_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
using View = CorvaneInterfaceObjectsFunctionView;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)

View* current_routine(gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    return CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(sheet) : nullptr;
}

void execute_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_routine(group))
        corvane_interface_contracts_iview_executable_parse_and_execute_sql(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(view), nullptr, nullptr);
}

void debug_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_routine(group);
    if (!view) return;
    const char* object = corvane_interface_objects_worksheet_get_object(SHEET(view));
    if (corvane_interface_objects_worksheet_get_dirty(SHEET(view)) || !object || !*object) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(view), _("The function / procedure not yet saved"), "");
        return;
    }
    corvane_interface_objects_function_view_debug_with_parameters(view, nullptr, nullptr);
}

void output_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_routine(group);
    if (!view) return;
    GtkWidget* book = GTK_WIDGET(corvane_interface_objects_function_view_get_book_output(view));
    gtk_widget_set_visible(book, !gtk_widget_get_visible(book));
}

void name_response(CorvaneInterfaceDialogsInputDialog*, const gchar* text, View* view) {
    if (!text || !*text) return;
    corvane_interface_objects_worksheet_set_object(SHEET(view), text);
    corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
}

void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    View* view = current_routine(group);
    if (!view) return;
    const char* object = corvane_interface_objects_worksheet_get_object(SHEET(view));
    if (object && *object) {
        corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
        return;
    }
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, _("Function name"), _("Input new function name here"), "");
    gtk_window_set_title(GTK_WINDOW(dialog), _("Corvane"));
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(root)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(root));
    g_signal_connect_object(dialog, "response", G_CALLBACK(name_response), view, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

void unused_activated(GSimpleAction*, GVariant*, gpointer) {}

const GActionEntry entries[] = {
    {"execute", execute_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"debug", debug_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"beautify", unused_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"minify", unused_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"output", output_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

// Formatting a routine body is not part of the program yet: both commands stay insensitive.
const corvane::shell::Availability availability[] = {
    {"beautify", false},
    {"minify", false},
};

}  // namespace

static void corvane_interface_actions_routine_actions_class_init(CorvaneInterfaceActionsRoutineActionsClass*) {}

static void corvane_interface_actions_routine_actions_init(CorvaneInterfaceActionsRoutineActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "routine", _("Function view"), _("Function view actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::apply_availability(base, availability, G_N_ELEMENTS(availability));
}

CorvaneInterfaceActionsRoutineActions* corvane_interface_actions_routine_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_ROUTINE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_ROUTINE_ACTIONS));
}
