/*
 * Defines the GObject class that holds a table's rewrite rule. Class initialisation builds one
 * property spec per value and hands the array to the shared property store; from then on each
 * accessor checks the instance type and passes the object with its matching spec to that store.
 * The array is filled before the first instance exists, so an accessor that gets past its type
 * check finds its spec ready.
 */
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// PROP_0 fills slot 0, which GObject reserves as an invalid property id, so real ids start at 1.
// N_PROPS must stay last: here it is 7, six properties plus the unused slot.
enum { PROP_0, PROP_EVENT, PROP_ACTION, PROP_APPLY, PROP_ENABLE, PROP_WHERE, PROP_COMMANDS, N_PROPS };
static GParamSpec* props[N_PROPS];

// The macro generates the get_type function and expects the class_init and init functions below
// under exactly this prefix.
G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaRule, corvane_brennic_meta_model_meta_rule, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

static CorvaneProvidersContractsDBObject real_character(CorvaneBrennicMetaModelMetaObject*) {
    // Lets code that holds only a MetaObject pointer recognise a rule without a type cast.
    return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE;
}

static void corvane_brennic_meta_model_meta_rule_class_init(CorvaneBrennicMetaModelMetaRuleClass* klass) {
    // Replaces the virtual method for this class only: GObject copies the parent's class structure
    // before class_init runs, so the base class keeps its own.
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = real_character;
    props[PROP_EVENT] = meta::p_string("event");
    props[PROP_ACTION] = meta::p_string("action");
    props[PROP_APPLY] = meta::p_string("apply");
    // The default is true, so a rule built without touching this property counts as enabled.
    props[PROP_ENABLE] = meta::p_bool("enable", true);
    props[PROP_WHERE] = meta::p_string("where");
    props[PROP_COMMANDS] = meta::p_string("commands");
    // Must follow the assignments, because install reads entries 1 to 6; an id added to the enum
    // but not assigned above would reach it as null.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_rule_init(CorvaneBrennicMetaModelMetaRule*) {}

CorvaneBrennicMetaModelMetaRule* corvane_brennic_meta_model_meta_rule_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaRule*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE, nullptr));
}

CorvaneBrennicMetaModelMetaRule* corvane_brennic_meta_model_meta_rule_new_with_names(const gchar* database, const gchar* schema,
                                                                                     const gchar* name) {
    // The arguments are checked before the object is created, so a null name returns null with
    // nothing to release. An empty string passes.
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    auto* self = corvane_brennic_meta_model_meta_rule_new();
    corvane_brennic_meta_model_meta_object_set_database(MO(self), database);
    corvane_brennic_meta_model_meta_object_set_schema(MO(self), schema);
    corvane_brennic_meta_model_meta_object_set_name(MO(self), name);
    return self;
}

const gchar* corvane_brennic_meta_model_meta_rule_get_event(CorvaneBrennicMetaModelMetaRule* self) {
    // A wrong or null instance logs a critical and yields a static empty string, so callers get a
    // readable string in that case too.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self), "");
    return meta::get_string(self, props[PROP_EVENT]);
}
void corvane_brennic_meta_model_meta_rule_set_event(CorvaneBrennicMetaModelMetaRule* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self));
    // Setting "INSERT" on a rule that already holds "INSERT" emits no notify signal.
    meta::set_string(self, props[PROP_EVENT], value);
}

const gchar* corvane_brennic_meta_model_meta_rule_get_action(CorvaneBrennicMetaModelMetaRule* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self), "");
    return meta::get_string(self, props[PROP_ACTION]);
}
void corvane_brennic_meta_model_meta_rule_set_action(CorvaneBrennicMetaModelMetaRule* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self));
    meta::set_string(self, props[PROP_ACTION], value);
}

const gchar* corvane_brennic_meta_model_meta_rule_get_apply(CorvaneBrennicMetaModelMetaRule* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self), "");
    return meta::get_string(self, props[PROP_APPLY]);
}
void corvane_brennic_meta_model_meta_rule_set_apply(CorvaneBrennicMetaModelMetaRule* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self));
    meta::set_string(self, props[PROP_APPLY], value);
}

gboolean corvane_brennic_meta_model_meta_rule_get_enable(CorvaneBrennicMetaModelMetaRule* self) {
    // A failed type check yields FALSE, not the property's default of true, so a bad object reads
    // as a disabled rule.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self), FALSE);
    return meta::get_bool(self, props[PROP_ENABLE]);
}
void corvane_brennic_meta_model_meta_rule_set_enable(CorvaneBrennicMetaModelMetaRule* self, gboolean value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self));
    meta::set_bool(self, props[PROP_ENABLE], value);
}

const gchar* corvane_brennic_meta_model_meta_rule_get_where(CorvaneBrennicMetaModelMetaRule* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self), "");
    return meta::get_string(self, props[PROP_WHERE]);
}
void corvane_brennic_meta_model_meta_rule_set_where(CorvaneBrennicMetaModelMetaRule* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self));
    // The text is passed on as given: nothing here strips a leading WHERE, so the caller must
    // leave it out.
    meta::set_string(self, props[PROP_WHERE], value);
}

const gchar* corvane_brennic_meta_model_meta_rule_get_commands(CorvaneBrennicMetaModelMetaRule* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self), "");
    return meta::get_string(self, props[PROP_COMMANDS]);
}
void corvane_brennic_meta_model_meta_rule_set_commands(CorvaneBrennicMetaModelMetaRule* self, const gchar* value) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(self));
    meta::set_string(self, props[PROP_COMMANDS], value);
}
