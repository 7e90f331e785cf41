#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_index.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE (corvane_brennic_meta_model_meta_table_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaTable, corvane_brennic_meta_model_meta_table, CORVANE_BRENNIC_META_MODEL, META_TABLE, CorvaneBrennicMetaModelMetaObject)

// A table: columns, constraints (checks, exclusions, foreign keys, uniques), indexes, rules, triggers
// and the options map (FLAG, OWNER, TABLESPACE, INHERITS, WITH_OIDS, WITH_ARGUMENTS, COMMIT, PARTITION,
// PARTITION_KEYS). The primary key is the columns marked is-primary-key; the attribute "PRIMARY" keeps
// the key's column order ("a,b") and "PRIMARY_NAME" its constraint name as the catalogue gave them.
struct _CorvaneBrennicMetaModelMetaTableClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaTable* corvane_brennic_meta_model_meta_table_new(void);
CorvaneBrennicMetaModelMetaTable* corvane_brennic_meta_model_meta_table_new_with_names(const gchar* database, const gchar* schema, const gchar* name);
GeeArrayList* corvane_brennic_meta_model_meta_table_get_columns(CorvaneBrennicMetaModelMetaTable* self);
GeeArrayList* corvane_brennic_meta_model_meta_table_get_constraints(CorvaneBrennicMetaModelMetaTable* self);
GeeArrayList* corvane_brennic_meta_model_meta_table_get_indexes(CorvaneBrennicMetaModelMetaTable* self);
GeeArrayList* corvane_brennic_meta_model_meta_table_get_rules(CorvaneBrennicMetaModelMetaTable* self);
GeeArrayList* corvane_brennic_meta_model_meta_table_get_triggers(CorvaneBrennicMetaModelMetaTable* self);
GeeHashMap* corvane_brennic_meta_model_meta_table_get_options(CorvaneBrennicMetaModelMetaTable* self);
// Removes every constraint of the kind `kind` (a DBObject) from the constraint list.
void corvane_brennic_meta_model_meta_table_reset_partial(CorvaneBrennicMetaModelMetaTable* self, CorvaneProvidersContractsDBObject kind);

G_END_DECLS
