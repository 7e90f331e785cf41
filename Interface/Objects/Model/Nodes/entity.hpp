#pragma once

#include <gee.h>

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_ENTITY (corvane_interface_model_entity_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelEntity, corvane_interface_model_entity, CORVANE_INTERFACE_MODEL, ENTITY,
                         CorvaneInterfaceModelNode)

// A table or view box: the name as a header and one row per column (key or tick mark, name, type).
struct _CorvaneInterfaceModelEntityClass {
    CorvaneInterfaceModelNodeClass parent_class;
    // The entity's columns (core-library MetaColumn objects), a new reference; NULL when the
    // entity has no meta object.
    GeeList* (*get_columns)(CorvaneInterfaceModelEntity* self);
    gpointer padding[4];
};

CorvaneInterfaceModelEntity* corvane_interface_model_entity_new(void);
CorvaneInterfaceModelEntity* corvane_interface_model_entity_construct(GType object_type);
GeeList* corvane_interface_model_entity_get_columns(CorvaneInterfaceModelEntity* self);
// Fits width and height to the header and the column rows.
void corvane_interface_model_entity_size_to_fit(CorvaneInterfaceModelEntity* self);
const gchar* corvane_interface_model_entity_get_schema(CorvaneInterfaceModelEntity* self);
void corvane_interface_model_entity_set_schema(CorvaneInterfaceModelEntity* self, const gchar* value);

G_END_DECLS

#ifdef __cplusplus
#include <string>

#include "Brennic/Meta/meta_column.hpp"

namespace corvane::model {
// A column's type as the model shows it: as the server formats it, with its modifiers
// ("numeric(12,4)", "character varying(20)[]", "text"). A length or precision kept beside a bare
// sized type (character, bit and their varying forms, numeric) is put back into it; a type
// without one, or one whose text holds its modifier already, is shown as it stands.
std::string column_type_text(CorvaneBrennicMetaModelMetaColumn* column);
// How many of `columns` rows fit an entity of `height` with text height `th` and padding `p`;
// when not all fit, two rows are given up for the "more columns" line.
int entity_visible_rows(int columns, double height, int th, int p);
}  // namespace corvane::model
#endif
