/*
 * Declares the final GObject type of the application-wide action group and its constructor,
 * deriving from the shared base so that it can be handled like other groups.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_APPLICATION_ACTIONS (corvane_interface_actions_application_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsApplicationActions, corvane_interface_actions_application_actions,
                     CORVANE_INTERFACE_ACTIONS, APPLICATION_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "app" group: "notification" (announcement id) and "exit".
CorvaneInterfaceActionsApplicationActions* corvane_interface_actions_application_actions_new(void);

G_END_DECLS
