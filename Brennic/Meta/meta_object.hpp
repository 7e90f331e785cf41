#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Providers/Contracts/db_object.hpp"
#include "Providers/Contracts/data_type.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT (corvane_brennic_meta_model_meta_object_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaObject, corvane_brennic_meta_model_meta_object,
                         CORVANE_BRENNIC_META_MODEL, META_OBJECT, GObject)

// The base of every catalogue description. Every property is readable and writable, so that
// json-glib's GObject serialisation writes and reads them; lists and maps go through
// JsonSerializable. Object data marks: "FILLED" (filled from the catalogue), "SELECTION".
struct _CorvaneBrennicMetaModelMetaObjectClass {
    GObjectClass parent_class;
    CorvaneProvidersContractsDBObject (*character)(CorvaneBrennicMetaModelMetaObject* self);
    void (*reset)(CorvaneBrennicMetaModelMetaObject* self);
    gpointer padding[8];
};

CorvaneBrennicMetaModelMetaObject* corvane_brennic_meta_model_meta_object_new(void);

// The kind of object this describes.
CorvaneProvidersContractsDBObject corvane_brennic_meta_model_meta_object_character(CorvaneBrennicMetaModelMetaObject* self);
// Empties what a fill added (lists, maps, the "FILLED" mark); names stay.
void corvane_brennic_meta_model_meta_object_reset(CorvaneBrennicMetaModelMetaObject* self);
// A deep copy: same class, every property copied, lists of objects cloned element by element.
CorvaneBrennicMetaModelMetaObject* corvane_brennic_meta_model_meta_object_clone(CorvaneBrennicMetaModelMetaObject* self);

// String getters never return NULL; setters copy and notify only on a change.
const gchar* corvane_brennic_meta_model_meta_object_get_name(CorvaneBrennicMetaModelMetaObject* self);
void corvane_brennic_meta_model_meta_object_set_name(CorvaneBrennicMetaModelMetaObject* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_object_get_schema(CorvaneBrennicMetaModelMetaObject* self);
void corvane_brennic_meta_model_meta_object_set_schema(CorvaneBrennicMetaModelMetaObject* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_object_get_database(CorvaneBrennicMetaModelMetaObject* self);
void corvane_brennic_meta_model_meta_object_set_database(CorvaneBrennicMetaModelMetaObject* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_object_get_comment(CorvaneBrennicMetaModelMetaObject* self);
void corvane_brennic_meta_model_meta_object_set_comment(CorvaneBrennicMetaModelMetaObject* self, const gchar* value);
CorvaneProvidersContractsDataVersion corvane_brennic_meta_model_meta_object_get_version(CorvaneBrennicMetaModelMetaObject* self);
void corvane_brennic_meta_model_meta_object_set_version(CorvaneBrennicMetaModelMetaObject* self, CorvaneProvidersContractsDataVersion value);
// The live attribute map (string to string), owned by the object.
GeeHashMap* corvane_brennic_meta_model_meta_object_get_attributes(CorvaneBrennicMetaModelMetaObject* self);

G_END_DECLS
