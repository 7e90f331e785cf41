#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SEARCH_ACTIONS (corvane_interface_actions_search_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSearchActions, corvane_interface_actions_search_actions, CORVANE_INTERFACE_ACTIONS, SEARCH_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "search" action group ("Search view"): "open", "edit", "query" and "source" of the hit selected
// in the object search page in front.
CorvaneInterfaceActionsSearchActions* corvane_interface_actions_search_actions_new(void);
// Makes the commands sensitive exactly when they do something for a hit of `category` (a member
// category bit; negative: no hit selected); the search page calls it when its selection changes.
void corvane_interface_actions_search_actions_update_commands(gint category);

G_END_DECLS
