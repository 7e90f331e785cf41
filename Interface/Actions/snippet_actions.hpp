#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SNIPPET_ACTIONS (corvane_interface_actions_snippet_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSnippetActions, corvane_interface_actions_snippet_actions, CORVANE_INTERFACE_ACTIONS, SNIPPET_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "snippet" action group ("Snippet pane") behind the workspace's snippet pane:
// "append" writes a new snippet in the snippet dialog, "update" edits the snippet selected in the
// pane, "delete" removes it from the workspace's snippet list after asking.
CorvaneInterfaceActionsSnippetActions* corvane_interface_actions_snippet_actions_new(void);

void corvane_interface_actions_snippet_actions_action_append(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_snippet_actions_action_update(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_snippet_actions_action_delete(GSimpleAction* action, GVariant* parameter, gpointer self);

G_END_DECLS
