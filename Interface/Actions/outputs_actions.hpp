#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_OUTPUTS_ACTIONS (corvane_interface_actions_outputs_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsOutputsActions, corvane_interface_actions_outputs_actions, CORVANE_INTERFACE_ACTIONS, OUTPUTS_ACTIONS, CorvaneInterfaceActionsActionsBase)

// A group without actions that keeps the base name, title and description; the registry does not
// make one.
CorvaneInterfaceActionsOutputsActions* corvane_interface_actions_outputs_actions_new(void);

G_END_DECLS
