#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SQL_VIEW_ACTIONS (corvane_interface_actions_sql_view_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSqlViewActions, corvane_interface_actions_sql_view_actions, CORVANE_INTERFACE_ACTIONS, SQL_VIEW_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "sqlview" action group ("Query view").
CorvaneInterfaceActionsSqlViewActions* corvane_interface_actions_sql_view_actions_new(void);

G_END_DECLS
