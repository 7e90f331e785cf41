#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_column.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_VIEW (corvane_brennic_meta_model_meta_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaView, corvane_brennic_meta_model_meta_view, CORVANE_BRENNIC_META_MODEL, META_VIEW, CorvaneBrennicMetaModelMetaObject)

// A view or materialized view: its definition (the SELECT) and columns; attributes OWNER, ALGORITHM,
// CHECK, WITH_OPTION ("name=value" joined by ","), TABLESPACE, FILLFACTOR, WITHDATA ("YES" or "NO"),
// and, read from the catalogue for a materialized view, INDEXES (its index definitions, joined by
// the unit separator 0x1f).
struct _CorvaneBrennicMetaModelMetaViewClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaView* corvane_brennic_meta_model_meta_view_new(void);
CorvaneBrennicMetaModelMetaView* corvane_brennic_meta_model_meta_view_new_with_names(const gchar* database, const gchar* schema, const gchar* name);
const gchar* corvane_brennic_meta_model_meta_view_get_definition(CorvaneBrennicMetaModelMetaView* self);
void corvane_brennic_meta_model_meta_view_set_definition(CorvaneBrennicMetaModelMetaView* self, const gchar* value);
gboolean corvane_brennic_meta_model_meta_view_get_materialized(CorvaneBrennicMetaModelMetaView* self);
void corvane_brennic_meta_model_meta_view_set_materialized(CorvaneBrennicMetaModelMetaView* self, gboolean value);
GeeArrayList* corvane_brennic_meta_model_meta_view_get_columns(CorvaneBrennicMetaModelMetaView* self);

G_END_DECLS
