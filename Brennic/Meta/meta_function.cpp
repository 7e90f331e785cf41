/*
 * Represents stored functions and procedures with a single GObject type, told apart by a boolean
 * property that character reads at each call. The scalar parts have a getter and a setter that go
 * through props and the meta helpers, whereas the parameters are a list which callers fetch and
 * change in place. The second constructor builds on the plain one and adds database, schema and
 * name through the base type's setters.
 */
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// Four properties in slots 1 to 4, so N_PROPS is 5; slot 0 is the id GObject reserves.
enum { PROP_0, PROP_IS_FUNCTION, PROP_RETURN_TYPE, PROP_PARAMETERS, PROP_BODY, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaFunction, corvane_brennic_meta_model_meta_function, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject* self) {
    // Unlike a fixed kind, this depends on the instance and isn't cached: after set_is_function
    // with FALSE the next call answers PROCEDURE, and with TRUE it answers FUNCTION. Code that
    // files objects by character should set the flag first.
    return meta::get_bool(self, props[PROP_IS_FUNCTION]) ? CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION
                                                         : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE;
}

static void corvane_brennic_meta_model_meta_function_class_init(CorvaneBrennicMetaModelMetaFunctionClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    // The explicit true belongs to this flag, on which character rests, so don't drop it as if it
    // were redundant.
    props[PROP_IS_FUNCTION] = meta::p_bool("is-function", true);
    props[PROP_RETURN_TYPE] = meta::p_string("return-type");
    // The element type is given so that the list is declared as holding strings.
    props[PROP_PARAMETERS] = meta::p_list("parameters", G_TYPE_STRING);
    props[PROP_BODY] = meta::p_string("body");
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_function_init(CorvaneBrennicMetaModelMetaFunction*) {}

CorvaneBrennicMetaModelMetaFunction* corvane_brennic_meta_model_meta_function_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaFunction*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_FUNCTION, nullptr));
}

// All three names are checked before anything is created, so a null argument returns null with no
// half-built object to release. Empty strings pass these checks. The function flag isn't touched,
// so a caller describing a procedure sets it afterwards.
CorvaneBrennicMetaModelMetaFunction* corvane_brennic_meta_model_meta_function_new_with_names(const gchar* database, const gchar* schema,
                                                                                          const gchar* name) {
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = corvane_brennic_meta_model_meta_function_new();
    corvane_brennic_meta_model_meta_object_set_database(MO(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(MO(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(MO(self), name);
    return self;
}

// A failed type check gives FALSE, which a caller can't tell from a real procedure.
gboolean corvane_brennic_meta_model_meta_function_get_is_function(CorvaneBrennicMetaModelMetaFunction* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self), FALSE);
    return meta::get_bool(self, props[PROP_IS_FUNCTION]);
}
void corvane_brennic_meta_model_meta_function_set_is_function(CorvaneBrennicMetaModelMetaFunction* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self));
    meta::set_bool(self, props[PROP_IS_FUNCTION], value);
}

const gchar* corvane_brennic_meta_model_meta_function_get_return_type(CorvaneBrennicMetaModelMetaFunction* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self), "");
    return meta::get_string(self, props[PROP_RETURN_TYPE]);
}
void corvane_brennic_meta_model_meta_function_set_return_type(CorvaneBrennicMetaModelMetaFunction* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self));
    meta::set_string(self, props[PROP_RETURN_TYPE], value);
}

// There is no matching setter; add to or clear the returned list instead. A failed type check
// returns null and not an empty list.
GeeArrayList* corvane_brennic_meta_model_meta_function_get_parameters(CorvaneBrennicMetaModelMetaFunction* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self), nullptr);
    return meta::get_list(self, props[PROP_PARAMETERS]);
}

const gchar* corvane_brennic_meta_model_meta_function_get_body(CorvaneBrennicMetaModelMetaFunction* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self), "");
    return meta::get_string(self, props[PROP_BODY]);
}
void corvane_brennic_meta_model_meta_function_set_body(CorvaneBrennicMetaModelMetaFunction* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(self));
    meta::set_string(self, props[PROP_BODY], value);
}
