/*
 * Registers the trigger editor's save command and carries out the save behind it. A save first
 * builds a plan from the editor, sends the plan's statements over the view's connection if there
 * are any, and reloads the editor before it reports success. The state of one save sits in a
 * shared Run that the lambdas capture, so it can outlive the function that starts it. The caller
 * learns the outcome through a GTask, which the finish function reads.
 */
#include "Interface/Actions/trigger_actions.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// The "trigger" group: "save" saves the trigger editor in front of the current workspace (the
// editor's save asks for a name first when the trigger is new), through the save step below.
struct _CorvaneInterfaceActionsTriggerActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsTriggerActions, corvane_interface_actions_trigger_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
using View = CorvaneInterfaceObjectsTriggerView;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)

// The toolbar's save is the editor's own (a new trigger is named first), which runs the save step.
void save_activated(GSimpleAction*, GVariant*, gpointer group) {
    GObject* sheet = corvane::ui::editor::current_worksheet(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    // The type check also covers a NULL worksheet, so the command does nothing when no trigger
    // editor is in front. With a NULL callback the result is not reported back here.
    if (CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_VIEW(sheet)) corvane_interface_objects_worksheet_save(SHEET(sheet), nullptr, nullptr);
}

const GActionEntry entries[] = {
    {"save", save_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_trigger_actions_class_init(CorvaneInterfaceActionsTriggerActionsClass*) {}

static void corvane_interface_actions_trigger_actions_init(CorvaneInterfaceActionsTriggerActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "trigger", _("Trigger view"), _("Trigger view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsTriggerActions* corvane_interface_actions_trigger_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TRIGGER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TRIGGER_ACTIONS));
}

namespace {
namespace trigger_editor = corvane::ui::trigger_editor;

// Shared by the lambdas of one save: it keeps the view alive and owns the strings the statement
// list points into.
struct Run {
    corvane::Ref<View> view;
    trigger_editor::Plan plan;
    GTask* task;  // owned until it returns
};
}  // namespace

void corvane_interface_actions_trigger_actions_data_view_save(CorvaneInterfaceActionsTriggerActions* self, CorvaneInterfaceObjectsTriggerView* view,
                                                              GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ACTIONS_IS_TRIGGER_ACTIONS(self));
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_VIEW(view));
    namespace editor = corvane::ui::editor;
    // The task holds a reference to self until it is done. The checks above return before it
    // exists, so a call with a wrong object never reaches the callback.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    corvane::Error error;
    auto run = std::make_shared<Run>(Run{corvane::retain(view), {}, task});
    bool started = editor::begin_save(SHEET(view), true, error.out());
    // The && keeps the order: a plan is made only once begin_save has succeeded.
    bool made = started && trigger_editor::make_plan(view, run->plan, error.out());
    if (!started || !editor::planned(SHEET(view), made, error.get())) {
        editor::save_failed(task, error.get());
        return;
    }
    if (run->plan.statements.empty()) {
        // Nothing changed: nothing is sent.
        editor::end_save(SHEET(view));
        // The reload runs here too, so both ways to success end alike: saved first, then the task
        // completes.
        trigger_editor::reload_saved(view, run->plan, [run] {
            corvane::ui::editor::saved(SHEET(run->view.get()));
            corvane::ui::editor::complete_task(run->task);
        });
        return;
    }
    // What the save would write again must not have changed on the server meanwhile.
    if (!trigger_editor::unchanged_on_server(view, error.out())) {
        editor::save_failed(task, error.get());
        return;
    }
    // The array ends with NULL, so two statements give three entries. The pointers borrow from
    // run->plan, whose statements must not change once the list is built.
    std::vector<const gchar*> list;
    for (const auto& s : run->plan.statements) list.push_back(s.c_str());
    list.push_back(nullptr);
    editor::run_statements(GTK_WIDGET(view), corvane_interface_objects_worksheet_get_connection(SHEET(view)), list.data(), true,
                           [run](const GError* error, int) {
        View* view = run->view.get();
        // Comes before the error test, so a failed run and a successful one both pass through it.
        corvane::ui::editor::end_save(SHEET(view));
        if (error) {
            // Rolled back: the stored trigger, the edits and the mark stay.
            trigger_editor::show_failure(view, error);
            corvane::ui::editor::save_failed(run->task, error);
            return;
        }
        trigger_editor::reload_saved(view, run->plan, [run] {
            corvane::ui::editor::saved(SHEET(run->view.get()));
            corvane::ui::editor::complete_task(run->task);
        });
    });
}

gboolean corvane_interface_actions_trigger_actions_data_view_save_finish(CorvaneInterfaceActionsTriggerActions* self, GAsyncResult* result,
                                                                         GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_ACTIONS_IS_TRIGGER_ACTIONS(self), FALSE);
    // Hands the result or the error over to the caller, so it may be called only once per save.
    return g_task_propagate_boolean(G_TASK(result), error);
}
