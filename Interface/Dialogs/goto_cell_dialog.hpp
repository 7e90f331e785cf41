#pragma once

#include <gtk/gtk.h>
#include "Interface/DataGrid/istorable.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_GOTO_CELL_DIALOG (corvane_interface_dialogs_goto_cell_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsGotoCellDialog, corvane_interface_dialogs_goto_cell_dialog,
                     CORVANE_INTERFACE_DIALOGS, GOTO_CELL_DIALOG, GtkWindow)

// Asks for "Row[:Column]" of a data grid, showing the grid's size as the entry's placeholder. Ok
// closes the window once the entry holds more than blanks; when the grid is a DataGridView it first
// goes to that cell (counted from 1, as shown; without a column the current one stays). Cancel closes
// the window. The grid is not owned.
CorvaneInterfaceDialogsGotoCellDialog* corvane_interface_dialogs_goto_cell_dialog_new(
    CorvaneInterfaceDataGridIStorable* table, const gchar* title);

G_END_DECLS
