#include "Interface/Actions/database_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsDatabaseActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsDatabaseActions, corvane_interface_actions_database_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_database_actions_class_init(CorvaneInterfaceActionsDatabaseActionsClass*) {}

static void corvane_interface_actions_database_actions_init(CorvaneInterfaceActionsDatabaseActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "database", _("Database view"), _("Database view actions"), nullptr, 0);
}

CorvaneInterfaceActionsDatabaseActions* corvane_interface_actions_database_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_DATABASE_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_DATABASE_ACTIONS));
}
