/*
 * Declares the action group type for the schema editor and its constructor, with the C linkage
 * that callers in C and C++ share.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SCHEMA_ACTIONS (corvane_interface_actions_schema_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSchemaActions, corvane_interface_actions_schema_actions, CORVANE_INTERFACE_ACTIONS, SCHEMA_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "schema" action group ("Schema view").
CorvaneInterfaceActionsSchemaActions* corvane_interface_actions_schema_actions_new(void);

G_END_DECLS
