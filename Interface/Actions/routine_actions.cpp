/*
 * Supplies the commands of the routine editors' toolbar and the step that stores an edited routine
 * on the server. The handlers take the editor in front from one lookup and pass the work on to
 * that editor. The save step is a chain: the editor prepares itself, the stored routine is checked
 * for changes, the replacement runs asynchronously on the editor's connection, and the editor then
 * reads the routine back. One GTask carries the outcome through the chain, and its task data keeps
 * the editor and the edited routine alive until the chain ends.
 */
#include "Interface/Actions/routine_actions.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Brennic/Helpers/routine_save.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Shell/shell_services.hpp"

// The "routine" group: the toolbar of the function and procedure editors. Each action works on the
// editor in front of the current workspace and does nothing when that is no routine editor.
struct _CorvaneInterfaceActionsRoutineActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsRoutineActions, corvane_interface_actions_routine_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
using View = CorvaneInterfaceObjectsFunctionView;
// A macro ignores the namespace around it, so the save step further down uses it too.
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)

View* current_routine(gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // The type test is false for null and true for subclasses of the function view, so callers
    // need only test the result for null.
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
    // Debugging works on the routine as stored, so unsaved edits or a missing object name stop it
    // here. A new routine with an empty name gets the message even when nothing in it was changed.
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
    // Toggles the output pages by reading the widget's own visible flag, so no separate state has
    // to be kept in step.
    gtk_widget_set_visible(book, !gtk_widget_get_visible(book));
}

// The toolbar's save is the editor's own (a new routine is named first), which runs the save step.
void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    if (View* view = current_routine(group)) corvane_interface_objects_worksheet_save(SHEET(view), nullptr, nullptr);
}

// The two formatting entries share this empty handler, so their actions exist in the group and can
// be switched off by name.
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
    // Comes after the setup, which is handed the entries that these names refer to.
    corvane::shell::apply_availability(base, availability, G_N_ELEMENTS(availability));
}

CorvaneInterfaceActionsRoutineActions* corvane_interface_actions_routine_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_ROUTINE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_ROUTINE_ACTIONS));
}

namespace {
// A save on its way: the edited routine being stored and the editor that asked, both held until
// the save's task ends (its task data).
struct RoutineSave {
    corvane::Ref<CorvaneBrennicMetaModelMetaFunction> edited;
    corvane::Ref<CorvaneInterfaceObjectsFunctionView> view;
};
}  // namespace

void corvane_interface_actions_routine_actions_data_view_save(CorvaneInterfaceActionsRoutineActions* self, GtkWidget* sheet,
                                                              GAsyncReadyCallback callback, gpointer user_data) {
    // When one of these two checks fails, the function returns before a task exists, and the
    // callback is not called.
    g_return_if_fail(CORVANE_INTERFACE_ACTIONS_IS_ROUTINE_ACTIONS(self));
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_VIEW(sheet));
    namespace function_editor = corvane::ui::function_editor;
    auto* view = CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(sheet);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    corvane::Error error;
    // The editor gets to refuse first, before anything is read from its pages or asked of the
    // server.
    if (!function_editor::begin_save(view, error.out())) {
        corvane::ui::editor::save_failed(task, error.get());
        return;
    }
    // The stored routine is replaced in one transaction, whose failure leaves it (and the edits) as
    // they were.
    auto edited = corvane::adopt(function_editor::edited(view));
    // What the save would write again must not have changed on the server meanwhile.
    if (!function_editor::unchanged_on_server(view, edited.get(), error.out())) {
        corvane::ui::editor::save_failed(task, error.get());
        return;
    }
    // The task owns this data and deletes it when the task itself is freed. That keeps the raw
    // pointers used in the callbacks below valid, even if the editor is closed while the server
    // works.
    g_task_set_task_data(task, new RoutineSave{edited, corvane::retain(view)}, [](gpointer d) { delete static_cast<RoutineSave*>(d); });
    // The callback captures nothing, since it must convert to a plain C function pointer, so the
    // task travels as user data and everything else is taken from the task.
    corvane_brennic_helpers_routine_save_run_async(corvane_interface_objects_worksheet_get_connection(SHEET(view)), edited.get(),
        function_editor::shown(view), function_editor::stored_arguments(view), [](GObject* source, GAsyncResult* result, gpointer data) {
            GTask* task = G_TASK(data);
            auto* save = static_cast<RoutineSave*>(g_task_get_task_data(task));
            auto* view = save->view.get();
            corvane::Error error;
            if (!corvane_brennic_helpers_routine_save_run_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, error.out())) {
                function_editor::failed(view, error.get());
                corvane::ui::editor::save_failed(task, error.get());
                return;
            }
            // The task completes only after the editor has reloaded the routine. The caller's
            // callback therefore runs once the editor is marked as saved, not merely once the
            // server has finished.
            function_editor::reload_saved(view, save->edited.get(), [task, view] {
                corvane::ui::editor::saved(SHEET(view));
                corvane::ui::editor::complete_task(task);
            });
        }, task);
}

gboolean corvane_interface_actions_routine_actions_data_view_save_finish(CorvaneInterfaceActionsRoutineActions* self, GAsyncResult* result,
                                                                         GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_ACTIONS_IS_ROUTINE_ACTIONS(self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}
