#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// A paintable showing a still or animated image (anything gdk-pixbuf reads, animated GIFs
// included), loaded from a file, a stream or the resource bundle. Show it in a GtkPicture.
#define CORVANE_INTERFACE_WIDGETS_TYPE_ANIMATION_PAINTABLE (corvane_interface_widgets_animation_paintable_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsAnimationPaintable, corvane_interface_widgets_animation_paintable,
                     CORVANE_INTERFACE_WIDGETS, ANIMATION_PAINTABLE, GObject)

CorvaneInterfaceWidgetsAnimationPaintable* corvane_interface_widgets_animation_paintable_new(void);

// Each replaces the image shown; on failure the gdk-pixbuf error is returned and the image shown
// so far stays (the source property still names the new source).
gboolean corvane_interface_widgets_animation_paintable_load_file(CorvaneInterfaceWidgetsAnimationPaintable* self,
                                                                 const gchar* filepath, GError** error);
gboolean corvane_interface_widgets_animation_paintable_load_stream(CorvaneInterfaceWidgetsAnimationPaintable* self,
                                                                   GInputStream* input_stream, GError** error);
gboolean corvane_interface_widgets_animation_paintable_load_resource(CorvaneInterfaceWidgetsAnimationPaintable* self,
                                                                     const gchar* res_path, GError** error);

const gchar* corvane_interface_widgets_animation_paintable_get_filename(CorvaneInterfaceWidgetsAnimationPaintable* self);
const gchar* corvane_interface_widgets_animation_paintable_get_resource(CorvaneInterfaceWidgetsAnimationPaintable* self);
GInputStream* corvane_interface_widgets_animation_paintable_get_stream(CorvaneInterfaceWidgetsAnimationPaintable* self);

G_END_DECLS
