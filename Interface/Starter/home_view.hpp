#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_STARTER_TYPE_HOME_VIEW (corvane_interface_starter_home_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceStarterHomeView, corvane_interface_starter_home_view,
                     CORVANE_INTERFACE_STARTER, HOME_VIEW, AdwBin)

// The home page of the start page (supported databases and announcements); floating.
GtkWidget* corvane_interface_starter_home_view_new(void);
void corvane_interface_starter_home_view_initialize(CorvaneInterfaceStarterHomeView* self);

G_END_DECLS
