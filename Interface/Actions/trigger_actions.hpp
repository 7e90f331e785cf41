#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_TRIGGER_ACTIONS (corvane_interface_actions_trigger_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsTriggerActions, corvane_interface_actions_trigger_actions, CORVANE_INTERFACE_ACTIONS, TRIGGER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "trigger" action group ("Trigger view").
CorvaneInterfaceActionsTriggerActions* corvane_interface_actions_trigger_actions_new(void);

G_END_DECLS
