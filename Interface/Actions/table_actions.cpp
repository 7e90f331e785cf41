#include "Interface/Actions/table_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsTableActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsTableActions, corvane_interface_actions_table_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_table_actions_class_init(CorvaneInterfaceActionsTableActionsClass*) {}

static void corvane_interface_actions_table_actions_init(CorvaneInterfaceActionsTableActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "table", _("Table designer"), _("Table designer actions"), nullptr, 0);
}

CorvaneInterfaceActionsTableActions* corvane_interface_actions_table_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_TABLE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_TABLE_ACTIONS));
}
