/*
 * Declares the final type of the action group for the worksheet showing in the workbench, together
 * with the function that creates an instance of it.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_QUERY_ACTIONS (corvane_interface_actions_query_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsQueryActions, corvane_interface_actions_query_actions, CORVANE_INTERFACE_ACTIONS, QUERY_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "query" action group ("Query view").
CorvaneInterfaceActionsQueryActions* corvane_interface_actions_query_actions_new(void);

G_END_DECLS
