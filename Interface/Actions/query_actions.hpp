#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_QUERY_ACTIONS (corvane_interface_actions_query_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsQueryActions, corvane_interface_actions_query_actions, CORVANE_INTERFACE_ACTIONS, QUERY_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "query" action group ("Query view"): the commands of the SQL worksheet (output, load, save,
// builder, beautify, minify, transform, explain, analyze) and the run and snippet commands of every
// view that runs SQL (execute, snippet). Each acts on the current worksheet of the current workspace
// and does nothing when that worksheet is not of the kind it needs; "transform" and "explain" keep
// the last parameter as their state.
CorvaneInterfaceActionsQueryActions* corvane_interface_actions_query_actions_new(void);

G_END_DECLS
