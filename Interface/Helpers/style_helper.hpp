#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_STYLE_HELPER (corvane_interface_helpers_style_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersStyleHelper, corvane_interface_helpers_style_helper,
                     CORVANE_INTERFACE_HELPERS, STYLE_HELPER, GObject)

// Adds `css_content` to every non-null widget of the array, above every other style source.
void corvane_interface_helpers_style_helper_widget_style_apply_css(GtkWidget** widgets, gint widgets_length1,
                                                                  const gchar* css_content);
// The cursor of that CSS name becomes the widget's cursor.
void corvane_interface_helpers_style_helper_update_cursor_with_standard(GtkWidget* widget, const gchar* cursor);
// A cursor from the 16-pixel image of icon `model` (hot spot at the top left); nothing changes
// when the image cache has no such image.
void corvane_interface_helpers_style_helper_update_cursor_with_model(GtkWidget* widget, const gchar* model);
// The width in pixels of `text` in the widget's font, with a margin of two wide characters.
gint corvane_interface_helpers_style_helper_get_text_width(GtkWidget* widget, const gchar* text);

G_END_DECLS
