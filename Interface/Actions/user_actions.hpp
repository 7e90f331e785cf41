/*
 * Declares a final GObject type on top of the shared action base, and its constructor, both with C
 * linkage for callers.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_USER_ACTIONS (corvane_interface_actions_user_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsUserActions, corvane_interface_actions_user_actions, CORVANE_INTERFACE_ACTIONS, USER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "user" action group ("User view").
CorvaneInterfaceActionsUserActions* corvane_interface_actions_user_actions_new(void);

G_END_DECLS
