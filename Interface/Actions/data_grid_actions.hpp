#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_DATA_GRID_ACTIONS (corvane_interface_actions_data_grid_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsDataGridActions, corvane_interface_actions_data_grid_actions, CORVANE_INTERFACE_ACTIONS, DATA_GRID_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "datagrid" action group ("Datagrid widget").
CorvaneInterfaceActionsDataGridActions* corvane_interface_actions_data_grid_actions_new(void);

G_END_DECLS
