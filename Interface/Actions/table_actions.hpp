/*
 * Declares the action group type for the table designer and its constructor; the command handlers
 * are private to the implementation and are reached through their action names.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_TABLE_ACTIONS (corvane_interface_actions_table_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsTableActions, corvane_interface_actions_table_actions, CORVANE_INTERFACE_ACTIONS, TABLE_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "table" action group ("Table designer").
CorvaneInterfaceActionsTableActions* corvane_interface_actions_table_actions_new(void);

G_END_DECLS
