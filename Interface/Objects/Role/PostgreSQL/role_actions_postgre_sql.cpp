/*
 * Turns edits of a PostgreSQL role into SQL text, as a GObject that implements the IRoleActions
 * interface. A call through the interface lands in a slot filled by irole_actions_init; altering a
 * role and loading the supported privileges then go on through this class's own virtual methods.
 * The work itself is done by functions of corvane::ui::roles, and this class supplies their state
 * and the GObject plumbing. That state is the instance's private data, which has to be constructed
 * in instance init and destroyed in finalize. The grant, revoke, update and extract functions need
 * no state and use self for a null check alone.
 */
#include "Interface/Objects/Role/PostgreSQL/role_actions_postgre_sql.hpp"

#include "Common/private.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_actions_common.hpp"

// Deriving from ActionsState without adding fields lets the private data go wherever the roles
// functions take the base type.
struct CorvaneInterfaceObjectsRoleActionsPostgreSQLPrivate : corvane::ui::roles::ActionsState {};

static void irole_actions_init(CorvaneInterfaceObjectsIRoleActionsInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsRoleActionsPostgreSQL, corvane_interface_objects_role_actions_postgre_sql, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceObjectsRoleActionsPostgreSQL)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_IROLE_ACTIONS, irole_actions_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsRoleActionsPostgreSQL, corvane_interface_objects_role_actions_postgre_sql)

namespace {
using Self = CorvaneInterfaceObjectsRoleActionsPostgreSQL;
using Actions = CorvaneInterfaceObjectsIRoleActions;
namespace roles = corvane::ui::roles;
#define SELF(o) CORVANE_INTERFACE_OBJECTS_ROLE_ACTIONS_POSTGRE_SQL(o)
#define KLASS(o) CORVANE_INTERFACE_OBJECTS_ROLE_ACTIONS_POSTGRE_SQL_GET_CLASS(o)

// Passed to share_interface as a template argument, so that the shared interface methods can find
// this class's state from a bare interface pointer.
roles::ActionsState* state_of(Actions* actions) { return priv(SELF(actions)); }

gchar** real_alter(Self* self, CorvaneBrennicMetaModelMetaRole* role_old, CorvaneBrennicMetaModelMetaRole* meta_role, gboolean masked,
                   GError** error) {
    // Starts empty: info_statements gets it to fill, and its result goes to listed together with
    // the same list.
    roles::Statements list;
    return roles::listed(roles::info_statements(priv(self)->connection, role_old, meta_role, false, masked, list, error), list);
}

GeeHashMap* real_load_supported(Self* self, GError**) { return roles::supported_privileges(*priv(self)); }

}  // namespace

static void irole_actions_init(CorvaneInterfaceObjectsIRoleActionsInterface* iface) {
    // Runs before the two assignments below, so that those keep the last word on their slots.
    roles::share_interface<Actions, CorvaneBrennicMetaModelMetaRole, state_of>(iface);
    // Goes straight to the class slot, so a subclass that replaces alter_meta_role is honoured
    // here too; the null checks of the public function are not passed on this way.
    iface->build_roleinfo_sql = [](Actions* a, CorvaneBrennicMetaModelMetaRole* o, CorvaneBrennicMetaModelMetaRole* n, gboolean masked,
                                   GError** e) { return KLASS(a)->alter_meta_role(SELF(a), o, n, masked, e); };
    iface->load_supported_privileges = [](Actions* a, GError** e) {
        return corvane_interface_objects_role_actions_postgre_sql_load_supported_privileges(SELF(a), e);
    };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    roles::get_property(*priv(SELF(obj)), obj, id, value, pspec);
}

static void finalize(GObject* obj) {
    // GObject hands out private data as raw memory and runs no C++ destructor on it, so this is
    // the counterpart of priv_construct in instance init. It comes before the chain-up, while the
    // instance is still whole.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_role_actions_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_role_actions_postgre_sql_class_init(CorvaneInterfaceObjectsRoleActionsPostgreSQLClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    klass->alter_meta_role = real_alter;
    klass->load_supported_privileges = real_load_supported;
    roles::override_properties(oc);
}

static void corvane_interface_objects_role_actions_postgre_sql_init(Self* self) { corvane::priv_construct(priv(self)); }

CorvaneInterfaceObjectsRoleActionsPostgreSQL* corvane_interface_objects_role_actions_postgre_sql_construct(GType type) {
    // The type is a parameter so that a subclass can be created through the same function.
    return SELF(g_object_new(type, nullptr));
}

CorvaneInterfaceObjectsRoleActionsPostgreSQL* corvane_interface_objects_role_actions_postgre_sql_new(void) {
    return corvane_interface_objects_role_actions_postgre_sql_construct(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_ACTIONS_POSTGRE_SQL);
}

gchar** corvane_interface_objects_role_actions_postgre_sql_alter_meta_role(Self* self, CorvaneBrennicMetaModelMetaRole* role_old,
                                                                          CorvaneBrennicMetaModelMetaRole* meta_role, gboolean masked,
                                                                          GError** error) {
    // A null argument logs a critical and returns NULL without setting error, so NULL with an
    // unset error is a possible result.
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(role_old != NULL, nullptr);
    g_return_val_if_fail(meta_role != NULL, nullptr);
    return KLASS(self)->alter_meta_role(self, role_old, meta_role, masked, error);
}

GeeHashMap* corvane_interface_objects_role_actions_postgre_sql_load_supported_privileges(Self* self, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return KLASS(self)->load_supported_privileges(self, error);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_grant_privileges(Self* self, const gchar* rolename, const gchar* type_with_name,
                                                                          const gchar* privileges, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::grant_script(rolename, type_with_name, privileges, error);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_revoke_privileges(Self* self, const gchar* rolename, const gchar* type_with_name,
                                                                           const gchar* privileges, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::revoke_script(rolename, type_with_name, privileges, error);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_update_privileges(Self* self, const gchar* rolename, const gchar* type_with_name,
                                                                           const gchar* privileges_old, const gchar* privileges_new,
                                                                           GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return roles::update_script(rolename, type_with_name, privileges_old, privileges_new, error);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_extract_and_translate_privilege(Self* self, const gchar* privileges,
                                                                                         const gchar* rolename) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The privilege text comes first and the role name second, the reverse of the grant and revoke
    // functions. Both are plain strings, so the compiler does not notice a swap.
    return roles::privilege_list(privileges, rolename);
}
