#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_STARTER_ACTIONS (corvane_interface_actions_starter_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsStarterActions, corvane_interface_actions_starter_actions, CORVANE_INTERFACE_ACTIONS, STARTER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "starter" action group ("Start view"): new (target: a provider, "group" or "organization"),
// open, edit, clone, delete and rename, acting on the row selected on the current start page.
CorvaneInterfaceActionsStarterActions* corvane_interface_actions_starter_actions_new(void);

void corvane_interface_actions_starter_actions_action_connection_new(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_starter_actions_action_connection_open(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_starter_actions_action_connection_edit(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_starter_actions_action_connection_clone(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_starter_actions_action_connection_delete(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_starter_actions_action_connection_rename(GSimpleAction* action, GVariant* parameter, gpointer self);

G_END_DECLS
