#pragma once

#include <gio/gio.h>
#include "Providers/Contracts/row_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_ROWS (corvane_interface_objects_explorer_rows_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsExplorerRows, corvane_interface_objects_explorer_rows, CORVANE_INTERFACE_OBJECTS,
                     EXPLORER_ROWS, GObject)

// The rows an object list shows (a GListModel of RowModel): the rows of a listing that hold the search
// text in any of their values (case-sensitive; an empty search holds every row), in the listing's
// order.
//
// Each position has a row of its own, made when first asked for, that holds the values of the listed
// row it shows (the same value objects). A new search gives the positions that stay their new values
// in place and adds or removes positions only at the end: GTK builds new row widgets for every item
// it has not seen at a position, so a view showing these rows keeps its row widgets, and only has to
// show the new values of rows whose revision changed.
CorvaneInterfaceObjectsExplorerRows* corvane_interface_objects_explorer_rows_new(void);

// Takes the rows of a listing (a GListModel of RowModel, or NULL for none) and shows those holding
// `search`. Every position is new (one items-changed over the whole list). The listing is read
// again when it reports a change.
void corvane_interface_objects_explorer_rows_set_source(CorvaneInterfaceObjectsExplorerRows* self, GListModel* source, const gchar* search);
// The listing (borrowed), or NULL.
GListModel* corvane_interface_objects_explorer_rows_get_source(CorvaneInterfaceObjectsExplorerRows* self);

// Shows the rows holding `search`. With `whole`, one items-changed reports every position as
// replaced (by the same row objects, for a sorted view that has to sort them again); without it only
// the positions added or removed at the end are reported. Returns whether any row changed.
gboolean corvane_interface_objects_explorer_rows_set_search(CorvaneInterfaceObjectsExplorerRows* self, const gchar* search, gboolean whole);

// Reads the texts of up to `count` more listed rows ahead of the first search of the listing (which
// otherwise reads them all at once); returns whether rows are left.
gboolean corvane_interface_objects_explorer_rows_prepare(CorvaneInterfaceObjectsExplorerRows* self, guint count);

// The position in the listing of the row shown at `position`, or G_MAXUINT.
guint corvane_interface_objects_explorer_rows_listed_index_at(CorvaneInterfaceObjectsExplorerRows* self, guint position);
// The position in the listing of the row `row` (an item of this list) shows, or G_MAXUINT.
guint corvane_interface_objects_explorer_rows_listed_index_of(CorvaneInterfaceObjectsExplorerRows* self, CorvaneProvidersContractsRowModel* row);

// A number that changes whenever `row` (an item of such a list) takes the values of another listed
// row; 0 for any other object.
guint corvane_interface_objects_explorer_rows_revision_of(GObject* row);

G_END_DECLS
