#include "Interface/Actions/sql_view_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsSqlViewActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSqlViewActions, corvane_interface_actions_sql_view_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_actions_sql_view_actions_class_init(CorvaneInterfaceActionsSqlViewActionsClass*) {}

static void corvane_interface_actions_sql_view_actions_init(CorvaneInterfaceActionsSqlViewActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "sqlview", _("Query view"), _("Query view actions"), nullptr, 0);
}

CorvaneInterfaceActionsSqlViewActions* corvane_interface_actions_sql_view_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SQL_VIEW_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SQL_VIEW_ACTIONS));
}
