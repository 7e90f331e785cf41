#include "Interface/Actions/routine_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsRoutineActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsRoutineActions, corvane_interface_actions_routine_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_routine_actions_class_init(CorvaneInterfaceActionsRoutineActionsClass*) {}

static void corvane_interface_actions_routine_actions_init(CorvaneInterfaceActionsRoutineActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "routine", _("Function view"), _("Function view actions"), nullptr, 0);
}

CorvaneInterfaceActionsRoutineActions* corvane_interface_actions_routine_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_ROUTINE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_ROUTINE_ACTIONS));
}
