/*
 * Turns changes to a PostgreSQL user into role statements, and itself runs the two that switch
 * login on and off. Lock, unlock, alter and the supported privileges go through class slots that a
 * derived type can replace, whether the call comes by the interface or by a public function. The
 * grant, revoke, update and privilege list functions have no slot and pass straight to the helpers
 * shared with roles. Each instance keeps one shared-type state, which holds the connection that
 * the default slots work with.
 */
#include "Interface/Objects/User/PostgreSQL/user_actions_postgre_sql.hpp"

#include <string>
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_actions_common.hpp"

// Adds nothing of its own: deriving from the shared state lets the role helpers work on a user
// object's private part directly.
struct CorvaneInterfaceObjectsUserActionsPostgreSQLPrivate : corvane::ui::roles::ActionsState {};

static void iuser_actions_init(CorvaneInterfaceObjectsIUserActionsInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsUserActionsPostgreSQL, corvane_interface_objects_user_actions_postgre_sql, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceObjectsUserActionsPostgreSQL)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_IUSER_ACTIONS, iuser_actions_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsUserActionsPostgreSQL, corvane_interface_objects_user_actions_postgre_sql)

namespace {
using Self = CorvaneInterfaceObjectsUserActionsPostgreSQL;
using Actions = CorvaneInterfaceObjectsIUserActions;
namespace roles = corvane::ui::roles;
#define SELF(o) CORVANE_INTERFACE_OBJECTS_USER_ACTIONS_POSTGRE_SQL(o)
#define KLASS(o) CORVANE_INTERFACE_OBJECTS_USER_ACTIONS_POSTGRE_SQL_GET_CLASS(o)
#define ROLE(o) CORVANE_BRENNIC_META_MODEL_META_ROLE(o)

// Given to share_interface below as its way from an interface pointer to the state. The result
// points into the instance and lives only as long as it does.
roles::ActionsState* state_of(Actions* actions) { return priv(SELF(actions)); }

// Runs at once, outside any script of the editor. For the user App User with login false it sends
// ALTER ROLE "App User" WITH NOLOGIN.
gboolean run_login(Self* self, const gchar* username, bool login, GError** error) {
    auto* connection = priv(self)->connection;
    // Without a connection the call fails with an error rather than reaching the execute call with
    // null.
    if (!connection) {
        g_set_error_literal(error, g_quark_from_static_string("UI"), -1, "The user actions have no connection.");
        return FALSE;
    }
    // PostgreSQL takes no bound parameters in ALTER ROLE, so the name has to be part of the text
    // and is quoted as an identifier.
    std::string sql = "ALTER ROLE " + corvane::brennic::sql::quote_ident(username) + (login ? " WITH LOGIN" : " WITH NOLOGIN");
    // The caller may pass a null error, which would hide a failure. The local one shows it in
    // every case, and g_propagate_error hands it over, or frees it if the caller wants none.
    GError* e = nullptr;
    corvane_brennic_contracts_database_iconnection_execute_no_query(connection, sql.c_str(), nullptr, &e);
    if (e) {
        g_propagate_error(error, e);
        return FALSE;
    }
    return TRUE;
}

// Locking stops new logins; PostgreSQL leaves sessions that are already open running.
gboolean real_lock(Self* self, const gchar* username, GError** error) { return run_login(self, username, false, error); }
gboolean real_unlock(Self* self, const gchar* username, GError** error) { return run_login(self, username, true, error); }

// A PostgreSQL user is a role, so both users are passed on as MetaRole to the shared builder, and
// the statements it collects come back as a string list.
gchar** real_alter(Self* self, CorvaneBrennicMetaModelMetaUser* user_old, CorvaneBrennicMetaModelMetaUser* meta_user, gboolean masked,
                   GError** error) {
    roles::Statements list;
    return roles::listed(roles::info_statements(priv(self)->connection, ROLE(user_old), ROLE(meta_user), true, masked, list, error), list);
}

// The answer comes from the shared helper, which gets no error to fill, so this default never
// reports one.
GeeHashMap* real_load_supported(Self* self, GError**) { return roles::supported_privileges(*priv(self)); }

}  // namespace

static void iuser_actions_init(CorvaneInterfaceObjectsIUserActionsInterface* iface) {
    // Called before the assignments below, so that the entries set here are the ones that stay.
    roles::share_interface<Actions, CorvaneBrennicMetaModelMetaUser, state_of>(iface);
    iface->lock_meta_user = [](Actions* a, const gchar* u, GError** e) { return corvane_interface_objects_user_actions_postgre_sql_lock_meta_user(SELF(a), u, e); };
    iface->unlock_meta_user = [](Actions* a, const gchar* u, GError** e) {
        return corvane_interface_objects_user_actions_postgre_sql_unlock_meta_user(SELF(a), u, e);
    };
    // Calls the slot directly, unlike the other three entries, so the null checks of the public
    // function do not apply: a null user reaches alter_meta_user this way.
    iface->build_userinfo_sql = [](Actions* a, CorvaneBrennicMetaModelMetaUser* o, CorvaneBrennicMetaModelMetaUser* n, gboolean masked, GError** e) {
        return KLASS(a)->alter_meta_user(SELF(a), o, n, masked, e);
    };
    iface->load_supported_privileges = [](Actions* a, GError** e) {
        return corvane_interface_objects_user_actions_postgre_sql_load_supported_privileges(SELF(a), e);
    };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    roles::get_property(*priv(SELF(obj)), obj, id, value, pspec);
}

// The state is destroyed before chaining up, because the instance memory does not outlast the
// parent's finalize.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_user_actions_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_user_actions_postgre_sql_class_init(CorvaneInterfaceObjectsUserActionsPostgreSQLClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    // Set before the properties are overridden: GObject refuses a readable property on a class
    // that has no get_property.
    oc->get_property = get_property;
    oc->finalize = finalize;
    klass->lock_meta_user = real_lock;
    klass->unlock_meta_user = real_unlock;
    klass->alter_meta_user = real_alter;
    klass->load_supported_privileges = real_load_supported;
    roles::override_properties(oc);
}

// GObject hands over zeroed memory; the C++ state in it must be constructed before its first use.
static void corvane_interface_objects_user_actions_postgre_sql_init(Self* self) { corvane::priv_construct(priv(self)); }

// A derived type passes its own type here, so the object is created with that type's slots.
CorvaneInterfaceObjectsUserActionsPostgreSQL* corvane_interface_objects_user_actions_postgre_sql_construct(GType type) {
    return SELF(g_object_new(type, nullptr));
}

CorvaneInterfaceObjectsUserActionsPostgreSQL* corvane_interface_objects_user_actions_postgre_sql_new(void) {
    return corvane_interface_objects_user_actions_postgre_sql_construct(CORVANE_INTERFACE_OBJECTS_TYPE_USER_ACTIONS_POSTGRE_SQL);
}

// A null argument logs a critical and returns FALSE with the error left unset, so callers must not
// read the error's message without testing it. The unlock function does the same.
gboolean corvane_interface_objects_user_actions_postgre_sql_lock_meta_user(Self* self, const gchar* username, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(username != NULL, FALSE);
    return KLASS(self)->lock_meta_user(self, username, error);
}

gboolean corvane_interface_objects_user_actions_postgre_sql_unlock_meta_user(Self* self, const gchar* username, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(username != NULL, FALSE);
    return KLASS(self)->unlock_meta_user(self, username, error);
}

// Null comes back for a missing argument as well as from a slot that returns null; in the first
// case no error is set.
gchar** corvane_interface_objects_user_actions_postgre_sql_alter_meta_user(Self* self, CorvaneBrennicMetaModelMetaUser* user_old,
                                                                          CorvaneBrennicMetaModelMetaUser* meta_user, gboolean masked,
                                                                          GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(user_old != NULL, nullptr);
    g_return_val_if_fail(meta_user != NULL, nullptr);
    return KLASS(self)->alter_meta_user(self, user_old, meta_user, masked, error);
}

GeeHashMap* corvane_interface_objects_user_actions_postgre_sql_load_supported_privileges(Self* self, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return KLASS(self)->load_supported_privileges(self, error);
}

// The instance is only checked, not used: the script depends on the arguments alone. This also
// holds for the three functions below.
gchar* corvane_interface_objects_user_actions_postgre_sql_grant_privileges(Self* self, const gchar* username, const gchar* type_with_name,
                                                                          const gchar* privileges, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::grant_script(username, type_with_name, privileges, error);
}

gchar* corvane_interface_objects_user_actions_postgre_sql_revoke_privileges(Self* self, const gchar* username, const gchar* type_with_name,
                                                                           const gchar* privileges, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::revoke_script(username, type_with_name, privileges, error);
}

gchar* corvane_interface_objects_user_actions_postgre_sql_update_privileges(Self* self, const gchar* username, const gchar* type_with_name,
                                                                           const gchar* privileges_old, const gchar* privileges_new,
                                                                           GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::update_script(username, type_with_name, privileges_old, privileges_new, error);
}

gchar* corvane_interface_objects_user_actions_postgre_sql_extract_and_translate_privilege(Self* self, const gchar* privileges,
                                                                                         const gchar* username) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::privilege_list(privileges, username);
}
