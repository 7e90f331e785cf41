#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW (corvane_interface_starter_starter_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceStarterStarterView, corvane_interface_starter_starter_view,
                     CORVANE_INTERFACE_STARTER, STARTER_VIEW, GtkBox)

// The start page: the saved connection profiles as a tree of organizations, groups and profiles,
// once as an icon grid (carousel page 0) and once as a table (page 1). Its menus, keys and double
// click activate the actions of the group "starter", which read `selection`.
GtkWidget* corvane_interface_starter_starter_view_new(void);
// Follows the profile tree's "changed" signal for the page's life, then loads the model.
void corvane_interface_starter_starter_view_initialize(CorvaneInterfaceStarterStarterView* self);
// Rebuilds the rows: the placeholder "New connection", then the organizations, the top-level groups
// and the top-level profiles, all collapsed, nothing selected. While the profile file could not be
// read, a note above the rows says so, why, and that the file is kept.
void corvane_interface_starter_starter_view_load_connections(CorvaneInterfaceStarterStarterView* self);
// Shows a note above the rows (a warning with a heading and its text) until the user dismisses it.
void corvane_interface_starter_starter_view_add_notice(CorvaneInterfaceStarterStarterView* self, const gchar* heading,
                                                       const gchar* text);
// Selects the first shown row whose profile has the uuid (ASCII case ignored); no match changes nothing.
void corvane_interface_starter_starter_view_select_connection(CorvaneInterfaceStarterStarterView* self,
                                                             const gchar* uuid);
// Scrolls the carousel to a page, animated; a number without a page changes nothing.
void corvane_interface_starter_starter_view_scroll_to_page(CorvaneInterfaceStarterStarterView* self, guint page);
// The carousel (not owned); the shell adds its home page to it.
AdwCarousel* corvane_interface_starter_starter_view_get_carousel(CorvaneInterfaceStarterStarterView* self);
// The selection shared by both views (not owned); its items are GtkTreeListRow over an
// Organization, a ServerGroup or a Server.
GtkSingleSelection* corvane_interface_starter_starter_view_get_selection(CorvaneInterfaceStarterStarterView* self);
// The item of the selected row (not owned), or NULL.
GObject* corvane_interface_starter_starter_view_get_selected_item(CorvaneInterfaceStarterStarterView* self);
// The selected row (not owned), or NULL.
GtkTreeListRow* corvane_interface_starter_starter_view_get_selected_row(CorvaneInterfaceStarterStarterView* self);
// What a secondary click at (x, y) of one of the two views (`view`) does: the row under the pointer
// becomes the selected row (none off the rows) and the menu of that row pops up there.
void corvane_interface_starter_starter_view_context_menu(CorvaneInterfaceStarterStarterView* self, GtkWidget* view, double x,
                                                         double y);

G_END_DECLS
