/*
 * Declares the foreign key type, a meta object extended with string properties for the local
 * columns, the referred table and columns, and the rules of the constraint. Callers create an
 * empty object, set the parts one by one and read them back; there is no call that sets both ends
 * together.
 */
#pragma once

#include <glib-object.h>
#include <gee.h>
#include "Brennic/Meta/meta_object.hpp"

// C linkage for the declarations up to the matching end macro, with the includes left outside it.
G_BEGIN_DECLS

#define CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY (corvane_brennic_meta_model_meta_foreign_key_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicMetaModelMetaForeignKey, corvane_brennic_meta_model_meta_foreign_key, CORVANE_BRENNIC_META_MODEL, META_FOREIGN_KEY, CorvaneBrennicMetaModelMetaObject)

// A FOREIGN KEY constraint; column lists "a, b" or "a,b"; actions as SQL spells them ("NO ACTION", "CASCADE").
struct _CorvaneBrennicMetaModelMetaForeignKeyClass {
    // The parent's class struct comes first so that casts between the two class pointers stay
    // valid and the inherited character slot can be overridden.
    CorvaneBrennicMetaModelMetaObjectClass parent_class;
    // Reserved room for further virtual methods; taking one slot for each new method keeps the
    // struct size unchanged.
    gpointer padding[4];
};

// Returns an object with neither names nor columns given, so the caller fills in whatever it needs
// before using it as a constraint.
CorvaneBrennicMetaModelMetaForeignKey* corvane_brennic_meta_model_meta_foreign_key_new(void);
// Strings returned by the getters are const and belong to someone other than the caller, who
// should copy one that has to outlive the object or a later set.
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_local_columns(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_local_columns(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_refer_columns(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_refer_columns(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
// Gives the table only; the schema comes from its own getter, and both are needed to identify the
// target.
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_refer_table(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_refer_table(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_delete_action(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_delete_action(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_update_action(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_update_action(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_match_method(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_match_method(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_deferrable(CorvaneBrennicMetaModelMetaForeignKey* self);
void corvane_brennic_meta_model_meta_foreign_key_set_deferrable(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value);

G_END_DECLS
