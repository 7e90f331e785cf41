#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_LAYER_INSPECTOR (corvane_interface_model_layer_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelLayerInspector, corvane_interface_model_layer_inspector, CORVANE_INTERFACE_MODEL, LAYER_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/layer.ui").
struct _CorvaneInterfaceModelLayerInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelLayerInspector* corvane_interface_model_layer_inspector_new(void);
CorvaneInterfaceModelLayerInspector* corvane_interface_model_layer_inspector_construct(GType object_type);

G_END_DECLS
