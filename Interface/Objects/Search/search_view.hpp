#pragma once

#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW (corvane_interface_objects_search_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsSearchView, corvane_interface_objects_search_view, CORVANE_INTERFACE_OBJECTS,
                     SEARCH_VIEW, CorvaneInterfaceObjectsWorksheet)

// Finds database objects by the beginning of their name in the connection's completion metadata
// (its DataHost), without asking the server: a keyword, a category ("All" by default) and the
// search button give at most 21 prefix matches, of which those of the category are listed. A search
// that finds nothing leaves the earlier hits. The "search" actions open the selected hit.
// Property "keyword" (read-write): the keyword entry's text.
struct _CorvaneInterfaceObjectsSearchView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    // Template children (owned by the widget tree).
    GtkEditable* entry_row_keyword;
    GtkComboBoxText* combo_category;
    GtkColumnView* view_detail;
    GtkPopoverMenu* pop_menu_detail;
    // The hits, in the list's order (MemberDetail items); the actions read the selected one.
    GtkSingleSelection* selection;
    GtkSortListModel* model_sortable;
    GListStore* model_search;
};

CorvaneInterfaceObjectsSearchView* corvane_interface_objects_search_view_new(void);

// The keyword entry's text (borrowed).
const gchar* corvane_interface_objects_search_view_get_keyword(CorvaneInterfaceObjectsSearchView* self);
void corvane_interface_objects_search_view_set_keyword(CorvaneInterfaceObjectsSearchView* self, const gchar* value);
// Runs a search with the keyword and category shown (what the search button does).
void corvane_interface_objects_search_view_search(CorvaneInterfaceObjectsSearchView* self);
// The selected hit (borrowed; a MemberDetail), or NULL.
GObject* corvane_interface_objects_search_view_get_selected(CorvaneInterfaceObjectsSearchView* self);
// Opens the hit menu at (x, y) of the list, as a secondary click there does: a hit under the point
// becomes the selection first.
void corvane_interface_objects_search_view_context_menu(CorvaneInterfaceObjectsSearchView* self, double x, double y);

G_END_DECLS
