#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_INDEX_ACTIONS (corvane_interface_actions_index_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsIndexActions, corvane_interface_actions_index_actions, CORVANE_INTERFACE_ACTIONS, INDEX_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "index" action group ("Index view").
CorvaneInterfaceActionsIndexActions* corvane_interface_actions_index_actions_new(void);

G_END_DECLS
