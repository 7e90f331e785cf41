/*
 * Implements a GObject class that describes a view or a materialized view through its definition,
 * a flag and a list of columns. As in the sibling classes, class setup builds a table of property
 * specs and the accessors use them to reach values in the meta store. The flag does more than hold
 * data: it also decides which object kind the view reports.
 */
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// Three properties take ids 1 to 3 after the reserved 0, so N_PROPS is 4.
enum { PROP_0, PROP_DEFINITION, PROP_MATERIALIZED, PROP_COLUMNS, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaView, corvane_brennic_meta_model_meta_view, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject* self) {
    // Read afresh at each call, so the kind follows the flag: after set_materialized(TRUE) the
    // same object reports MATERIALIZED instead of VIEW, and a kind fetched earlier is out of date.
    return meta::get_bool(self, props[PROP_MATERIALIZED]) ? CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW;
}

static void corvane_brennic_meta_model_meta_view_class_init(CorvaneBrennicMetaModelMetaViewClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_DEFINITION] = meta::p_string("definition");
    props[PROP_MATERIALIZED] = meta::p_bool("materialized");
    // The element type comes from the column class, and asking for it here also registers that
    // type if nothing has done so yet.
    props[PROP_COLUMNS] = meta::p_list("columns", corvane_brennic_meta_model_meta_column_get_type());
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_view_init(CorvaneBrennicMetaModelMetaView*) {}

CorvaneBrennicMetaModelMetaView* corvane_brennic_meta_model_meta_view_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaView*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_VIEW, nullptr));
}

CorvaneBrennicMetaModelMetaView* corvane_brennic_meta_model_meta_view_new_with_names(const gchar* database, const gchar* schema, const gchar* name) {
    // Null names are turned away before the object is created, so the early returns leak nothing.
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaView*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_VIEW, nullptr));
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    return self;
}

const gchar* corvane_brennic_meta_model_meta_view_get_definition(CorvaneBrennicMetaModelMetaView* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(self), "");
    return meta::get_string(self, props[PROP_DEFINITION]);
}
void corvane_brennic_meta_model_meta_view_set_definition(CorvaneBrennicMetaModelMetaView* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(self));
    meta::set_string(self, props[PROP_DEFINITION], value);
}

gboolean corvane_brennic_meta_model_meta_view_get_materialized(CorvaneBrennicMetaModelMetaView* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(self), FALSE);
    return meta::get_bool(self, props[PROP_MATERIALIZED]);
}
// Set this before code that sorts or looks up objects by kind sees the view.
void corvane_brennic_meta_model_meta_view_set_materialized(CorvaneBrennicMetaModelMetaView* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(self));
    meta::set_bool(self, props[PROP_MATERIALIZED], value);
}

// Returns null for a bad self, unlike the string getters, which return "". There is no matching
// setter here, so the list is reached through this getter or the property.
GeeArrayList* corvane_brennic_meta_model_meta_view_get_columns(CorvaneBrennicMetaModelMetaView* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(self), nullptr);
    return meta::get_list(self, props[PROP_COLUMNS]);
}
