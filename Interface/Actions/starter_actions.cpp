#include "Interface/Actions/starter_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsStarterActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsStarterActions, corvane_interface_actions_starter_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_starter_actions_class_init(CorvaneInterfaceActionsStarterActionsClass*) {}

static void corvane_interface_actions_starter_actions_init(CorvaneInterfaceActionsStarterActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "starter", _("Start view"), _("Start view actions"), nullptr, 0);
}

CorvaneInterfaceActionsStarterActions* corvane_interface_actions_starter_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_STARTER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_STARTER_ACTIONS));
}
