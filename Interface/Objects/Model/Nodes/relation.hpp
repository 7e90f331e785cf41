/*
 * Declares a derivable line class that carries five texts, each with a getter and a setter. The
 * getters return strings owned by the relation, and NULL stands for a text that is not set.
 */
#pragma once

#include "Interface/Objects/Model/Nodes/line.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_RELATION (corvane_interface_model_relation_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelRelation, corvane_interface_model_relation, CORVANE_INTERFACE_MODEL,
                         RELATION, CorvaneInterfaceModelLine)

struct _CorvaneInterfaceModelRelationClass {
    // Has to be the first member, so that a pointer to this struct also serves as one to the line
    // class.
    CorvaneInterfaceModelLineClass parent_class;
    gpointer padding[4];
};

// A line (kind 3, both heads "zero-many") that names the two entities and fields it relates.
CorvaneInterfaceModelRelation* corvane_interface_model_relation_new(void);
CorvaneInterfaceModelRelation* corvane_interface_model_relation_construct(GType object_type);
// Starts as "" where the other four texts start as NULL; setting NULL makes this one unset too.
const gchar* corvane_interface_model_relation_get_schema(CorvaneInterfaceModelRelation* self);
void corvane_interface_model_relation_set_schema(CorvaneInterfaceModelRelation* self, const gchar* value);
const gchar* corvane_interface_model_relation_get_field_source(CorvaneInterfaceModelRelation* self);
// Setting NULL removes the text, and setting the value it already has sends no notification.
void corvane_interface_model_relation_set_field_source(CorvaneInterfaceModelRelation* self, const gchar* value);
const gchar* corvane_interface_model_relation_get_field_target(CorvaneInterfaceModelRelation* self);
void corvane_interface_model_relation_set_field_target(CorvaneInterfaceModelRelation* self, const gchar* value);
const gchar* corvane_interface_model_relation_get_entity_source(CorvaneInterfaceModelRelation* self);
void corvane_interface_model_relation_set_entity_source(CorvaneInterfaceModelRelation* self, const gchar* value);
const gchar* corvane_interface_model_relation_get_entity_target(CorvaneInterfaceModelRelation* self);
void corvane_interface_model_relation_set_entity_target(CorvaneInterfaceModelRelation* self, const gchar* value);

G_END_DECLS
