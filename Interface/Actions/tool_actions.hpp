#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_TOOL_ACTIONS (corvane_interface_actions_tool_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsToolActions, corvane_interface_actions_tool_actions, CORVANE_INTERFACE_ACTIONS, TOOL_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "tools" action group ("Tools view").
CorvaneInterfaceActionsToolActions* corvane_interface_actions_tool_actions_new(void);

G_END_DECLS
