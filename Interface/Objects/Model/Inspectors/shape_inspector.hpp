#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_SHAPE_INSPECTOR (corvane_interface_model_shape_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelShapeInspector, corvane_interface_model_shape_inspector, CORVANE_INTERFACE_MODEL, SHAPE_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/shape.ui").
struct _CorvaneInterfaceModelShapeInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelShapeInspector* corvane_interface_model_shape_inspector_new(void);
CorvaneInterfaceModelShapeInspector* corvane_interface_model_shape_inspector_construct(GType object_type);

G_END_DECLS
