#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_EXPLORER_ACTIONS (corvane_interface_actions_explorer_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsExplorerActions, corvane_interface_actions_explorer_actions, CORVANE_INTERFACE_ACTIONS, EXPLORER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "explorer" action group ("Object explorer").
CorvaneInterfaceActionsExplorerActions* corvane_interface_actions_explorer_actions_new(void);

G_END_DECLS
