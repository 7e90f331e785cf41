/*
 * Declares the final GObject type of the "database" action group, derived from the shared actions
 * base, together with its constructor, for C and C++ callers.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_DATABASE_ACTIONS (corvane_interface_actions_database_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsDatabaseActions, corvane_interface_actions_database_actions, CORVANE_INTERFACE_ACTIONS, DATABASE_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "database" action group ("Database view").
CorvaneInterfaceActionsDatabaseActions* corvane_interface_actions_database_actions_new(void);

G_END_DECLS
