/*
 * Implements a GObject class that describes a UNIQUE constraint through five string properties.
 * Class setup fills a static table with one property spec per attribute, and the getters and
 * setters use those specs to reach the values in the meta store. The functions for names and the
 * like come from the base class, to which this one adds a fixed object kind.
 */
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// PROP_0 fills the id that GObject reserves, so the five properties take 1 to 5 and N_PROPS is 6.
// Keep N_PROPS last, since it sizes the table.
enum { PROP_0, PROP_COLUMNS, PROP_DEFERRABLE, PROP_TABLE_SPACE, PROP_INCLUDE, PROP_WITH, N_PROPS };
// Static, so this table is separate from the ones of the same name in the trigger and view
// sources; a spec from one class must not be used with another.
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaUnique, corvane_brennic_meta_model_meta_unique, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE;
}

// Runs once, before the first instance exists. Every enum entry between PROP_0 and N_PROPS needs a
// line here before the install call.
static void corvane_brennic_meta_model_meta_unique_class_init(CorvaneBrennicMetaModelMetaUniqueClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_COLUMNS] = meta::p_string("columns");
    props[PROP_DEFERRABLE] = meta::p_string("deferrable");
    props[PROP_TABLE_SPACE] = meta::p_string("table-space");
    props[PROP_INCLUDE] = meta::p_string("include");
    props[PROP_WITH] = meta::p_string("with");
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

// Has no work to do but is required by G_DEFINE_TYPE.
static void corvane_brennic_meta_model_meta_unique_init(CorvaneBrennicMetaModelMetaUnique*) {}

// There is no variant that takes names, so a caller sets them afterwards through the base class
// functions.
CorvaneBrennicMetaModelMetaUnique* corvane_brennic_meta_model_meta_unique_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaUnique*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE, nullptr));
}

// A bad self gives the same "" that an empty column list would, with a critical message in the log
// as the only difference.
const gchar* corvane_brennic_meta_model_meta_unique_get_columns(CorvaneBrennicMetaModelMetaUnique* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self), "");
    return meta::get_string(self, props[PROP_COLUMNS]);
}
void corvane_brennic_meta_model_meta_unique_set_columns(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self));
    meta::set_string(self, props[PROP_COLUMNS], value);
}

// A string, not a yes or no flag, as in the trigger class.
const gchar* corvane_brennic_meta_model_meta_unique_get_deferrable(CorvaneBrennicMetaModelMetaUnique* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self), "");
    return meta::get_string(self, props[PROP_DEFERRABLE]);
}
void corvane_brennic_meta_model_meta_unique_set_deferrable(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self));
    meta::set_string(self, props[PROP_DEFERRABLE], value);
}

const gchar* corvane_brennic_meta_model_meta_unique_get_table_space(CorvaneBrennicMetaModelMetaUnique* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self), "");
    return meta::get_string(self, props[PROP_TABLE_SPACE]);
}
void corvane_brennic_meta_model_meta_unique_set_table_space(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self));
    meta::set_string(self, props[PROP_TABLE_SPACE], value);
}

const gchar* corvane_brennic_meta_model_meta_unique_get_include(CorvaneBrennicMetaModelMetaUnique* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self), "");
    return meta::get_string(self, props[PROP_INCLUDE]);
}
// Kept apart from the key columns, so changing one list leaves the other as it was.
void corvane_brennic_meta_model_meta_unique_set_include(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self));
    meta::set_string(self, props[PROP_INCLUDE], value);
}

const gchar* corvane_brennic_meta_model_meta_unique_get_with(CorvaneBrennicMetaModelMetaUnique* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self), "");
    return meta::get_string(self, props[PROP_WITH]);
}
// Only self is checked; value goes to the store helper as given.
void corvane_brennic_meta_model_meta_unique_set_with(CorvaneBrennicMetaModelMetaUnique* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(self));
    meta::set_string(self, props[PROP_WITH], value);
}
