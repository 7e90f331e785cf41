#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_schema.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE (corvane_brennic_meta_model_meta_database_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaDatabase, corvane_brennic_meta_model_meta_database, CORVANE_BRENNIC_META_MODEL, META_DATABASE, CorvaneBrennicMetaModelMetaObject)

// A database: its schemas; attributes ENCODING, LC_COLLATE, LC_CTYPE, OWNER, TEMPLATE, TABLESPACE,
// "CONNECTION LIMIT", ALLOW_CONNECTIONS, IS_TEMPLATE, EXTENSION.
struct _CorvaneBrennicMetaModelMetaDatabaseClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaDatabase* corvane_brennic_meta_model_meta_database_new(void);
CorvaneBrennicMetaModelMetaDatabase* corvane_brennic_meta_model_meta_database_new_with_name(const gchar* name);
GeeArrayList* corvane_brennic_meta_model_meta_database_get_schemas(CorvaneBrennicMetaModelMetaDatabase* self);
// The schema of that name, added when missing (a new reference).
CorvaneBrennicMetaModelMetaSchema* corvane_brennic_meta_model_meta_database_append(CorvaneBrennicMetaModelMetaDatabase* self, const gchar* name);

G_END_DECLS
