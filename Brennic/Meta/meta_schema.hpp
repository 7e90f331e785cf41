/*
 * Declares the schema type of the meta-model and its C interface: two constructors and one getter
 * per list of contained objects. It includes the table, view and sequence headers, so a user of
 * the lists also gets their element types.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_sequence.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA (corvane_brennic_meta_model_meta_schema_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaSchema, corvane_brennic_meta_model_meta_schema, CORVANE_BRENNIC_META_MODEL, META_SCHEMA, CorvaneBrennicMetaModelMetaObject)

// A schema: its tables, views, functions, events and standalone sequences; attribute OWNER.
struct _CorvaneBrennicMetaModelMetaSchemaClass {
    // Must stay the first member, since GObject treats a pointer to this structure as a pointer to
    // the parent's class.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Spare slots: a virtual method added later can use one without changing the structure's size
    // for subclasses.
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaSchema* corvane_brennic_meta_model_meta_schema_new(void);
// Neither argument may be null; the result is then null.
CorvaneBrennicMetaModelMetaSchema* corvane_brennic_meta_model_meta_schema_new_with_names(const gchar* database, const gchar* name);
GeeArrayList* corvane_brennic_meta_model_meta_schema_get_tables(CorvaneBrennicMetaModelMetaSchema* self);
GeeArrayList* corvane_brennic_meta_model_meta_schema_get_views(CorvaneBrennicMetaModelMetaSchema* self);
GeeArrayList* corvane_brennic_meta_model_meta_schema_get_functions(CorvaneBrennicMetaModelMetaSchema* self);
GeeArrayList* corvane_brennic_meta_model_meta_schema_get_events(CorvaneBrennicMetaModelMetaSchema* self);
// The sequences no column owns (MetaSequence), as a structure synchronisation compares them.
GeeArrayList* corvane_brennic_meta_model_meta_schema_get_sequences(CorvaneBrennicMetaModelMetaSchema* self);

G_END_DECLS
