#include "Interface/Actions/workspace_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/shell_services.hpp"

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsWorkspaceActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsWorkspaceActions, corvane_interface_actions_workspace_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
// The actions of this group that other parts of the program already name (menus, the shortcut
// seed). They stay disabled until the views they drive exist.
const GActionEntry entries[] = {
    {"query", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"table", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"view", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"search", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_save", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_pin", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_unpin", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_this", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_saved", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_others", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_right", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"tab_close_all", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"auto-indent", nullptr, nullptr, "true", nullptr, {0, 0, 0}},
    {"indent-style", nullptr, "s", "'tab'", nullptr, {0, 0, 0}},
    {"indent-width", nullptr, "i", "-1", nullptr, {0, 0, 0}},
    {"tabkey-width", nullptr, "i", "4", nullptr, {0, 0, 0}},
    {"line-ending", nullptr, "i", "2", nullptr, {0, 0, 0}},
    {"language", nullptr, "s", "'sql'", nullptr, {0, 0, 0}},
    {"encoding", nullptr, "s", "'UTF-8'", nullptr, {0, 0, 0}}
};
}  // namespace

static void corvane_interface_actions_workspace_actions_class_init(CorvaneInterfaceActionsWorkspaceActionsClass*) {}

static void corvane_interface_actions_workspace_actions_init(CorvaneInterfaceActionsWorkspaceActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "workspace", _("Workspace"), _("Workspace actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::disable_all_actions(base);
}

CorvaneInterfaceActionsWorkspaceActions* corvane_interface_actions_workspace_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_WORKSPACE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_WORKSPACE_ACTIONS));
}
