/*
 * Declares the final GObject type of the content view's action group and its constructor, deriving
 * from the base class that the action groups share.
 */
#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_CONTENT_ACTIONS (corvane_interface_actions_content_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsContentActions, corvane_interface_actions_content_actions, CORVANE_INTERFACE_ACTIONS, CONTENT_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "content" action group ("Content view").
CorvaneInterfaceActionsContentActions* corvane_interface_actions_content_actions_new(void);

G_END_DECLS
