#pragma once

#include <adwaita.h>
#include <gee.h>
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_IFORMABLE (corvane_interface_data_grid_iformable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceDataGridIFormable, corvane_interface_data_grid_iformable,
                    CORVANE_INTERFACE_DATA_GRID, IFORMABLE, GObject)

// The record form of a grid: one preferences row per column of the model, each with an editor that
// fits the column's kind, and every edit written back into the active row through the grid's
// editing contract. Read-only properties "form-ready" (bool), "form" (the AdwPreferencesGroup the
// rows go into) and "elements" (GeeArrayList of AdwPreferencesRow, in column order). Rows carry
// the data "COLUMN.INDEX" (column position); editors "COLUMN.INDEX" and "COLUMN.TYPE" (DataType).
struct _CorvaneInterfaceDataGridIFormableInterface {
    GTypeInterface parent_iface;
    void (*update_ready)(CorvaneInterfaceDataGridIFormable* self, gboolean value);
    gboolean (*get_form_ready)(CorvaneInterfaceDataGridIFormable* self);
    AdwPreferencesGroup* (*get_form)(CorvaneInterfaceDataGridIFormable* self);
    GeeArrayList* (*get_elements)(CorvaneInterfaceDataGridIFormable* self);
};

// Builds one row and editor per column of `data_model`, then sets the form ready.
void corvane_interface_data_grid_iformable_make_form(CorvaneInterfaceDataGridIFormable* self,
                                                     CorvaneProvidersContractsTableModel* data_model);
// Shows the values of `row_model` in the editors; this is not an edit.
void corvane_interface_data_grid_iformable_load_form(CorvaneInterfaceDataGridIFormable* self,
                                                     CorvaneProvidersContractsRowModel* row_model);
// Shows again what `row_model` (may be NULL: no row, empty fields) holds now, after a save or a reload
// stored it anew. Unlike loading, an edit in progress is not taken in: a field holding typing the
// user has not finished keeps it, every other field shows the stored value.
void corvane_interface_data_grid_iformable_refresh_form(CorvaneInterfaceDataGridIFormable* self,
                                                        CorvaneProvidersContractsRowModel* row_model);
// Removes every row from the form, empties the elements and clears form ready.
void corvane_interface_data_grid_iformable_reset_form(CorvaneInterfaceDataGridIFormable* self);

void corvane_interface_data_grid_iformable_update_ready(CorvaneInterfaceDataGridIFormable* self, gboolean value);
gboolean corvane_interface_data_grid_iformable_get_form_ready(CorvaneInterfaceDataGridIFormable* self);
// Not new references.
AdwPreferencesGroup* corvane_interface_data_grid_iformable_get_form(CorvaneInterfaceDataGridIFormable* self);
GeeArrayList* corvane_interface_data_grid_iformable_get_elements(CorvaneInterfaceDataGridIFormable* self);

G_END_DECLS
