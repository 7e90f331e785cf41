/*
 * Defines the GObject class for a table, which holds its parts in typed lists and its options in a
 * string map. Class initialisation declares these containers, and the getters return the live ones
 * from the shared property store, so callers edit a table by changing them in place. Constraints
 * of different kinds share one list, and reset_partial clears a single kind from it by asking each
 * element for its character.
 */
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_trigger.hpp"

namespace meta = corvane::brennic::meta;

// Slot 0 is unused; the five lists and the map take ids 1 to 6, and N_PROPS is 7.
enum { PROP_0, PROP_COLUMNS, PROP_CONSTRAINTS, PROP_INDEXES, PROP_RULES, PROP_TRIGGERS, PROP_OPTIONS, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaTable, corvane_brennic_meta_model_meta_table, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    // Code walking mixed MetaObjects compares this value, as reset_partial does with constraints.
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE;
}

static void corvane_brennic_meta_model_meta_table_class_init(CorvaneBrennicMetaModelMetaTableClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_COLUMNS] = meta::p_list("columns", corvane_brennic_meta_model_meta_column_get_type());
    // The base type is used because checks, foreign keys, uniques and exclusions sit together
    // here; a narrower element type would shut some of them out.
    props[PROP_CONSTRAINTS] = meta::p_list("constraints", CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    props[PROP_INDEXES] = meta::p_list("indexes", corvane_brennic_meta_model_meta_index_get_type());
    props[PROP_RULES] = meta::p_list("rules", CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
    props[PROP_TRIGGERS] = meta::p_list("triggers", CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER);
    // The one map among the properties: it must be read with get_map, while the others need
    // get_list.
    props[PROP_OPTIONS] = meta::p_map("options");
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_table_init(CorvaneBrennicMetaModelMetaTable*) {}

CorvaneBrennicMetaModelMetaTable* corvane_brennic_meta_model_meta_table_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaTable*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, nullptr));
}

CorvaneBrennicMetaModelMetaTable* corvane_brennic_meta_model_meta_table_new_with_names(const gchar* database, const gchar* schema, const gchar* name) {
    // A null name stops here, before anything is allocated, and the caller gets null.
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaTable*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, nullptr));
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    return self;
}

GeeArrayList* corvane_brennic_meta_model_meta_table_get_columns(CorvaneBrennicMetaModelMetaTable* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self), nullptr);
    // Returns the object's own list, so adding a column to it changes the table at once; the
    // caller must not unref it.
    return meta::get_list(self, props[PROP_COLUMNS]);
}

GeeArrayList* corvane_brennic_meta_model_meta_table_get_constraints(CorvaneBrennicMetaModelMetaTable* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self), nullptr);
    return meta::get_list(self, props[PROP_CONSTRAINTS]);
}

GeeArrayList* corvane_brennic_meta_model_meta_table_get_indexes(CorvaneBrennicMetaModelMetaTable* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self), nullptr);
    return meta::get_list(self, props[PROP_INDEXES]);
}

GeeArrayList* corvane_brennic_meta_model_meta_table_get_rules(CorvaneBrennicMetaModelMetaTable* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self), nullptr);
    return meta::get_list(self, props[PROP_RULES]);
}

GeeArrayList* corvane_brennic_meta_model_meta_table_get_triggers(CorvaneBrennicMetaModelMetaTable* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self), nullptr);
    return meta::get_list(self, props[PROP_TRIGGERS]);
}

GeeHashMap* corvane_brennic_meta_model_meta_table_get_options(CorvaneBrennicMetaModelMetaTable* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self), nullptr);
    // Also live and borrowed: an entry put into this map becomes an option of the table.
    return meta::get_map(self, props[PROP_OPTIONS]);
}

// Only the constraint list is scanned, so passing the kind of an index or trigger does not touch
// those lists.
void corvane_brennic_meta_model_meta_table_reset_partial(CorvaneBrennicMetaModelMetaTable* self, CorvaneProvidersContractsDBObject kind) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(self));
    GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_constraints(self);
    // Goes from the end because a removal shifts later elements down by one. With a check, a
    // foreign key and a check, clearing checks removes index 2, keeps index 1, then removes index
    // 0; a forward loop would skip the element after each removal. An empty list starts at -1 and
    // does nothing.
    for (gint i = meta::size_of(list) - 1; i >= 0; i--) {
        // Borrowed from the list, so it must not be used once the removal below has happened.
        auto* item = static_cast<CorvaneBrennicMetaModelMetaObject*>(meta::item_at(list, i));
        if (corvane_brennic_meta_model_meta_object_character(item) == kind) {
            gpointer removed = gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(list), i);
            // remove_at hands the list's reference to the caller, so it is dropped here or the
            // constraint would leak. The object lives on if something else still holds a
            // reference.
            if (removed) g_object_unref(removed);
        }
    }
}
