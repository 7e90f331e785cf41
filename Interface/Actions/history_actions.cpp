/*
 * Sets the level of the history page through one stateful action in the "history" group. An
 * activation goes from the group to the application's workbench, on to its workspace and then to
 * the worksheet in front, and takes effect just when that worksheet is a history view. The page is
 * updated first and the action's state second, so the state follows the level last handed to a
 * page.
 */
#include "Interface/Actions/history_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Common/log.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Shell/kapplication.hpp"

// The "history" group: the level of the history page in front.
struct _CorvaneInterfaceActionsHistoryActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsHistoryActions, corvane_interface_actions_history_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// A group with no application of its own falls back to the singleton. Null comes back when there
// is no application or workbench, or when the workbench widget is no IWorkbench, so callers test
// the result.
CorvaneInterfaceContractsIdeIWorkspace* current_workspace(gpointer group) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group));
    if (!app) app = corvane_interface_kapplication_get_singleton();
    GtkWidget* workbench = app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
    if (!workbench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(workbench)) return nullptr;
    return corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench));
}

// Sets the level of the history page in front; anything else in front refuses and changes nothing.
void level_filter_activated(GSimpleAction* action, GVariant* parameter, gpointer group) {
    auto* workspace = current_workspace(group);
    if (!workspace || !corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace) || !parameter) {
        g_critical("%s:%d: the level needs a workspace showing its pages and a level", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace);
    if (!CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(sheet)) {
        g_critical("%s:%d: no history page is in front", CORVANE_FILE_NAME, __LINE__);
        return;
    }
    corvane_interface_objects_history_view_update_level_filter(CORVANE_INTERFACE_OBJECTS_HISTORY_VIEW(sheet), g_variant_get_int32(parameter));
    // With an activate handler in place GLib does not change the state by itself. A refused
    // activation has returned earlier, so the old level stays.
    g_simple_action_set_state(action, parameter);
}

// The "i" makes GSimpleAction reject parameters of another type, which g_variant_get_int32 above
// relies on; the state text "0" parses to the same int32 type.
const GActionEntry entries[] = {
    {"level-filter", level_filter_activated, "i", "0", nullptr, {0, 0, 0}},
};

}  // namespace

static void corvane_interface_actions_history_actions_class_init(CorvaneInterfaceActionsHistoryActionsClass*) {}

static void corvane_interface_actions_history_actions_init(CorvaneInterfaceActionsHistoryActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "history", _("History"), _("History actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsHistoryActions* corvane_interface_actions_history_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_HISTORY_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_HISTORY_ACTIONS));
}
