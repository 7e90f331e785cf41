/*
 * Defines the GObject class for a database schema, which groups the objects found in it into typed
 * lists. Class initialisation declares each list with its element type, and the getters return the
 * list kept for that object in the shared property store. There are no list setters here: callers
 * fill or empty a schema by changing the list a getter returns.
 */
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// Slot 0 is unused, so the five lists take ids 1 to 5 and N_PROPS is 6.
enum { PROP_0, PROP_TABLES, PROP_VIEWS, PROP_FUNCTIONS, PROP_EVENTS, PROP_SEQUENCES, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaSchema, corvane_brennic_meta_model_meta_schema, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA;
}

static void corvane_brennic_meta_model_meta_schema_class_init(CorvaneBrennicMetaModelMetaSchemaClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    // The element type is given by its get_type call, which also registers that class if nothing
    // has used it yet.
    props[PROP_TABLES] = meta::p_list("tables", corvane_brennic_meta_model_meta_table_get_type());
    props[PROP_VIEWS] = meta::p_list("views", corvane_brennic_meta_model_meta_view_get_type());
    // Functions and events are declared with the base type, so the list type names no particular
    // subclass; an element's character method tells its kind.
    props[PROP_FUNCTIONS] = meta::p_list("functions", CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    props[PROP_EVENTS] = meta::p_list("events", CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    props[PROP_SEQUENCES] = meta::p_list("sequences", CORVANE_BRENNIC_META_MODEL_TYPE_META_SEQUENCE);
    // Runs last because it needs entries 1 to 5 already assigned.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_schema_init(CorvaneBrennicMetaModelMetaSchema*) {}

CorvaneBrennicMetaModelMetaSchema* corvane_brennic_meta_model_meta_schema_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaSchema*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA, nullptr));
}

CorvaneBrennicMetaModelMetaSchema* corvane_brennic_meta_model_meta_schema_new_with_names(const gchar* database, const gchar* name) {
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaSchema*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_SCHEMA, nullptr));
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), database);
    // The one name fills both fields, so a schema also answers to its own name as its schema:
    // "shop" and "public" give database "shop", schema "public" and name "public".
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    return self;
}

GeeArrayList* corvane_brennic_meta_model_meta_schema_get_tables(CorvaneBrennicMetaModelMetaSchema* self) {
    // A failed type check gives null, not an empty list, so the result can't be iterated without
    // knowing the instance is valid.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(self), nullptr);
    // The list is borrowed: the object owns it, so a caller must take its own reference to keep it
    // beyond the object's life.
    return meta::get_list(self, props[PROP_TABLES]);
}

GeeArrayList* corvane_brennic_meta_model_meta_schema_get_views(CorvaneBrennicMetaModelMetaSchema* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(self), nullptr);
    return meta::get_list(self, props[PROP_VIEWS]);
}

GeeArrayList* corvane_brennic_meta_model_meta_schema_get_functions(CorvaneBrennicMetaModelMetaSchema* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(self), nullptr);
    return meta::get_list(self, props[PROP_FUNCTIONS]);
}

GeeArrayList* corvane_brennic_meta_model_meta_schema_get_events(CorvaneBrennicMetaModelMetaSchema* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(self), nullptr);
    return meta::get_list(self, props[PROP_EVENTS]);
}

GeeArrayList* corvane_brennic_meta_model_meta_schema_get_sequences(CorvaneBrennicMetaModelMetaSchema* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(self), nullptr);
    return meta::get_list(self, props[PROP_SEQUENCES]);
}
