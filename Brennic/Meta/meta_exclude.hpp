/*
 * Declares the exclusion constraint type and its C-style interface: a constructor plus a getter
 * and setter for each string property. An object is created empty, filled through the setters and
 * read back through the getters, while the functions inherited from the meta object base handle
 * what is common to the model.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

// Gives the functions below C linkage, so their names aren't mangled. The includes stay above it
// to keep their contents out of that block.
G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE (corvane_brennic_meta_model_meta_exclude_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaExclude, corvane_brennic_meta_model_meta_exclude, CORVANE_BRENNIC_META_MODEL, META_EXCLUDE, CorvaneBrennicMetaModelMetaObject)

// An EXCLUDE constraint; elements as SQL writes them ("c WITH =, d WITH &&").
struct _CorvaneBrennicMetaModelMetaExcludeClass {
    // Must be the first member: GObject treats a pointer to this struct as a pointer to the parent
    // class struct.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Spare slots that allow virtual methods to be added later without changing the size of the
    // class struct, on which derived types depend.
    gpointer padding[4];
};

// Takes no names; the caller sets them afterwards through the base type's setters.
CorvaneBrennicMetaModelMetaExclude* corvane_brennic_meta_model_meta_exclude_new(void);
const gchar* corvane_brennic_meta_model_meta_exclude_get_index_method(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_index_method(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_exclude_get_elements(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_elements(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_exclude_get_table_space(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_table_space(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_exclude_get_include(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_include(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_exclude_get_with(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_with(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_exclude_get_where(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_where(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_exclude_get_deferrable(CorvaneBrennicMetaModelMetaExclude* self);
void corvane_brennic_meta_model_meta_exclude_set_deferrable(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value);

G_END_DECLS
