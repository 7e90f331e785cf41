#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_IMAGE_INSPECTOR (corvane_interface_model_image_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelImageInspector, corvane_interface_model_image_inspector, CORVANE_INTERFACE_MODEL, IMAGE_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/image.ui").
struct _CorvaneInterfaceModelImageInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelImageInspector* corvane_interface_model_image_inspector_new(void);
CorvaneInterfaceModelImageInspector* corvane_interface_model_image_inspector_construct(GType object_type);
void corvane_interface_model_image_inspector_node_image_change_handler(CorvaneInterfaceModelImageInspector* self, GtkEditable* editable);
// Opens the image file chooser; a chosen path lands in the entry.
void corvane_interface_model_image_inspector_image_icon_press_handler(CorvaneInterfaceModelImageInspector* self, GtkEntry* entry);

G_END_DECLS
