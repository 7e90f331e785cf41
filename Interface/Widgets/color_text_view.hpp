#pragma once

#include <gtk/gtk.h>
#include "Interface/Widgets/toolbar.hpp"

G_BEGIN_DECLS

// The read-only message pane of the worksheets: each append adds one timestamped line in the
// colour of a log level; its toolbar clears the pane and switches word wrap.
#define CORVANE_INTERFACE_WIDGETS_TYPE_COLOR_TEXT_VIEW (corvane_interface_widgets_color_text_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsColorTextView, corvane_interface_widgets_color_text_view,
                     CORVANE_INTERFACE_WIDGETS, COLOR_TEXT_VIEW, GtkBox)

struct _CorvaneInterfaceWidgetsColorTextView {
    GtkBox parent_instance;
    // Template children, for the owners that style or fill them.
    GtkTextView* editor_message;
    CorvaneInterfaceWidgetsToolbar* toolbar;
};

GtkWidget* corvane_interface_widgets_color_text_view_new(void);

// Appends one line "<time with milliseconds>   <message>" in the colour of `level` (0 risky,
// 1 plain, 2 debug) and scrolls to it. The message is printf-formatted and shown as written.
void corvane_interface_widgets_color_text_view_append_colored_text(CorvaneInterfaceWidgetsColorTextView* self,
                                                                   gint level, const gchar* format, ...)
    G_GNUC_PRINTF(3, 4);

G_END_DECLS
