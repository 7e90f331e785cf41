#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_STARTER_ACTIONS (corvane_interface_actions_starter_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsStarterActions, corvane_interface_actions_starter_actions, CORVANE_INTERFACE_ACTIONS, STARTER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "starter" action group ("Start view").
CorvaneInterfaceActionsStarterActions* corvane_interface_actions_starter_actions_new(void);

G_END_DECLS
