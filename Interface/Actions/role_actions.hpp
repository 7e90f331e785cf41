/*
 * Declares the action group type for the role editor and its constructor, with the C linkage that
 * callers in C and C++ share.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_ROLE_ACTIONS (corvane_interface_actions_role_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsRoleActions, corvane_interface_actions_role_actions, CORVANE_INTERFACE_ACTIONS, ROLE_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "role" action group ("Role view").
CorvaneInterfaceActionsRoleActions* corvane_interface_actions_role_actions_new(void);

G_END_DECLS
