/*
 * Declares the derivable check constraint type and its C interface: a constructor, plus a getter
 * and setter pair for each of its three properties.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK (corvane_brennic_meta_model_meta_check_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaCheck, corvane_brennic_meta_model_meta_check, CORVANE_BRENNIC_META_MODEL, META_CHECK, CorvaneBrennicMetaModelMetaObject)

// A CHECK constraint: the boolean expression without the CHECK keyword.
struct _CorvaneBrennicMetaModelMetaCheckClass {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to the
    // parent's class struct.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Spare slots: a later virtual method can take one without changing the struct's size, which
    // derived classes depend on.
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaCheck* corvane_brennic_meta_model_meta_check_new(void);
const gchar* corvane_brennic_meta_model_meta_check_get_check(CorvaneBrennicMetaModelMetaCheck* self);
void corvane_brennic_meta_model_meta_check_set_check(CorvaneBrennicMetaModelMetaCheck* self, const gchar* value);
gboolean corvane_brennic_meta_model_meta_check_get_no_inherit(CorvaneBrennicMetaModelMetaCheck* self);
void corvane_brennic_meta_model_meta_check_set_no_inherit(CorvaneBrennicMetaModelMetaCheck* self, gboolean value);
// The text returned is const, so callers must neither change nor free it.
const gchar* corvane_brennic_meta_model_meta_check_get_deferrable(CorvaneBrennicMetaModelMetaCheck* self);
void corvane_brennic_meta_model_meta_check_set_deferrable(CorvaneBrennicMetaModelMetaCheck* self, const gchar* value);

G_END_DECLS
