#pragma once

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_IMAGE (corvane_interface_model_image_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelImage, corvane_interface_model_image, CORVANE_INTERFACE_MODEL, IMAGE,
                         CorvaneInterfaceModelNode)

struct _CorvaneInterfaceModelImageClass {
    CorvaneInterfaceModelNodeClass parent_class;
    gpointer padding[4];
};

// A picture (kind 5) from a file or the clipboard, scaled to the node.
CorvaneInterfaceModelImage* corvane_interface_model_image_new(void);
CorvaneInterfaceModelImage* corvane_interface_model_image_construct(GType object_type);
// An image whose file name is set but not yet loaded.
CorvaneInterfaceModelImage* corvane_interface_model_image_new_with_file(const gchar* path);
const gchar* corvane_interface_model_image_get_filename(CorvaneInterfaceModelImage* self);
// Stores the name and loads the picture from it (a failure is logged and the picture kept);
// always notifies "filename".
void corvane_interface_model_image_set_filename(CorvaneInterfaceModelImage* self, const gchar* value);
GdkPixbuf* corvane_interface_model_image_get_pixbuf(CorvaneInterfaceModelImage* self);
void corvane_interface_model_image_set_pixbuf(CorvaneInterfaceModelImage* self, GdkPixbuf* value);
// Loads the picture from `path` when the image has a file name; on error the picture is kept.
gboolean corvane_interface_model_image_load_image(CorvaneInterfaceModelImage* self, const gchar* path, GError** error);
// Writes the picture in the gdk-pixbuf format `file_type` ("png", ...); nothing without a picture.
gboolean corvane_interface_model_image_save_image(CorvaneInterfaceModelImage* self, const gchar* path,
                                                  const gchar* file_type, GError** error);
// Sizes the node to the picture's pixels; nothing without a picture.
void corvane_interface_model_image_reset(CorvaneInterfaceModelImage* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::model {
// Why the picture a document held could not be read into the image when it was last read (gdk-
// pixbuf's reason), NULL when it was read or there was none.
const char* image_picture_failure(CorvaneInterfaceModelImage* self);
}  // namespace corvane::model
#endif
