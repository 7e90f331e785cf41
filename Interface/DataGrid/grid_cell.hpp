#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_GRID_CELL (corvane_interface_data_grid_grid_cell_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridGridCell, corvane_interface_data_grid_grid_cell, CORVANE_INTERFACE_DATA_GRID,
                     GRID_CELL, GtkWidget)

// A cell of the data grid: shows one line of text and becomes a GtkEditableLabel while the user
// edits it (double click, or `start_editing`). A list view keeps about two hundred rows of cells
// alive and makes them anew whenever its rows are replaced, so a cell stays as light as a label
// until it is edited; the editable label is made for the edit and dropped once it ends.
//
// Signal "editor-created" (GtkEditableLabel* editor): the editable label was just made, before its
// editing starts; whoever listens to edits connects to it here (its "notify::editing" and "changed").
GtkWidget* corvane_interface_data_grid_grid_cell_new(void);

// The text shown (never NULL); while an editable label exists, its text.
const gchar* corvane_interface_data_grid_grid_cell_get_text(CorvaneInterfaceDataGridGridCell* self);
// Shows `text`; sets the editable label's text too while one exists.
void corvane_interface_data_grid_grid_cell_set_text(CorvaneInterfaceDataGridGridCell* self, const gchar* text);
// As `set_text`, keeping `text` (freed with g_free) rather than a copy: a cell of megabytes is not
// copied again at each bind.
void corvane_interface_data_grid_grid_cell_take_text(CorvaneInterfaceDataGridGridCell* self, gchar* text);
// Shows `text` as a placeholder for no value (a new row's cell that the server fills, say): the cell
// shows it, but an edit starts from the empty text and, when nothing is typed, the placeholder stays.
// `set_text` ends it.
void corvane_interface_data_grid_grid_cell_set_placeholder(CorvaneInterfaceDataGridGridCell* self, const gchar* text);
// Whether the cell shows a placeholder (and no edit has typed over it).
gboolean corvane_interface_data_grid_grid_cell_get_placeholder(CorvaneInterfaceDataGridGridCell* self);
// The editable label while the cell is edited (or about to be dropped), else NULL.
GtkEditableLabel* corvane_interface_data_grid_grid_cell_get_editor(CorvaneInterfaceDataGridGridCell* self);
// Makes the editable label if needed and starts editing; returns it. A cell that is not editable
// (a read-only grid's) never starts editing and returns NULL.
GtkEditableLabel* corvane_interface_data_grid_grid_cell_start_editing(CorvaneInterfaceDataGridGridCell* self);
// Whether a double click or `start_editing` edits the cell (true for a new cell).
gboolean corvane_interface_data_grid_grid_cell_get_editable(CorvaneInterfaceDataGridGridCell* self);
void corvane_interface_data_grid_grid_cell_set_editable(CorvaneInterfaceDataGridGridCell* self, gboolean editable);
// Takes a reference on the cell and drops it once the main loop is idle, a few cells per turn. A list
// view lets go of the cells of every row it shows in one change (a new order, a new model): disposing
// them there is most of that change's time; held this way, whatever is no longer used is disposed
// after the next frames. A cell being edited is not held (its edit ends as it did).
void corvane_interface_data_grid_grid_cell_release_later(CorvaneInterfaceDataGridGridCell* self);
// The same for the widget the cell is shown in (a list view's cell), when its list lets go of it:
// a list view that drops all its rows in one change disposes every one of those with its event
// controllers in that change.
void corvane_interface_data_grid_grid_cell_release_holder_later(CorvaneInterfaceDataGridGridCell* self);

G_END_DECLS
