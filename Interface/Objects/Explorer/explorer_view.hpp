#pragma once

#include "Interface/Objects/worksheet.hpp"
#include "Providers/Contracts/db_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_VIEW (corvane_interface_objects_explorer_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsExplorerView, corvane_interface_objects_explorer_view, CORVANE_INTERFACE_OBJECTS,
                     EXPLORER_VIEW, CorvaneInterfaceObjectsWorksheet)

// The object list of a workspace, the pinned first page of every frame: the objects of one kind of one
// database and schema, as a detail grid (one column per column of the listing) or as large icons, with
// a search filter, context menus by kind and selection, and a double click that opens the object.
// It implements IExploration (its connection is the worksheet's) and IGridable (the detail grid).
//
// Each successful listing sets the object data "object-icon" (text), "object-type" (the DBObject code,
// an integer in the pointer), "object-schema", "object-database" and "object-extend" (texts), the kind,
// the columns and the rows. Listings run off the main thread; a newer one supersedes one still
// running, whose rows are dropped. Properties (read-only): "dbclient", "kind" (DBObject), "grid" (the
// detail GtkColumnView), "model" (the GtkFilterListModel), "loading" (a listing is running).
struct _CorvaneInterfaceObjectsExplorerView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkWidget* toolbar;
    GtkSearchEntry* search_entry;
    GtkToggleButton* button_search;
    GtkToggleButton* button_iconic;
    GtkToggleButton* button_detail;
    GtkStack* stack;
    GtkColumnView* view_detail;
    GtkGridView* view_iconic;
    GtkPopoverMenu* pop_menu_detail;
    GtkPopoverMenu* pop_menu_iconic;
    // The rows the user sees, filtered and in the detail grid's order; the actions read and change it.
    // Its items are rows of the page's own that hold the values of the listed rows they show.
    GtkMultiSelection* selection;
    GtkSortListModel* sort_model;
    GtkFilterListModel* filter_model;
    GtkCustomFilter* custom_filter;
};

CorvaneInterfaceObjectsExplorerView* corvane_interface_objects_explorer_view_new(void);

// Lists the objects of `kind` (a DBObject code 0..45) of the database and schema; `extra_data` narrows
// roles and users. The title and icon change at once; the rest when the listing arrives. A failed
// listing shows "Failed to load tables: %s" and keeps the rows, kind and object data it had.
// Every text is required.
void corvane_interface_objects_explorer_view_load_objects(CorvaneInterfaceObjectsExplorerView* self, const gchar* database,
                                                          const gchar* schema, gint kind, const gchar* icon, const gchar* extra_data);
// Lists again what the page lists now (its last successful listing); nothing before the first one.
void corvane_interface_objects_explorer_view_reload(CorvaneInterfaceObjectsExplorerView* self);
CorvaneProvidersContractsDBObject corvane_interface_objects_explorer_view_get_kind(CorvaneInterfaceObjectsExplorerView* self);
// The filter model (borrowed).
GtkFilterListModel* corvane_interface_objects_explorer_view_get_model(CorvaneInterfaceObjectsExplorerView* self);
// The rows of the listing on show, unfiltered (a TableModel, borrowed), or NULL before the first.
GListModel* corvane_interface_objects_explorer_view_get_listing(CorvaneInterfaceObjectsExplorerView* self);
// Whether a listing is running.
gboolean corvane_interface_objects_explorer_view_get_loading(CorvaneInterfaceObjectsExplorerView* self);
// The context menu of a key such as "menu_table_selected" (borrowed), or NULL.
GMenuModel* corvane_interface_objects_explorer_view_get_menu(CorvaneInterfaceObjectsExplorerView* self, const gchar* key);
// Opens the context menu at (x, y) of `view` (the detail or the icon view), as a secondary click there
// does: a row under the point that is not selected becomes the selection; the menu is the listed
// kind's for nothing or something selected, and "explorer.rename" is enabled for exactly one row.
void corvane_interface_objects_explorer_view_context_menu(CorvaneInterfaceObjectsExplorerView* self, GtkWidget* view, double x, double y);
// The title of a kind ("Table", ...), translated.
const gchar* corvane_interface_objects_explorer_view_get_title_of(CorvaneInterfaceObjectsExplorerView* self, gint kind);

G_END_DECLS
