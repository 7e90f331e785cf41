#pragma once

#include <gtk/gtk.h>
#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_SQL_VIEW_ACTIONS (corvane_interface_actions_sql_view_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsSqlViewActions, corvane_interface_actions_sql_view_actions, CORVANE_INTERFACE_ACTIONS, SQL_VIEW_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "sqlview" action group ("Query view"): execute (the definition's selection, or all of it,
// into result grids), builder (the SQL builder dialog, writing into the definition), beautify and
// minify (the definition's selection or text through the connection's formatter), save, output.
CorvaneInterfaceActionsSqlViewActions* corvane_interface_actions_sql_view_actions_new(void);
// Saves the view editor `sheet` as "sqlview.save" does.
void corvane_interface_actions_sql_view_actions_data_view_save(CorvaneInterfaceActionsSqlViewActions* self, GtkWidget* sheet);

G_END_DECLS
