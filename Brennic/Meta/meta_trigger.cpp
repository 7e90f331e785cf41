/*
 * Implements a GObject class that describes a database trigger as a set of named properties, on
 * top of a base class that takes the database, schema and name. Class setup builds one property
 * spec per attribute and keeps it in a table indexed by the enum. The accessors pick a spec from
 * that table and pass it with the object to the meta store helpers, so the spec acts as the key to
 * a value and the class has no fields of its own. GObject runs class setup before the first
 * instance exists, so a valid object implies a filled table.
 */
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// These are slots in the props table, numbered as GObject numbers properties: id 0 is reserved, so
// PROP_0 takes that place and the real ones run from 1 (PROP_KIND) to 15 (PROP_BODY). N_PROPS must
// stay last, where it comes out as 16, the table size. A new property goes before it and also
// needs its line in class_init, or its slot stays null.
enum { PROP_0, PROP_KIND, PROP_TARGET, PROP_CONSTRAINT, PROP_DEFERRABLE, PROP_DEFERRED, PROP_REFER_TABLE, PROP_FOR_EACH, PROP_TIMING, PROP_EVENT, PROP_COLUMNS, PROP_ENABLE, PROP_WHEN, PROP_FUNCTION, PROP_ARGUMENTS, PROP_BODY, N_PROPS };
// Shared by all instances and filled only in class_init. Static storage starts zeroed, so slot 0
// stays null, as GObject expects of a property table.
static GParamSpec* props[N_PROPS];

// Generates the get_type function, which registers the type on first use. It refers to the
// class_init and init functions below by their exact names, so renaming either one breaks the
// build.
G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaTrigger, corvane_brennic_meta_model_meta_trigger, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    // The answer is fixed for the class, so the object argument is left unnamed; compare the view
    // class, where it depends on a property.
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER;
}

// The props lines may come in any order because the enum picks the slot, but the install call has
// to follow them, since it takes the filled table.
static void corvane_brennic_meta_model_meta_trigger_class_init(CorvaneBrennicMetaModelMetaTriggerClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_KIND] = meta::p_string("kind");
    props[PROP_TARGET] = meta::p_string("target");
    props[PROP_CONSTRAINT] = meta::p_bool("constraint");
    props[PROP_DEFERRABLE] = meta::p_string("deferrable");
    props[PROP_DEFERRED] = meta::p_string("deferred");
    // Property names use a dash where the C functions use an underscore. GObject's lookup by name
    // accepts either form.
    props[PROP_REFER_TABLE] = meta::p_string("refer-table");
    props[PROP_FOR_EACH] = meta::p_string("for-each");
    props[PROP_TIMING] = meta::p_string("timing");
    props[PROP_EVENT] = meta::p_string("event");
    props[PROP_COLUMNS] = meta::p_string("columns");
    // An explicit true is passed here, which the constraint property leaves out, so the two
    // booleans are not declared alike.
    props[PROP_ENABLE] = meta::p_bool("enable", true);
    props[PROP_WHEN] = meta::p_string("when");
    props[PROP_FUNCTION] = meta::p_string("function");
    props[PROP_ARGUMENTS] = meta::p_string("arguments");
    props[PROP_BODY] = meta::p_string("body");
    // The count includes the reserved slot: 16 is passed for 15 properties.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

// Nothing to set up per instance, but G_DEFINE_TYPE needs the function to exist.
static void corvane_brennic_meta_model_meta_trigger_init(CorvaneBrennicMetaModelMetaTrigger*) {}

// Leaves database, schema and name for the caller to set. The caller holds the reference that
// g_object_new returns.
CorvaneBrennicMetaModelMetaTrigger* corvane_brennic_meta_model_meta_trigger_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaTrigger*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER, nullptr));
}

CorvaneBrennicMetaModelMetaTrigger* corvane_brennic_meta_model_meta_trigger_new_with_names(const gchar* database, const gchar* schema,
                                                                                           const gchar* name) {
    // The names are checked before anything is allocated, so a null one logs a critical message
    // and returns null with no object to release. An empty string passes.
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = corvane_brennic_meta_model_meta_trigger_new();
    corvane_brennic_meta_model_meta_object_set_database(MO(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(MO(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(MO(self), name);
    return self;
}

// The string getters below follow this pattern: a null or wrongly typed self logs a critical
// message and yields the literal "". Since the result can be a literal, callers must not free it.
const gchar* corvane_brennic_meta_model_meta_trigger_get_kind(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_KIND]);
}
// The setters below follow this pattern: only self is checked, and value is handed on as it came,
// so the treatment of null rests with the store helper. A bad self changes nothing.
void corvane_brennic_meta_model_meta_trigger_set_kind(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_KIND], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_target(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_TARGET]);
}
// Independent of the kind: pointing a trigger from a table to a view takes a call to set_kind as
// well.
void corvane_brennic_meta_model_meta_trigger_set_target(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_TARGET], value);
}

// FALSE also comes back for a bad self, so it does not by itself prove an ordinary trigger.
gboolean corvane_brennic_meta_model_meta_trigger_get_constraint(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), FALSE);
    return meta::get_bool(self, props[PROP_CONSTRAINT]);
}
void corvane_brennic_meta_model_meta_trigger_set_constraint(CorvaneBrennicMetaModelMetaTrigger* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_bool(self, props[PROP_CONSTRAINT], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_deferrable(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_DEFERRABLE]);
}
// Text, not a boolean, and not tied to the constraint flag here: setting it does not turn the
// trigger into a constraint trigger.
void corvane_brennic_meta_model_meta_trigger_set_deferrable(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_DEFERRABLE], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_deferred(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_DEFERRED]);
}
void corvane_brennic_meta_model_meta_trigger_set_deferred(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_DEFERRED], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_refer_table(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_REFER_TABLE]);
}
void corvane_brennic_meta_model_meta_trigger_set_refer_table(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_REFER_TABLE], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_for_each(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_FOR_EACH]);
}
void corvane_brennic_meta_model_meta_trigger_set_for_each(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_FOR_EACH], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_timing(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_TIMING]);
}
void corvane_brennic_meta_model_meta_trigger_set_timing(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_TIMING], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_event(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_EVENT]);
}
// The text is not brought into one form here, so code that reads the event has to cope with both a
// comma and OR between the names.
void corvane_brennic_meta_model_meta_trigger_set_event(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_EVENT], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_columns(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_COLUMNS]);
}
void corvane_brennic_meta_model_meta_trigger_set_columns(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_COLUMNS], value);
}

// A bad self yields FALSE and therefore reads like a disabled trigger.
gboolean corvane_brennic_meta_model_meta_trigger_get_enable(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), FALSE);
    return meta::get_bool(self, props[PROP_ENABLE]);
}
void corvane_brennic_meta_model_meta_trigger_set_enable(CorvaneBrennicMetaModelMetaTrigger* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_bool(self, props[PROP_ENABLE], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_when(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_WHEN]);
}
void corvane_brennic_meta_model_meta_trigger_set_when(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_WHEN], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_function(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_FUNCTION]);
}
// Function and body are separate properties, and setting one does not clear the other.
void corvane_brennic_meta_model_meta_trigger_set_function(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_FUNCTION], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_arguments(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_ARGUMENTS]);
}
void corvane_brennic_meta_model_meta_trigger_set_arguments(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_ARGUMENTS], value);
}

const gchar* corvane_brennic_meta_model_meta_trigger_get_body(CorvaneBrennicMetaModelMetaTrigger* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self), "");
    return meta::get_string(self, props[PROP_BODY]);
}
void corvane_brennic_meta_model_meta_trigger_set_body(CorvaneBrennicMetaModelMetaTrigger* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(self));
    meta::set_string(self, props[PROP_BODY], value);
}
