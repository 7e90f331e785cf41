#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_SORT_MODEL (corvane_interface_data_grid_sort_model_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridSortModel, corvane_interface_data_grid_sort_model,
                     CORVANE_INTERFACE_DATA_GRID, SORT_MODEL, GObject)

// The grid's sort model: lists the items of "model" in the order of "sorter" (usually a column
// view's sorter, whose columns were made by IGridable.make_grid), leaving the model's own order alone.
// Equal items keep the model's order.
//
// Over a TableModel the keys are read from the cells' stored text, so sorting a result filled in bulk
// makes no RowModel for rows that are not shown; a large model is sorted on a worker thread while the
// old order stays on show ("pending" is true meanwhile) and then replaced at once. A later change of
// the model or of the sorter starts over. Rows added to or removed from a sorted model are put in or
// taken out of the sorted order one by one. Any other sorter is honoured through gtk_sorter_compare.
CorvaneInterfaceDataGridSortModel* corvane_interface_data_grid_sort_model_new(GListModel* model, GtkSorter* sorter);

GListModel* corvane_interface_data_grid_sort_model_get_model(CorvaneInterfaceDataGridSortModel* self);
void corvane_interface_data_grid_sort_model_set_model(CorvaneInterfaceDataGridSortModel* self, GListModel* model);
GtkSorter* corvane_interface_data_grid_sort_model_get_sorter(CorvaneInterfaceDataGridSortModel* self);
void corvane_interface_data_grid_sort_model_set_sorter(CorvaneInterfaceDataGridSortModel* self, GtkSorter* sorter);
// True while a new order is being worked out or a new list is being shown step by step.
gboolean corvane_interface_data_grid_sort_model_get_pending(CorvaneInterfaceDataGridSortModel* self);
// Shows at once every row of a new list that is still being shown step by step.
void corvane_interface_data_grid_sort_model_show_all(CorvaneInterfaceDataGridSortModel* self);
// The position in "model" of the item shown at `position` (G_MAXUINT outside).
guint corvane_interface_data_grid_sort_model_get_source_position(CorvaneInterfaceDataGridSortModel* self,
                                                                 guint position);

G_END_DECLS
