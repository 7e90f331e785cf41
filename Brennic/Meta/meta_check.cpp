/*
 * Implements the metadata object for a check constraint as a GObject type derived from the common
 * metadata object. Class setup describes three properties and keeps their specs in props; each
 * getter and setter then passes the matching spec to the shared meta store helpers, which do the
 * reading and writing. The type therefore has no fields or private data of its own.
 */
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// GObject property ids start at 1, so PROP_0 only fills slot 0, and N_PROPS is the array size
// including that slot. A new property goes before N_PROPS.
enum { PROP_0, PROP_CHECK, PROP_NO_INHERIT, PROP_DEFERRABLE, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaCheck, corvane_brennic_meta_model_meta_check, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK;
}

// GObject runs this once, before the first instance exists, so the specs in props are ready by the
// time an accessor receives a valid object.
static void corvane_brennic_meta_model_meta_check_class_init(CorvaneBrennicMetaModelMetaCheckClass* klass) {
    // Overrides the parent's virtual method, so code holding only a base pointer can still tell
    // that the object is a check.
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_CHECK] = meta::p_string("check");
    props[PROP_NO_INHERIT] = meta::p_bool("no-inherit");
    props[PROP_DEFERRABLE] = meta::p_string("deferrable");
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_check_init(CorvaneBrennicMetaModelMetaCheck*) {}

CorvaneBrennicMetaModelMetaCheck* corvane_brennic_meta_model_meta_check_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaCheck*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK, nullptr));
}

const gchar* corvane_brennic_meta_model_meta_check_get_check(CorvaneBrennicMetaModelMetaCheck* self) {
    // A wrong or null instance logs a critical message and yields an empty string, so callers are
    // not handed NULL by this guard.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(self), "");
    return meta::get_string(self, props[PROP_CHECK]);
}
void corvane_brennic_meta_model_meta_check_set_check(CorvaneBrennicMetaModelMetaCheck* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(self));
    meta::set_string(self, props[PROP_CHECK], value);
}

gboolean corvane_brennic_meta_model_meta_check_get_no_inherit(CorvaneBrennicMetaModelMetaCheck* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(self), FALSE);
    return meta::get_bool(self, props[PROP_NO_INHERIT]);
}
void corvane_brennic_meta_model_meta_check_set_no_inherit(CorvaneBrennicMetaModelMetaCheck* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(self));
    meta::set_bool(self, props[PROP_NO_INHERIT], value);
}

// Unlike no-inherit this is text, not a flag, so test its content and not the pointer.
const gchar* corvane_brennic_meta_model_meta_check_get_deferrable(CorvaneBrennicMetaModelMetaCheck* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(self), "");
    return meta::get_string(self, props[PROP_DEFERRABLE]);
}
void corvane_brennic_meta_model_meta_check_set_deferrable(CorvaneBrennicMetaModelMetaCheck* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(self));
    meta::set_string(self, props[PROP_DEFERRABLE], value);
}
