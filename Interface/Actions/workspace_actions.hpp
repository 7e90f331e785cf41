/*
 * Declares a final GObject type that can be used wherever its actions base is expected but cannot
 * be subclassed from other code.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

// C linkage keeps these function names unmangled, so C and C++ callers link to the same symbols.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_WORKSPACE_ACTIONS (corvane_interface_actions_workspace_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsWorkspaceActions, corvane_interface_actions_workspace_actions, CORVANE_INTERFACE_ACTIONS, WORKSPACE_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "workspace" action group ("Workspace").
CorvaneInterfaceActionsWorkspaceActions* corvane_interface_actions_workspace_actions_new(void);

G_END_DECLS
