#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_CLASSIFY (corvane_brennic_meta_model_meta_classify_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaClassify, corvane_brennic_meta_model_meta_classify, CORVANE_BRENNIC_META_MODEL, META_CLASSIFY, CorvaneBrennicMetaModelMetaObject)

// A folder of objects of one kind (its character is "classifier"; `kind` names what it holds, its name
// is the folder's title). The children are a list model, not serialised.
struct _CorvaneBrennicMetaModelMetaClassifyClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaClassify* corvane_brennic_meta_model_meta_classify_new(void);
CorvaneBrennicMetaModelMetaClassify* corvane_brennic_meta_model_meta_classify_new_with_array(CorvaneProvidersContractsDBObject kind, const gchar* database, const gchar* schema, const gchar* title, CorvaneBrennicMetaModelMetaObject** objects, gint count);
CorvaneProvidersContractsDBObject corvane_brennic_meta_model_meta_classify_get_kind(CorvaneBrennicMetaModelMetaClassify* self);
void corvane_brennic_meta_model_meta_classify_set_kind(CorvaneBrennicMetaModelMetaClassify* self, CorvaneProvidersContractsDBObject kind);
// The folder's objects (a GListStore of MetaObject, owned by the folder).
GListStore* corvane_brennic_meta_model_meta_classify_get_children(CorvaneBrennicMetaModelMetaClassify* self);

G_END_DECLS
