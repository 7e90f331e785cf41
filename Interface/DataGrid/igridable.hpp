#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE (corvane_interface_data_grid_igridable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceDataGridIGridable, corvane_interface_data_grid_igridable,
                    CORVANE_INTERFACE_DATA_GRID, IGRIDABLE, GObject)

// A widget that shows a TableModel in a GtkColumnView (read-only property "grid"). `make_grid` builds
// one column per model column. By default each cell is a GridCell (grid_cell.hpp) carrying the object
// data "COLUMN.INDEX" (column position), "COLUMN.TYPE" (the column's DataType) and "COLUMN.ROW" (the
// RowModel shown, a reference); when the user edits it, it becomes a GtkEditableLabel with the same
// data, whose "notify::editing" and "changed" reach `editable_editing_handler` and
// `editable_changed_handler`. The interface's own signal connections always go through the
// dispatchers below, so an implementer's override is what runs.
struct _CorvaneInterfaceDataGridIGridableInterface {
    GTypeInterface parent_iface;
    // Default: builds the cell (a GridCell).
    void (*column_setup_handler)(CorvaneInterfaceDataGridIGridable* self, GtkSignalListItemFactory* factory,
                                 GtkListItem* listitem);
    // Default: fills the cell from the row: its text, "COLUMN.ROW" and its kind class.
    void (*column_bind_handler)(CorvaneInterfaceDataGridIGridable* self, GtkSignalListItemFactory* factory,
                                GtkListItem* listitem);
    // Default: nothing. `sender` is the editable label of the cell being edited.
    void (*editable_changed_handler)(CorvaneInterfaceDataGridIGridable* self, GtkEditable* sender);
    // Default: nothing. `object` is the editable label whose "editing" changed.
    void (*editable_editing_handler)(CorvaneInterfaceDataGridIGridable* self, GObject* object, GParamSpec* pspec);
    // Default: adds "datagrid-current" to the cell under the pointer.
    void (*editable_enter_handler)(CorvaneInterfaceDataGridIGridable* self, GtkEventControllerMotion* motion,
                                   gdouble x, gdouble y);
    // Default: none.
    GtkColumnView* (*get_grid)(CorvaneInterfaceDataGridIGridable* self);
};

// The kind groups by which columns are sized, sorted and coloured.
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_BOOLEANS[3];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_INTERGERS[9];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_NUMERICS[4];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_DATETIMES[5];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_STRINGS[5];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_ENUMERABLES[3];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_SPATIALS[2];
extern const CorvaneProvidersContractsDataType CORVANE_INTERFACE_DATA_GRID_IGRIDABLE_BINARIES[2];

// Replaces every column of the grid by one column per column of `model`. `widths` (may be NULL) holds
// a width hint in pixels per column position; -1 or a missing entry lets the column expand.
void corvane_interface_data_grid_igridable_make_grid(CorvaneInterfaceDataGridIGridable* self,
                                                     CorvaneProvidersContractsTableModel* model, const gint* widths,
                                                     gint widths_length);

// Slot dispatchers.
void corvane_interface_data_grid_igridable_column_setup_handler(CorvaneInterfaceDataGridIGridable* self,
                                                                GtkSignalListItemFactory* factory,
                                                                GtkListItem* listitem);
void corvane_interface_data_grid_igridable_column_bind_handler(CorvaneInterfaceDataGridIGridable* self,
                                                               GtkSignalListItemFactory* factory,
                                                               GtkListItem* listitem);
void corvane_interface_data_grid_igridable_editable_changed_handler(CorvaneInterfaceDataGridIGridable* self,
                                                                    GtkEditable* sender);
void corvane_interface_data_grid_igridable_editable_editing_handler(CorvaneInterfaceDataGridIGridable* self,
                                                                    GObject* object, GParamSpec* pspec);
void corvane_interface_data_grid_igridable_editable_enter_handler(CorvaneInterfaceDataGridIGridable* self,
                                                                  GtkEventControllerMotion* motion, gdouble x,
                                                                  gdouble y);
// The grid's column view (not a new reference).
GtkColumnView* corvane_interface_data_grid_igridable_get_grid(CorvaneInterfaceDataGridIGridable* self);

G_END_DECLS

#ifdef __cplusplus
typedef struct _CorvaneInterfaceDataGridGridCell CorvaneInterfaceDataGridGridCell;
namespace corvane::quillet::grid {
// Shows the value of (row, column) in a grid cell as binding it does: the stored value's text, "(Null)",
// a binary summary, or the "(Default)" placeholder of a new row's cell the server fills.
void show_cell(CorvaneInterfaceDataGridGridCell* cell, CorvaneProvidersContractsRowModel* row, gint column);
}  // namespace corvane::quillet::grid
#endif
