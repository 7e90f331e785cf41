/*
 * Represents a table index as a GObject: an ordered list of elements, two flags, and strings for
 * the remaining clauses. Class initialisation fills props and installs the properties, and the
 * accessors use the same enum values to find their entry and call the helper for its type, be it
 * string, boolean or list. The element list has no setter; append fetches it through the getter
 * and adds to it in place. The constructor with names sets the base type's identity fields and
 * then the owning table through this type's own setter.
 */
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// Ten properties fill slots 1 to 10, which makes N_PROPS 11. The order here is free as long as
// PROP_0 is first and N_PROPS last, because the other code refers to slots by name.
enum { PROP_0, PROP_COLUMNS, PROP_METHOD, PROP_KIND, PROP_ENTITY, PROP_IS_CONCURRENT, PROP_IS_ONLY, PROP_TABLE_SPACE, PROP_INCLUDE, PROP_WITH, PROP_WHERE, N_PROPS };
// Written only by class_init; a null entry here would mean that the class hasn't been initialised
// or that a property lacks its line there.
static GParamSpec* props[N_PROPS];

// Generates the type's registration and expects the class_init and init functions below under
// exactly this prefix.
G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaIndex, corvane_brennic_meta_model_meta_index, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    // An index has one kind whatever its properties say; a unique index also answers INDEX, with
    // the difference held in the kind property.
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX;
}

// The helper chosen for each property has to match the one used by its accessors: p_list goes with
// get_list, p_bool with get_bool and p_string with get_string.
static void corvane_brennic_meta_model_meta_index_class_init(CorvaneBrennicMetaModelMetaIndexClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_COLUMNS] = meta::p_list("columns", G_TYPE_STRING);
    props[PROP_METHOD] = meta::p_string("method");
    props[PROP_KIND] = meta::p_string("kind");
    props[PROP_ENTITY] = meta::p_string("entity");
    props[PROP_IS_CONCURRENT] = meta::p_bool("is-concurrent");
    props[PROP_IS_ONLY] = meta::p_bool("is-only");
    props[PROP_TABLE_SPACE] = meta::p_string("table-space");
    props[PROP_INCLUDE] = meta::p_string("include");
    props[PROP_WITH] = meta::p_string("with");
    props[PROP_WHERE] = meta::p_string("where");
    // Needs every slot from 1 to 10 filled, so additions belong above this call.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

// Required by G_DEFINE_TYPE even though there is nothing to set up.
static void corvane_brennic_meta_model_meta_index_init(CorvaneBrennicMetaModelMetaIndex*) {}

CorvaneBrennicMetaModelMetaIndex* corvane_brennic_meta_model_meta_index_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaIndex*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX, nullptr));
}

// Rejects a null in any of the four names before allocating, so the failure path has nothing to
// free. Elements, method and kind aren't set here; the caller adds them afterwards.
CorvaneBrennicMetaModelMetaIndex* corvane_brennic_meta_model_meta_index_new_with_names(const gchar* database, const gchar* schema, const gchar* name, const gchar* entity) {
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    g_return_val_if_fail(entity != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicMetaModelMetaIndex*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX, nullptr));
    corvane_brennic_meta_model_meta_object_set_database(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(self), name);
    // The table belongs to this type and not to the base, hence its own setter and no upcast.
    corvane_brennic_meta_model_meta_index_set_entity(self, entity);
    return self;
}

// Returns the list that append adds to, so changes made to it are changes to the index. Order
// matters, since the order of elements in an SQL index is part of its definition. A failed check
// returns null.
GeeArrayList* corvane_brennic_meta_model_meta_index_get_columns(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), nullptr);
    return meta::get_list(self, props[PROP_COLUMNS]);
}

const gchar* corvane_brennic_meta_model_meta_index_get_method(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_METHOD]);
}
void corvane_brennic_meta_model_meta_index_set_method(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_METHOD], value);
}

// An empty string means a plain index, and a failed type check returns an empty string too, so the
// two look alike to the caller.
const gchar* corvane_brennic_meta_model_meta_index_get_kind(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_KIND]);
}
void corvane_brennic_meta_model_meta_index_set_kind(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_KIND], value);
}

const gchar* corvane_brennic_meta_model_meta_index_get_entity(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_ENTITY]);
}
// Replaces the table name only; database and schema stay in the base type's fields.
void corvane_brennic_meta_model_meta_index_set_entity(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_ENTITY], value);
}

// FALSE is also the answer for a null or foreign object, apart from the logged message.
gboolean corvane_brennic_meta_model_meta_index_get_is_concurrent(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), FALSE);
    return meta::get_bool(self, props[PROP_IS_CONCURRENT]);
}
void corvane_brennic_meta_model_meta_index_set_is_concurrent(CorvaneBrennicMetaModelMetaIndex* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_bool(self, props[PROP_IS_CONCURRENT], value);
}

gboolean corvane_brennic_meta_model_meta_index_get_is_only(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), FALSE);
    return meta::get_bool(self, props[PROP_IS_ONLY]);
}
// Stored separately from the concurrent flag, so either can be set without affecting the other.
void corvane_brennic_meta_model_meta_index_set_is_only(CorvaneBrennicMetaModelMetaIndex* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_bool(self, props[PROP_IS_ONLY], value);
}

const gchar* corvane_brennic_meta_model_meta_index_get_table_space(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_TABLE_SPACE]);
}
void corvane_brennic_meta_model_meta_index_set_table_space(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_TABLE_SPACE], value);
}

const gchar* corvane_brennic_meta_model_meta_index_get_include(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_INCLUDE]);
}
// Unlike the main elements, which are separate list entries, the included part is a single string
// that is replaced as a whole.
void corvane_brennic_meta_model_meta_index_set_include(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_INCLUDE], value);
}

const gchar* corvane_brennic_meta_model_meta_index_get_with(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_WITH]);
}
void corvane_brennic_meta_model_meta_index_set_with(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_WITH], value);
}

const gchar* corvane_brennic_meta_model_meta_index_get_where(CorvaneBrennicMetaModelMetaIndex* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self), "");
    return meta::get_string(self, props[PROP_WHERE]);
}
// Hands the condition on as plain text; it isn't parsed here.
void corvane_brennic_meta_model_meta_index_set_where(CorvaneBrennicMetaModelMetaIndex* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    meta::set_string(self, props[PROP_WHERE], value);
}

// Goes through the getter, so elements end up in the same list that callers of get_columns see.
// Appending "a" and then "b DESC" to an empty list gives two entries in that order. A null element
// is refused, while an empty or repeated one gets past the checks here.
void corvane_brennic_meta_model_meta_index_append(CorvaneBrennicMetaModelMetaIndex* self, const gchar* element) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(self));
    g_return_if_fail(element != NULL);
    meta::append_string(corvane_brennic_meta_model_meta_index_get_columns(self), element);
}
