#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_ENTITY_INSPECTOR (corvane_interface_model_entity_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelEntityInspector, corvane_interface_model_entity_inspector, CORVANE_INTERFACE_MODEL, ENTITY_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/entity.ui").
struct _CorvaneInterfaceModelEntityInspectorClass {
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceModelEntityInspector* corvane_interface_model_entity_inspector_new(void);
CorvaneInterfaceModelEntityInspector* corvane_interface_model_entity_inspector_construct(GType object_type);
void corvane_interface_model_entity_inspector_node_schema_change_handler(CorvaneInterfaceModelEntityInspector* self, GtkEditable* editable);

G_END_DECLS
