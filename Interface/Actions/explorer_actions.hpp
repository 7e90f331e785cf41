#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_EXPLORER_ACTIONS (corvane_interface_actions_explorer_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsExplorerActions, corvane_interface_actions_explorer_actions, CORVANE_INTERFACE_ACTIONS, EXPLORER_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "explorer" action group ("Object explorer"): the commands of the object list that the current
// workspace names as its explorer (ExplorerView).
CorvaneInterfaceActionsExplorerActions* corvane_interface_actions_explorer_actions_new(void);
// Makes open, edit and the new-object commands sensitive exactly when the page they open for objects
// of `kind` (a DBObject code) is part of the program; the object list calls it for each listing.
void corvane_interface_actions_explorer_actions_update_commands(gint kind);

G_END_DECLS
