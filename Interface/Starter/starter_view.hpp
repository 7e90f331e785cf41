#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW (corvane_interface_starter_starter_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceStarterStarterView, corvane_interface_starter_starter_view,
                     CORVANE_INTERFACE_STARTER, STARTER_VIEW, GtkBox)

// The start page: a carousel whose first page lists the connection profiles.
GtkWidget* corvane_interface_starter_starter_view_new(void);
// Fills the page from the saved connection profiles.
void corvane_interface_starter_starter_view_initialize(CorvaneInterfaceStarterStarterView* self);
// Scrolls the carousel to a page (0 the profiles, 1 the details), animated.
void corvane_interface_starter_starter_view_scroll_to_page(CorvaneInterfaceStarterStarterView* self, guint page);
// The carousel (the template child "carousel"), not owned.
AdwCarousel* corvane_interface_starter_starter_view_get_carousel(CorvaneInterfaceStarterStarterView* self);

G_END_DECLS
