#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/row_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER (corvane_interface_data_grid_cell_viewer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridCellViewer, corvane_interface_data_grid_cell_viewer,
                     CORVANE_INTERFACE_DATA_GRID, CELL_VIEWER, GtkBox)

// The cell viewer pane: one cell of a grid's rows shown larger, by the image viewer ("image", shown
// first) or the text viewer ("text"), with buttons to write the value to a file, fill it from a
// file or set it to NULL. It keeps no row of its own: the viewer shown is bound to a row and a
// column and changes that row's value objects in place. Signal "changed" (RowModel row, int column;
// run last): a viewer changed that cell; the owner records the edit, then the pane shows the cell
// again. Property "active": the name of the viewer shown ("hide" when none is).
CorvaneInterfaceDataGridCellViewer* corvane_interface_data_grid_cell_viewer_new(void);

// The name of the viewer shown, or "hide"; lent by the pane.
const gchar* corvane_interface_data_grid_cell_viewer_get_active(CorvaneInterfaceDataGridCellViewer* self);
// Shows the viewer `name` (building its widgets on first use); "hide" keeps the viewer shown, hiding
// the pane being the owner's business. Notifies "active" either way.
void corvane_interface_data_grid_cell_viewer_set_active(CorvaneInterfaceDataGridCellViewer* self, const gchar* name);
// Read-only: the pane shows cells but changes none (no typing, no import, no NULL, no dropped file);
// Export still writes the value to a file. A new pane is not read-only.
void corvane_interface_data_grid_cell_viewer_set_read_only(CorvaneInterfaceDataGridCellViewer* self, gboolean read_only);
gboolean corvane_interface_data_grid_cell_viewer_get_read_only(CorvaneInterfaceDataGridCellViewer* self);
// Binds the viewer shown to `column` of `row` (not null) and shows that cell.
void corvane_interface_data_grid_cell_viewer_bind(CorvaneInterfaceDataGridCellViewer* self,
                                                  CorvaneProvidersContractsRowModel* row, gint column);

// The row the viewer shown is bound to (lent; NULL: none), and in `column` its column.
CorvaneProvidersContractsRowModel* corvane_interface_data_grid_cell_viewer_get_row(CorvaneInterfaceDataGridCellViewer* self,
                                                                                   gint* column);
// Every viewer lets go of its row (the rows it showed are gone): the pane shows no cell and changes
// none until it is bound again.
void corvane_interface_data_grid_cell_viewer_unbind(CorvaneInterfaceDataGridCellViewer* self);

G_END_DECLS
