/*
 * Declares the index type and its interface. An index is usually created with its names and table,
 * given its elements one at a time through append, and completed through the setters for its
 * clauses and flags. Readers walk the list from get_columns and take the other parts from the
 * getters.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

// Keeps the names below unmangled; the headers above are included before it so that they aren't
// drawn into C linkage.
G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX (corvane_brennic_meta_model_meta_index_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaIndex, corvane_brennic_meta_model_meta_index, CORVANE_BRENNIC_META_MODEL, META_INDEX, CorvaneBrennicMetaModelMetaObject)

// An index of the table `entity`: its elements (each an SQL index element: a quoted column or an
// expression in parentheses, with opclass, ASC/DESC and NULLS FIRST/LAST as written), method ("btree"),
// kind ("" or "UNIQUE").
struct _CorvaneBrennicMetaModelMetaIndexClass {
    // First by necessity, as the class pointer is cast to the parent's class to install the
    // character override.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Unused slots kept for later virtual methods, so that adding one doesn't shift the layout for
    // derived types.
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaIndex* corvane_brennic_meta_model_meta_index_new(void);
// Returns null if any argument is null, so check the result before using it when the names come
// from elsewhere.
CorvaneBrennicMetaModelMetaIndex* corvane_brennic_meta_model_meta_index_new_with_names(const gchar* database, const gchar* schema, const gchar* name, const gchar* entity);
// Despite the name, an entry may be more than a column name, so don't compare entries directly
// with bare names.
GeeArrayList* corvane_brennic_meta_model_meta_index_get_columns(CorvaneBrennicMetaModelMetaIndex* self);
const gchar* corvane_brennic_meta_model_meta_index_get_method(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_method(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
// A string and not a flag: test its content, because the pointer for a plain index isn't null.
const gchar* corvane_brennic_meta_model_meta_index_get_kind(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_kind(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
// Gives the table's name alone; combine it with the base type's schema to identify the table
// fully.
const gchar* corvane_brennic_meta_model_meta_index_get_entity(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_entity(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
gboolean corvane_brennic_meta_model_meta_index_get_is_concurrent(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_is_concurrent(CorvaneBrennicMetaModelMetaIndex* self, gboolean value);
gboolean corvane_brennic_meta_model_meta_index_get_is_only(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_is_only(CorvaneBrennicMetaModelMetaIndex* self, gboolean value);
const gchar* corvane_brennic_meta_model_meta_index_get_table_space(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_table_space(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_index_get_include(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_include(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_index_get_with(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_with(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
// An SQL index with a condition covers only the rows that satisfy it, so a copy that leaves this
// out describes a different index.
const gchar* corvane_brennic_meta_model_meta_index_get_where(CorvaneBrennicMetaModelMetaIndex* self);
void corvane_brennic_meta_model_meta_index_set_where(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value);
// Appends one element to the index's element list.
void corvane_brennic_meta_model_meta_index_append(CorvaneBrennicMetaModelMetaIndex* self, const gchar* element);

G_END_DECLS
