/*
 * Defines two GObject classes describing database principals, a role and a user derived from it,
 * on top of the shared catalogue base class. The role registers a password and two maps as GObject
 * properties, and its accessors reach the values through the property specs kept in one static
 * table. The user adds no state: it answers with a different object kind and forwards its
 * accessors to the role's. Both named constructors create an empty object first and then pass
 * through the same name-setting helper.
 */
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_store.hpp"

namespace meta = corvane::brennic::meta;

// GObject reserves property id 0, so real ids start at 1 and slot 0 of the table stays null.
// N_PROPS must remain last, because it sizes the table.
enum { PROP_0, PROP_PASSWORD, PROP_RELATIONS, PROP_PRIVILEGES, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(CorvaneBrennicMetaModelMetaRole, corvane_brennic_meta_model_meta_role, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)

static CorvaneProvidersContractsDBObject role_character(CorvaneBrennicMetaModelMetaObject*) { return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE; }

// Runs once, before the first instance exists. The accessors rely on this: a pointer that passes
// their type check implies that the props table is already filled.
static void corvane_brennic_meta_model_meta_role_class_init(CorvaneBrennicMetaModelMetaRoleClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = role_character;
    props[PROP_PASSWORD] = meta::p_string("password");
    props[PROP_RELATIONS] = meta::p_map("relations");
    props[PROP_PRIVILEGES] = meta::p_map("privileges");
    // Installing comes last because it needs the specs stored above.
    meta::install(G_OBJECT_CLASS(klass), props, N_PROPS);
}

static void corvane_brennic_meta_model_meta_role_init(CorvaneBrennicMetaModelMetaRole*) {}

namespace {
// Takes an untyped pointer so that both constructors can pass their own type; the cast macro
// checks it at run time. Null names become empty strings: "db", null, "app" gives database "db",
// schema "" and name "app".
void set_names(gpointer self, const gchar* database, const gchar* schema, const gchar* name, const gchar* extend) {
    auto* mo = CORVANE_BRENNIC_META_MODEL_META_OBJECT(self);
    corvane_brennic_meta_model_meta_object_set_database(mo, database ? database : "");
    corvane_brennic_meta_model_meta_object_set_schema(mo, schema ? schema : "");
    corvane_brennic_meta_model_meta_object_set_name(mo, name ? name : "");
    (void)extend;  // the opener's kind ("login", "server"…) narrows lists, not the role itself
}
}  // namespace

CorvaneBrennicMetaModelMetaRole* corvane_brennic_meta_model_meta_role_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaRole*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_ROLE, nullptr));
}

CorvaneBrennicMetaModelMetaRole* corvane_brennic_meta_model_meta_role_new_with_names(const gchar* database, const gchar* schema,
                                                                                  const gchar* name, const gchar* extend) {
    auto* self = corvane_brennic_meta_model_meta_role_new();
    set_names(self, database, schema, name, extend);
    return self;
}

const gchar* corvane_brennic_meta_model_meta_role_get_password(CorvaneBrennicMetaModelMetaRole* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(self), "");
    return meta::get_string(self, props[PROP_PASSWORD]);
}

void corvane_brennic_meta_model_meta_role_set_password(CorvaneBrennicMetaModelMetaRole* self, const gchar* value) {
    // A null or wrongly typed object logs a critical and leaves everything unchanged.
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(self));
    meta::set_string(self, props[PROP_PASSWORD], value);
}

GeeHashMap* corvane_brennic_meta_model_meta_role_get_relations(CorvaneBrennicMetaModelMetaRole* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(self), nullptr);
    return meta::get_map(self, props[PROP_RELATIONS]);
}

GeeHashMap* corvane_brennic_meta_model_meta_role_get_privileges(CorvaneBrennicMetaModelMetaRole* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(self), nullptr);
    return meta::get_map(self, props[PROP_PRIVILEGES]);
}

// ---- MetaUser ---------------------------------------------------------------------------------------

struct _CorvaneBrennicMetaModelMetaUser {
    // The parent must be the first member, so that a user pointer is also a valid role pointer.
    CorvaneBrennicMetaModelMetaRole parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneBrennicMetaModelMetaUser, corvane_brennic_meta_model_meta_user, CORVANE_BRENNIC_META_MODEL_TYPE_META_ROLE)

static CorvaneProvidersContractsDBObject user_character(CorvaneBrennicMetaModelMetaObject*) { return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER; }

// GObject copies the parent's class structure before this runs, so only the kind needs replacing.
// The role's three properties are inherited and are not installed again.
static void corvane_brennic_meta_model_meta_user_class_init(CorvaneBrennicMetaModelMetaUserClass* klass) {
    CORVANE_BRENNIC_META_MODEL_META_OBJECT_CLASS(klass)->character = user_character;
}

static void corvane_brennic_meta_model_meta_user_init(CorvaneBrennicMetaModelMetaUser*) {}

CorvaneBrennicMetaModelMetaUser* corvane_brennic_meta_model_meta_user_new(void) {
    return static_cast<CorvaneBrennicMetaModelMetaUser*>(g_object_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_USER, nullptr));
}

// Returns a new reference that the caller must release.
CorvaneBrennicMetaModelMetaUser* corvane_brennic_meta_model_meta_user_new_with_names(const gchar* database, const gchar* schema,
                                                                                  const gchar* name, const gchar* extend) {
    auto* self = corvane_brennic_meta_model_meta_user_new();
    set_names(self, database, schema, name, extend);
    return self;
}

// The forwarding functions below have no guard of their own. For null, the cast passes it through
// and the role function's check then returns its fallback: "" for the password, null for a map.
#define ROLE(self) CORVANE_BRENNIC_META_MODEL_META_ROLE(self)
const gchar* corvane_brennic_meta_model_meta_user_get_password(CorvaneBrennicMetaModelMetaUser* self) {
    return corvane_brennic_meta_model_meta_role_get_password(ROLE(self));
}
void corvane_brennic_meta_model_meta_user_set_password(CorvaneBrennicMetaModelMetaUser* self, const gchar* value) {
    corvane_brennic_meta_model_meta_role_set_password(ROLE(self), value);
}
GeeHashMap* corvane_brennic_meta_model_meta_user_get_relations(CorvaneBrennicMetaModelMetaUser* self) {
    return corvane_brennic_meta_model_meta_role_get_relations(ROLE(self));
}
GeeHashMap* corvane_brennic_meta_model_meta_user_get_privileges(CorvaneBrennicMetaModelMetaUser* self) {
    return corvane_brennic_meta_model_meta_role_get_privileges(ROLE(self));
}
