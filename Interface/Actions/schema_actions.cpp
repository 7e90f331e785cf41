#include "Interface/Actions/schema_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsSchemaActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSchemaActions, corvane_interface_actions_schema_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_schema_actions_class_init(CorvaneInterfaceActionsSchemaActionsClass*) {}

static void corvane_interface_actions_schema_actions_init(CorvaneInterfaceActionsSchemaActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "schema", _("Schema view"), _("Schema view actions"), nullptr, 0);
}

CorvaneInterfaceActionsSchemaActions* corvane_interface_actions_schema_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SCHEMA_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SCHEMA_ACTIONS));
}
