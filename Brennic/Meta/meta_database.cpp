/*
 * Implements the metadata object for a database, whose one property of its own is a list of
 * schemas. Class setup registers that list with the schema type as its element type, and append is
 * the way in by name: it looks through the list first and creates a schema only when none matches.
 * The list has a getter but no setter here, so changes are made to the list in place.
 */
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

enum { PROP_0, PROP_SCHEMAS, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaDatabase, corvane_brennic_meta_model_meta_database, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE;
}

static void corvane_brennic_meta_model_meta_database_class_init(CorvaneBrennicMetaModelMetaDatabaseClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    // Calling the schema's get_type here also makes sure that type is registered before the list
    // property refers to it.
    props[PROP_SCHEMAS] = meta::p_list("schemas", corvane_brennic_meta_model_meta_schema_get_type());
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_database_init(CorvaneBrennicMetaModelMetaDatabase*) {}

CorvaneBrennicMetaModelMetaDatabase* corvane_brennic_meta_model_meta_database_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaDatabase*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE, nullptr));
}

CorvaneBrennicMetaModelMetaDatabase* corvane_brennic_meta_model_meta_database_new_with_name(const gchar* name) {
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaDatabase*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_DATABASE, nullptr));
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    // A database is its own container, so the same name is also stored as the database it belongs
    // to.
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    return self;
}

GeeArrayList* corvane_brennic_meta_model_meta_database_get_schemas(CorvaneBrennicMetaModelMetaDatabase* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(self), nullptr);
    return meta::get_list(self, props[PROP_SCHEMAS]);
}

CorvaneBrennicMetaModelMetaSchema* corvane_brennic_meta_model_meta_database_append(CorvaneBrennicMetaModelMetaDatabase* self, const gchar* name) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(self), nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(self);
    // A linear search by exact, case-sensitive name: with "public" present, "public" returns the
    // existing schema while "Public" adds a second one.
    for (gint i = 0; i < meta::size_of(schemas); i++) {
        auto* schema = static_cast<CorvaneBrennicMetaModelMetaObject*>(meta::item_at(schemas, i));
        // g_strcmp0 accepts NULL, so a schema without a name is simply no match. On a match a
        // reference is added, because the caller releases the result whether it was found or
        // created.
        if (g_strcmp0(corvane_brennic_meta_model_meta_object_get_name(schema), name) == 0)
            return CORVANE_BRENNIC_META_MODEL_META_SCHEMA(g_object_ref(schema));
    }
    // The new schema takes the database's name as it is now; this code does not update it if the
    // database is renamed later.
    auto* schema = corvane_brennic_meta_model_meta_schema_new_with_names(
        corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self)), name);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(schemas), schema);
    return schema;
}
