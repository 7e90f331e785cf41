/*
 * Represents a foreign key as a GObject that keeps both ends of the reference, the actions and the
 * matching rule as separate strings. Class initialisation builds one property description per
 * string in props and installs them, and each accessor then picks its entry by enum value and lets
 * the meta helpers read or write the value. Nothing in these accessors parses, compares or
 * combines the strings, so keeping them consistent with each other is up to the code that fills
 * the object. An instance has to exist before an accessor can work, since that is what ensures
 * props is filled.
 */
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// The values index props as well as naming the properties: eight properties in slots 1 to 8 make
// N_PROPS 9. New entries go between PROP_0 and N_PROPS.
enum { PROP_0, PROP_LOCAL_COLUMNS, PROP_REFER_COLUMNS, PROP_REFER_SCHEMA, PROP_REFER_TABLE, PROP_DELETE_ACTION, PROP_UPDATE_ACTION, PROP_MATCH_METHOD, PROP_DEFERRABLE, N_PROPS };
// Filled once in class_init and only read after that; all instances share it.
static GParamSpec* props[N_PROPS];

// Names the meta object as parent type, which is what makes the character override in class_init
// and the base setters available to this type.
G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaForeignKey, corvane_brennic_meta_model_meta_foreign_key, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    // The argument is unnamed because the answer is the same for every instance.
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN;
}

// Overrides the base's virtual method first and then describes the properties; the two parts don't
// depend on each other.
static void corvane_brennic_meta_model_meta_foreign_key_class_init(CorvaneBrennicMetaModelMetaForeignKeyClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    // The hyphenated names are the public property names for generic GObject access such as
    // g_object_get, so renaming one breaks callers that use the string even though the C accessors
    // still compile.
    props[PROP_LOCAL_COLUMNS] = meta::p_string("local-columns");
    props[PROP_REFER_COLUMNS] = meta::p_string("refer-columns");
    props[PROP_REFER_SCHEMA] = meta::p_string("refer-schema");
    props[PROP_REFER_TABLE] = meta::p_string("refer-table");
    props[PROP_DELETE_ACTION] = meta::p_string("delete-action");
    props[PROP_UPDATE_ACTION] = meta::p_string("update-action");
    props[PROP_MATCH_METHOD] = meta::p_string("match-method");
    props[PROP_DEFERRABLE] = meta::p_string("deferrable");
    // Comes last because a slot not yet assigned would be handed over as null.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_foreign_key_init(CorvaneBrennicMetaModelMetaForeignKey*) {}

// The nullptr ends an empty list of construct properties, so no property is set explicitly at
// creation.
CorvaneBrennicMetaModelMetaForeignKey* corvane_brennic_meta_model_meta_foreign_key_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaForeignKey*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY, nullptr));
}

// The list is one string, so a caller that needs single columns has to split it, allowing for a
// space after the comma or none.
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_local_columns(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_LOCAL_COLUMNS]);
}
void corvane_brennic_meta_model_meta_foreign_key_set_local_columns(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_LOCAL_COLUMNS], value);
}

const gchar* corvane_brennic_meta_model_meta_foreign_key_get_refer_columns(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_REFER_COLUMNS]);
}
// SQL pairs the two column lists by position: local "a, b" with referred "x, y" links a to x and b
// to y. Changing the order or length of one list therefore calls for the same change in the other.
void corvane_brennic_meta_model_meta_foreign_key_set_refer_columns(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_REFER_COLUMNS], value);
}

const gchar* corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_REFER_SCHEMA]);
}
// Schema and table are held apart and not as one dotted name, so a change of target across schemas
// needs both setters.
void corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_REFER_SCHEMA], value);
}

const gchar* corvane_brennic_meta_model_meta_foreign_key_get_refer_table(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_REFER_TABLE]);
}
void corvane_brennic_meta_model_meta_foreign_key_set_refer_table(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_REFER_TABLE], value);
}

const gchar* corvane_brennic_meta_model_meta_foreign_key_get_delete_action(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_DELETE_ACTION]);
}
// Independent of the update action; setting one leaves the other as it was.
void corvane_brennic_meta_model_meta_foreign_key_set_delete_action(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_DELETE_ACTION], value);
}

const gchar* corvane_brennic_meta_model_meta_foreign_key_get_update_action(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_UPDATE_ACTION]);
}
void corvane_brennic_meta_model_meta_foreign_key_set_update_action(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_UPDATE_ACTION], value);
}

const gchar* corvane_brennic_meta_model_meta_foreign_key_get_match_method(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_MATCH_METHOD]);
}
// Passes the text on as given, without checking it against the match types SQL knows.
void corvane_brennic_meta_model_meta_foreign_key_set_match_method(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_MATCH_METHOD], value);
}

// Text, as in the exclusion constraint type, so it can't be tested like a gboolean: even an empty
// string is a non-null pointer.
const gchar* corvane_brennic_meta_model_meta_foreign_key_get_deferrable(CorvaneBrennicMetaModelMetaForeignKey* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self), "");
    return meta::get_string(self, props[PROP_DEFERRABLE]);
}
void corvane_brennic_meta_model_meta_foreign_key_set_deferrable(CorvaneBrennicMetaModelMetaForeignKey* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(self));
    meta::set_string(self, props[PROP_DEFERRABLE], value);
}
