#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// The tab header of one page of a GtkStack: an icon and a title that show the page when pressed,
// and a close button that removes the page from the stack and reports it with "tab-closed".
#define CORVANE_INTERFACE_WIDGETS_TYPE_STACK_TITLE_BAR (corvane_interface_widgets_stack_title_bar_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsStackTitleBar, corvane_interface_widgets_stack_title_bar,
                     CORVANE_INTERFACE_WIDGETS, STACK_TITLE_BAR, GtkBox)

CorvaneInterfaceWidgetsStackTitleBar* corvane_interface_widgets_stack_title_bar_new(GtkStack* stack, GtkWidget* view,
                                                                                    const gchar* icon,
                                                                                    const gchar* text);

const gchar* corvane_interface_widgets_stack_title_bar_get_text(CorvaneInterfaceWidgetsStackTitleBar* self);
GtkWidget* corvane_interface_widgets_stack_title_bar_get_view(CorvaneInterfaceWidgetsStackTitleBar* self);
GtkStack* corvane_interface_widgets_stack_title_bar_get_stack(CorvaneInterfaceWidgetsStackTitleBar* self);
const gchar* corvane_interface_widgets_stack_title_bar_get_icon(CorvaneInterfaceWidgetsStackTitleBar* self);
void corvane_interface_widgets_stack_title_bar_set_icon(CorvaneInterfaceWidgetsStackTitleBar* self, const gchar* name);
const gchar* corvane_interface_widgets_stack_title_bar_get_title(CorvaneInterfaceWidgetsStackTitleBar* self);
void corvane_interface_widgets_stack_title_bar_set_title(CorvaneInterfaceWidgetsStackTitleBar* self,
                                                         const gchar* value);

G_END_DECLS
