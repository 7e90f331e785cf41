/*
 * Declares the relation page as a derivable GObject type on top of the shared inspector page, with
 * its constructors and the change handlers for the rows that relations add. Callers create a page
 * and then bind it through the base type's function, as no separate bind is declared here.
 */
#pragma once

#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_RELATION_INSPECTOR (corvane_interface_model_relation_inspector_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelRelationInspector, corvane_interface_model_relation_inspector, CORVANE_INTERFACE_MODEL, RELATION_INSPECTOR,
                         CorvaneInterfaceModelInspectorBase)

// The inspector page of {'entity': 'tables and views', 'relation': 'relations', 'line': 'lines', 'layer': 'layers', 'shape': 'shape symbols', 'note': 'notes', 'text': 'free text', 'image': 'images'} ("/org/gnome/Corvane/gtk/Objects/Model/relation.ui").
struct _CorvaneInterfaceModelRelationInspectorClass {
    // Has to stay the first member: GObject treats a pointer to this struct as a pointer to the
    // parent class too.
    CorvaneInterfaceModelInspectorBaseClass parent_class;
    // Spare slots for later virtual methods; using one up for each method added keeps the struct's
    // size, and so the layout of derived classes.
    gpointer padding[4];
};

CorvaneInterfaceModelRelationInspector* corvane_interface_model_relation_inspector_new(void);
CorvaneInterfaceModelRelationInspector* corvane_interface_model_relation_inspector_construct(GType object_type);
void corvane_interface_model_relation_inspector_node_schema_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable);
void corvane_interface_model_relation_inspector_entity_source_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable);
void corvane_interface_model_relation_inspector_entity_target_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable);
void corvane_interface_model_relation_inspector_field_source_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable);
void corvane_interface_model_relation_inspector_field_target_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable);

G_END_DECLS
