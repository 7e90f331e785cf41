#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_REPOSITORY_ACTIONS (corvane_interface_actions_repository_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsRepositoryActions, corvane_interface_actions_repository_actions, CORVANE_INTERFACE_ACTIONS, REPOSITORY_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "repository" action group ("Object tree").
CorvaneInterfaceActionsRepositoryActions* corvane_interface_actions_repository_actions_new(void);

G_END_DECLS
