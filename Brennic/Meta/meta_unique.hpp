/*
 * Declares a derivable GObject class for a UNIQUE constraint, with one constructor and a getter
 * and setter for each of its text attributes.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE (corvane_brennic_meta_model_meta_unique_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaUnique, corvane_brennic_meta_model_meta_unique, CORVANE_BRENNIC_META_MODEL, META_UNIQUE, CorvaneBrennicMetaModelMetaObject)

// A UNIQUE constraint; columns "a, b" or "a,b".
struct _CorvaneBrennicMetaModelMetaUniqueClass {
    // Has to come first, so that a pointer to this struct is also a valid pointer to the base
    // class struct.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Four spare pointers, 32 bytes on a 64-bit platform, that later virtual methods can take over
    // without changing the struct size.
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaUnique* corvane_brennic_meta_model_meta_unique_new(void);
// Both "a, b" and "a,b" occur, so trim the spaces after splitting at the commas.
const gchar* corvane_brennic_meta_model_meta_unique_get_columns(CorvaneBrennicMetaModelMetaUnique* self);
void corvane_brennic_meta_model_meta_unique_set_columns(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_unique_get_deferrable(CorvaneBrennicMetaModelMetaUnique* self);
void corvane_brennic_meta_model_meta_unique_set_deferrable(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_unique_get_table_space(CorvaneBrennicMetaModelMetaUnique* self);
void corvane_brennic_meta_model_meta_unique_set_table_space(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_unique_get_include(CorvaneBrennicMetaModelMetaUnique* self);
void corvane_brennic_meta_model_meta_unique_set_include(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_unique_get_with(CorvaneBrennicMetaModelMetaUnique* self);
void corvane_brennic_meta_model_meta_unique_set_with(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value);

G_END_DECLS
