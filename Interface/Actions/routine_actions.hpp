#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_ROUTINE_ACTIONS (corvane_interface_actions_routine_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsRoutineActions, corvane_interface_actions_routine_actions, CORVANE_INTERFACE_ACTIONS, ROUTINE_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "routine" action group ("Function view").
CorvaneInterfaceActionsRoutineActions* corvane_interface_actions_routine_actions_new(void);

G_END_DECLS
