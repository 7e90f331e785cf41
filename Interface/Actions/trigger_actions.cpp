#include "Interface/Actions/trigger_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsTriggerActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsTriggerActions, corvane_interface_actions_trigger_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_trigger_actions_class_init(CorvaneInterfaceActionsTriggerActionsClass*) {}

static void corvane_interface_actions_trigger_actions_init(CorvaneInterfaceActionsTriggerActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "trigger", _("Trigger view"), _("Trigger view actions"), nullptr, 0);
}

CorvaneInterfaceActionsTriggerActions* corvane_interface_actions_trigger_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TRIGGER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TRIGGER_ACTIONS));
}
