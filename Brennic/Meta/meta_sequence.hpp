#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_SEQUENCE (corvane_brennic_meta_model_meta_sequence_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaSequence, corvane_brennic_meta_model_meta_sequence, CORVANE_BRENNIC_META_MODEL, META_SEQUENCE,
                         CorvaneBrennicMetaModelMetaObject)

// A sequence that no column owns: its options as CREATE SEQUENCE writes them after the name
// ("AS bigint INCREMENT BY 1 …"), its position ("" when it may not be read), and the attributes
// OWNER and PRIVILEGES.
struct _CorvaneBrennicMetaModelMetaSequenceClass {
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    gpointer padding[4];
};

CorvaneBrennicMetaModelMetaSequence* corvane_brennic_meta_model_meta_sequence_new(void);
CorvaneBrennicMetaModelMetaSequence* corvane_brennic_meta_model_meta_sequence_new_with_names(const gchar* database, const gchar* schema,
                                                                                           const gchar* name);
const gchar* corvane_brennic_meta_model_meta_sequence_get_options(CorvaneBrennicMetaModelMetaSequence* self);
void corvane_brennic_meta_model_meta_sequence_set_options(CorvaneBrennicMetaModelMetaSequence* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_sequence_get_position(CorvaneBrennicMetaModelMetaSequence* self);
void corvane_brennic_meta_model_meta_sequence_set_position(CorvaneBrennicMetaModelMetaSequence* self, const gchar* value);

G_END_DECLS
