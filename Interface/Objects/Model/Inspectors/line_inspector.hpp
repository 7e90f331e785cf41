#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_LINE_INSPECTOR (corvane_interface_model_line_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelLineInspector, corvane_interface_model_line_inspector, CORVANE_INTERFACE_MODEL, LINE_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/line.ui").
struct _CorvaneInterfaceModelLineInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelLineInspector* corvane_interface_model_line_inspector_new(void);
CorvaneInterfaceModelLineInspector* corvane_interface_model_line_inspector_construct(GType object_type);

G_END_DECLS
