#pragma once

#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Objects/Model/Nodes/entity.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_TABLE (corvane_interface_model_table_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelTable, corvane_interface_model_table, CORVANE_INTERFACE_MODEL, TABLE,
                         CorvaneInterfaceModelEntity)

struct _CorvaneInterfaceModelTableClass {
    CorvaneInterfaceModelEntityClass parent_class;
    gpointer padding[4];
};

// A table entity (kind 1) carrying a core-library MetaTable, saved under the member "table".
CorvaneInterfaceModelTable* corvane_interface_model_table_new(void);
CorvaneInterfaceModelTable* corvane_interface_model_table_construct(GType object_type);
CorvaneBrennicMetaModelMetaTable* corvane_interface_model_table_get_meta(CorvaneInterfaceModelTable* self);
void corvane_interface_model_table_set_meta(CorvaneInterfaceModelTable* self, CorvaneBrennicMetaModelMetaTable* value);
// Appends a column with that name, raw type, key flag and selected flag to the meta table.
void corvane_interface_model_table_append_column(CorvaneInterfaceModelTable* self, const gchar* name,
                                                 const gchar* type, gboolean is_primary_key, gboolean is_selected);
// Checks its arguments; removes nothing.
void corvane_interface_model_table_delete_column(CorvaneInterfaceModelTable* self, const gchar* name);

G_END_DECLS
