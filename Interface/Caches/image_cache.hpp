#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_TYPE_IMAGE_CACHE (corvane_interface_image_cache_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceImageCache, corvane_interface_image_cache, CORVANE_INTERFACE, IMAGE_CACHE,
                     GObject)

// The process-wide store of decoded images, keyed by the name asked for; nothing is evicted.
// Main thread only.
CorvaneInterfaceImageCache* corvane_interface_image_cache_get_singleton(void);
// Themed icon (or the bundled "/icons/assets/icons/<size>x<size>/<name>.svg"); the first size asked
// for a name is the one every later call gets. A new reference or NULL.
GdkPixbuf* corvane_interface_image_cache_get_icon_pixbuf(CorvaneInterfaceImageCache* self, const gchar* icon_name,
                                                         gint size);
GtkWidget* corvane_interface_image_cache_get_icon_image(CorvaneInterfaceImageCache* self, const gchar* icon_name,
                                                        gint size);
// An image of the application's resources; failures are retried on the next call.
GdkPixbuf* corvane_interface_image_cache_get_resource_pixbuf(CorvaneInterfaceImageCache* self, const gchar* res_name);
GtkWidget* corvane_interface_image_cache_get_resource_image(CorvaneInterfaceImageCache* self, const gchar* res_name);
// An image file; a file that failed to load keeps yielding NULL for the rest of the run.
GdkPixbuf* corvane_interface_image_cache_get_file_pixbuf(CorvaneInterfaceImageCache* self, const gchar* file_path);
GtkWidget* corvane_interface_image_cache_get_file_image(CorvaneInterfaceImageCache* self, const gchar* file);

G_END_DECLS
