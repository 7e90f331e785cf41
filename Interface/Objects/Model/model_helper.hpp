#pragma once

#include <gtk/gtk.h>
#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_MODEL_HELPER (corvane_interface_model_model_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelModelHelper, corvane_interface_model_model_helper, CORVANE_INTERFACE_MODEL,
                     MODEL_HELPER, GObject)

// The designer's shared drawing and label helpers; all static.

// Source colour of `ctx` = the colour with its alpha multiplied by *factor, or its own alpha when
// `factor` is NULL.
void corvane_interface_model_model_helper_set_color(cairo_t* ctx, const GdkRGBA* color, const gdouble* factor);
// Pixel height of the layout's first line (logical extents), or the layout's height when it has no line.
gdouble corvane_interface_model_model_helper_get_line_height(PangoLayout* layout);
// Translated labels of an arrow kind and of a notation row; "" outside their tables. New strings.
gchar* corvane_interface_model_model_helper_enum_line_edge_style(AdwEnumListItem* item);
gchar* corvane_interface_model_model_helper_enum_notation_type(AdwEnumListItem* item);

G_END_DECLS
