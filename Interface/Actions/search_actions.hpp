#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SEARCH_ACTIONS (corvane_interface_actions_search_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSearchActions, corvane_interface_actions_search_actions, CORVANE_INTERFACE_ACTIONS, SEARCH_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "search" action group ("Search view").
CorvaneInterfaceActionsSearchActions* corvane_interface_actions_search_actions_new(void);

G_END_DECLS
