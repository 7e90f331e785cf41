#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_HOME_VIEW_ACTIONS (corvane_interface_actions_home_view_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsHomeViewActions, corvane_interface_actions_home_view_actions, CORVANE_INTERFACE_ACTIONS, HOME_VIEW_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "guide" action group ("User guide view").
CorvaneInterfaceActionsHomeViewActions* corvane_interface_actions_home_view_actions_new(void);

G_END_DECLS
