#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SNIPPET_ACTIONS (corvane_interface_actions_snippet_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSnippetActions, corvane_interface_actions_snippet_actions, CORVANE_INTERFACE_ACTIONS, SNIPPET_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "snippet" action group ("Snippet pane").
CorvaneInterfaceActionsSnippetActions* corvane_interface_actions_snippet_actions_new(void);

G_END_DECLS
