#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_WORKBENCH_ACTIONS (corvane_interface_actions_workbench_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsWorkbenchActions, corvane_interface_actions_workbench_actions,
                     CORVANE_INTERFACE_ACTIONS, WORKBENCH_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "workbench" group: tabs, about window, version update and preferences.
CorvaneInterfaceActionsWorkbenchActions* corvane_interface_actions_workbench_actions_new(void);

// The system information text of the about window.
gchar* corvane_interface_actions_workbench_actions_system_information(void);

G_END_DECLS
