/*
 * Represents a table's exclusion constraint as a GObject whose data sits in named properties
 * reached through the shared meta helpers, not in struct fields. Registering the type leads to
 * class_init, which runs once, fills the props table and installs it. From then on each getter and
 * setter checks the instance and hands its own entry of props to the string helpers. The accessors
 * therefore depend on an initialised class, which the existence of an instance guarantees. Code
 * that holds only the base type learns the kind of object through the character virtual method.
 */
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// Each value is both a GObject property id and an index into props. GObject reserves id 0, so
// PROP_0 only occupies that slot, and N_PROPS must stay last because it sizes the array: seven
// properties give 8.
enum { PROP_0, PROP_INDEX_METHOD, PROP_ELEMENTS, PROP_TABLE_SPACE, PROP_INCLUDE, PROP_WITH, PROP_WHERE, PROP_DEFERRABLE, N_PROPS };
// One table for the whole class, since a GParamSpec describes a property and not an instance's
// value. Static storage starts as nulls, and slot 0 stays null.
static GParamSpec* props[N_PROPS];

// The macro generates the get_type function and binds class_init and init by this lower-case
// prefix, so the prefix and those function names have to change together.
G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaExclude, corvane_brennic_meta_model_meta_exclude, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EXCLUDE;
}

// A new property needs an enum entry before N_PROPS and a line here; without the line its slot
// stays null and its accessors would pass that null on.
static void corvane_brennic_meta_model_meta_exclude_class_init(CorvaneBrennicMetaModelMetaExcludeClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_INDEX_METHOD] = meta::p_string("index-method");
    props[PROP_ELEMENTS] = meta::p_string("elements");
    props[PROP_TABLE_SPACE] = meta::p_string("table-space");
    props[PROP_INCLUDE] = meta::p_string("include");
    props[PROP_WITH] = meta::p_string("with");
    props[PROP_WHERE] = meta::p_string("where");
    props[PROP_DEFERRABLE] = meta::p_string("deferrable");
    // Has to follow the assignments above, because it receives the whole array together with its
    // length.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

// Empty because there are no instance fields to prepare, but G_DEFINE_TYPE refers to this
// function, so it can't be removed.
static void corvane_brennic_meta_model_meta_exclude_init(CorvaneBrennicMetaModelMetaExclude*) {}

CorvaneBrennicMetaModelMetaExclude* corvane_brennic_meta_model_meta_exclude_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaExclude*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE, nullptr));
}

// A null or foreign object fails the type check, logs a critical message and yields an empty
// literal, so callers get a string and not null from that path. The result is const and must not
// be freed.
const gchar* corvane_brennic_meta_model_meta_exclude_get_index_method(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_INDEX_METHOD]);
}
void corvane_brennic_meta_model_meta_exclude_set_index_method(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_INDEX_METHOD], value);
}

const gchar* corvane_brennic_meta_model_meta_exclude_get_elements(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_ELEMENTS]);
}
void corvane_brennic_meta_model_meta_exclude_set_elements(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_ELEMENTS], value);
}

const gchar* corvane_brennic_meta_model_meta_exclude_get_table_space(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_TABLE_SPACE]);
}
void corvane_brennic_meta_model_meta_exclude_set_table_space(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_TABLE_SPACE], value);
}

const gchar* corvane_brennic_meta_model_meta_exclude_get_include(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_INCLUDE]);
}
void corvane_brennic_meta_model_meta_exclude_set_include(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_INCLUDE], value);
}

const gchar* corvane_brennic_meta_model_meta_exclude_get_with(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_WITH]);
}
void corvane_brennic_meta_model_meta_exclude_set_with(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_WITH], value);
}

const gchar* corvane_brennic_meta_model_meta_exclude_get_where(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_WHERE]);
}
void corvane_brennic_meta_model_meta_exclude_set_where(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_WHERE], value);
}

const gchar* corvane_brennic_meta_model_meta_exclude_get_deferrable(CorvaneBrennicMetaModelMetaExclude* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self), "");
    return meta::get_string(self, props[PROP_DEFERRABLE]);
}
// Takes text, not a boolean, and doesn't check the wording here.
void corvane_brennic_meta_model_meta_exclude_set_deferrable(CorvaneBrennicMetaModelMetaExclude* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(self));
    meta::set_string(self, props[PROP_DEFERRABLE], value);
}
