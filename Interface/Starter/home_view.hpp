#pragma once

#include <adwaita.h>

#include "Interface/Business/showcase.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_STARTER_TYPE_HOME_VIEW (corvane_interface_starter_home_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceStarterHomeView, corvane_interface_starter_home_view,
                     CORVANE_INTERFACE_STARTER, HOME_VIEW, AdwPreferencesPage)

// The home page of the start page: the supported databases as tiles that open their guide
// ("guide.<name>"), and the broadcast messages of the announcement feed in the user's language.
// Floating.
GtkWidget* corvane_interface_starter_home_view_new(void);
// Fills the messages group from the updater's timeline; called once, after the timeline refresh.
void corvane_interface_starter_home_view_initialize(CorvaneInterfaceStarterHomeView* self);
// Sorts the timeline's broadcasts newest first and adds a row for each one meant for one of the
// user's language names (those for "en" when none is).
void corvane_interface_starter_home_view_update_message_box(CorvaneInterfaceStarterHomeView* self);
// A new message row for `item` (texts shown as plain text).
GtkWidget* corvane_interface_starter_home_view_build_message_widget(CorvaneInterfaceStarterHomeView* self,
                                                                    CorvaneInterfaceBusinessShowcase* item);

G_END_DECLS
