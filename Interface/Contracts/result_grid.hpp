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
// Whether `widget` is such a page (a data grid).
bool result_grid_is(GtkWidget* widget);

}  // namespace corvane::quillet
