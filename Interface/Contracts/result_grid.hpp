// The result pages of an executable view: a data grid over one table, read-only, with the toolbar
// style of the minor toolbars (C++ only, internal to libquillet).
#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/table_model.hpp"

namespace corvane::quillet {

// A new result page showing `model` (floating).
GtkWidget* result_grid_new(CorvaneProvidersContractsTableModel* model);
// Shows `model` in a page made by result_grid_new.
void result_grid_load(GtkWidget* page, CorvaneProvidersContractsTableModel* model);
// Whether `widget` is such a page.
bool result_grid_is(GtkWidget* widget);
// The page when it is a data grid (the "datagrid" actions work on it), else NULL.
GtkWidget* result_grid_data_grid(GtkWidget* page);
// The model a page shows (borrowed), or NULL.
CorvaneProvidersContractsTableModel* result_grid_model(GtkWidget* page);

}  // namespace corvane::quillet
