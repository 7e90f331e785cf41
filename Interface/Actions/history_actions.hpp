#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_HISTORY_ACTIONS (corvane_interface_actions_history_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsHistoryActions, corvane_interface_actions_history_actions, CORVANE_INTERFACE_ACTIONS, HISTORY_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "history" action group ("History"): the stateful "level-filter" (an integer, the level
// 0..2 of the history page in front).
CorvaneInterfaceActionsHistoryActions* corvane_interface_actions_history_actions_new(void);

G_END_DECLS
