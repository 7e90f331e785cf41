#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_TEXT_INSPECTOR (corvane_interface_model_text_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelTextInspector, corvane_interface_model_text_inspector, CORVANE_INTERFACE_MODEL, TEXT_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/text.ui").
struct _CorvaneInterfaceModelTextInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelTextInspector* corvane_interface_model_text_inspector_new(void);
CorvaneInterfaceModelTextInspector* corvane_interface_model_text_inspector_construct(GType object_type);
void corvane_interface_model_text_inspector_node_text_change_handler(CorvaneInterfaceModelTextInspector* self, GtkEditable* editable);

G_END_DECLS
