/*
 * Defines the GObject class for a standalone sequence, which adds two text values to the names it
 * inherits. Both are declared as string properties in class initialisation, and their accessors
 * check the instance and then go through the shared property store with the matching spec.
 */
#include "Brennic/Meta/meta_sequence.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// With slot 0 unused, the two properties have ids 1 and 2 and N_PROPS is 3.
enum { PROP_0, PROP_OPTIONS, PROP_POSITION, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaSequence, corvane_brennic_meta_model_meta_sequence, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE;
}

static void corvane_brennic_meta_model_meta_sequence_class_init(CorvaneBrennicMetaModelMetaSequenceClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_OPTIONS] = meta::p_string("options");
    // The position is kept as text so that "" can mean it could not be read, which a number could
    // not tell apart from a real value such as 0.
    props[PROP_POSITION] = meta::p_string("position");
    // Reads entries 1 and 2, so both must be assigned by now.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_sequence_init(CorvaneBrennicMetaModelMetaSequence*) {}

CorvaneBrennicMetaModelMetaSequence* corvane_brennic_meta_model_meta_sequence_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaSequence*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_SEQUENCE, nullptr));
}

CorvaneBrennicMetaModelMetaSequence* corvane_brennic_meta_model_meta_sequence_new_with_names(const gchar* database, const gchar* schema,
                                                                                           const gchar* name) {
    // One check covers the three names, so the logged critical shows the whole condition and not
    // which argument was null.
    g_return_val_if_fail(database != NULL && schema != NULL && name != NULL, nullptr);
    auto* self = corvane_brennic_meta_model_meta_sequence_new();
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    return self;
}

const gchar* corvane_brennic_meta_model_meta_sequence_get_options(CorvaneBrennicMetaModelMetaSequence* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(self), "");
    return meta::get_string(self, props[PROP_OPTIONS]);
}
void corvane_brennic_meta_model_meta_sequence_set_options(CorvaneBrennicMetaModelMetaSequence* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(self));
    // The options are one string passed on unparsed; a caller that changes one option has to write
    // the whole text again.
    meta::set_string(self, props[PROP_OPTIONS], value);
}

const gchar* corvane_brennic_meta_model_meta_sequence_get_position(CorvaneBrennicMetaModelMetaSequence* self) {
    // The fallback "" is also what an unreadable position looks like, so the result alone does not
    // reveal a bad instance.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(self), "");
    return meta::get_string(self, props[PROP_POSITION]);
}
void corvane_brennic_meta_model_meta_sequence_set_position(CorvaneBrennicMetaModelMetaSequence* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(self));
    meta::set_string(self, props[PROP_POSITION], value);
}
