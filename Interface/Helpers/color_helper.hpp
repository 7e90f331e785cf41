#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_COLOR_HELPER (corvane_interface_helpers_color_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersColorHelper, corvane_interface_helpers_color_helper,
                     CORVANE_INTERFACE_HELPERS, COLOR_HELPER, GObject)

// Colour text, the stored form of a colour: "#rrggbb" or "#rrggbbaa", where the alpha digits are
// the alpha as a percentage written in hexadecimal (opaque is "64"). Channels and alpha are
// clamped to their ranges both ways.

// A new string "#rrggbb" (or "#rrggbbaa" with `with_alpha`); channels × 255 and alpha × 100, truncated.
gchar* corvane_interface_helpers_color_helper_color_text_from_rgba(const GdkRGBA* rgba, gboolean with_alpha);
// Reads colour text (either case, white space around allowed); a colour it cannot read is black.
// Without alpha digits the alpha is 1.0.
void corvane_interface_helpers_color_helper_rgba_from_color_text(const gchar* color_text, GdkRGBA* result);
// A new string "#rrggbb", channels clamped.
gchar* corvane_interface_helpers_color_helper_rgba_to_rgb(const GdkRGBA* rgba);
double corvane_interface_helpers_color_helper_rgba_to_double(guint8 rgba);
// The channel × 255 rounded to the nearest byte (0 to 255).
guint8 corvane_interface_helpers_color_helper_double_to_rgba(double rgba);
// Shows the colour chooser starting at `color_origin`; a chosen colour is written, as upper-case
// colour text, into the string property `property` of `target`. Cancelling changes nothing.
void corvane_interface_helpers_color_helper_choose_rgba_color(GObject* target, const gchar* property,
                                                             const gchar* color_origin, gboolean use_alpha);

G_END_DECLS
