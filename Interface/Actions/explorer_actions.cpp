#include "Interface/Actions/explorer_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsExplorerActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsExplorerActions, corvane_interface_actions_explorer_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_explorer_actions_class_init(CorvaneInterfaceActionsExplorerActionsClass*) {}

static void corvane_interface_actions_explorer_actions_init(CorvaneInterfaceActionsExplorerActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "explorer", _("Object explorer"), _("Object explorer actions"), nullptr, 0);
}

CorvaneInterfaceActionsExplorerActions* corvane_interface_actions_explorer_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_EXPLORER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_EXPLORER_ACTIONS));
}
