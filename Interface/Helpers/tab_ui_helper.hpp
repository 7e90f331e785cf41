#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_TAB_UI_HELPER (corvane_interface_helpers_tab_ui_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersTabUIHelper, corvane_interface_helpers_tab_ui_helper,
                     CORVANE_INTERFACE_HELPERS, TAB_UI_HELPER, GObject)

// A horizontal box (spacing 5) with the icon and then a label with the title.
GtkWidget* corvane_interface_helpers_tab_ui_helper_create_tab_widget(const gchar* title, const gchar* icon);
// A box of the given orientation and spacing with the icon and then a label with the title.
GtkWidget* corvane_interface_helpers_tab_ui_helper_create_button_content(const gchar* icon, const gchar* title,
                                                                         GtkOrientation orientation, gint spacing);

G_END_DECLS
