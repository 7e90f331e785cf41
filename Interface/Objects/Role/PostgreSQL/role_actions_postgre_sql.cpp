#include "Interface/Objects/Role/PostgreSQL/role_actions_postgre_sql.hpp"

#include <string>
#include "Brennic/Meta/meta_store.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_sql.hpp"

struct CorvaneInterfaceObjectsRoleActionsPostgreSQLPrivate {
    std::string database, dbschema;
    CorvaneBrennicContractsDatabaseIConnection* connection = nullptr;  // not owned: the editor keeps it alive
    corvane::Ref<GeeHashMap> supported{corvane::adopt(corvane::brennic::meta::new_string_map())};
};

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

enum { PROP_0, PROP_CONNECTION, PROP_DATABASE, PROP_DBSCHEMA };

gchar** listed(bool ok, const roles::Statements& list) { return ok ? roles::to_strv(list) : nullptr; }
gchar* scripted(bool ok, const roles::Statements& list) { return ok ? roles::join(list) : nullptr; }

gchar** real_alter(Self* self, CorvaneBrennicMetaModelMetaRole* role_old, CorvaneBrennicMetaModelMetaRole* meta_role, gboolean masked,
                   GError** error) {
    roles::Statements list;
    return listed(roles::info_statements(priv(self)->connection, role_old, meta_role, false, masked, list, error), list);
}

GeeHashMap* real_load_supported(Self* self, GError**) { return GEE_HASH_MAP(g_object_ref(priv(self)->supported.get())); }

void iface_initialize(Actions* actions, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                      GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* p = priv(SELF(actions));
    p->connection = connection;
    p->database = database;
    p->dbschema = schema;
    GTask* task = g_task_new(actions, nullptr, callback, user_data);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void iface_initialize_finish(Actions*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

gchar** iface_roleinfo(Actions* actions, CorvaneBrennicMetaModelMetaRole* old_role, CorvaneBrennicMetaModelMetaRole* new_role, gboolean masked,
                       GError** error) {
    return CORVANE_INTERFACE_OBJECTS_ROLE_ACTIONS_POSTGRE_SQL_GET_CLASS(actions)->alter_meta_role(SELF(actions), old_role, new_role, masked, error);
}

gchar** iface_relation(Actions*, CorvaneBrennicMetaModelMetaRole* old_role, CorvaneBrennicMetaModelMetaRole* new_role, GError** error) {
    roles::Statements list;
    return listed(roles::relation_statements(old_role, new_role, list, error), list);
}

gchar** iface_privilege(Actions*, CorvaneBrennicMetaModelMetaRole* old_role, CorvaneBrennicMetaModelMetaRole* new_role, GError** error) {
    roles::Statements list;
    return listed(roles::privilege_statements(old_role, new_role, list, error), list);
}

}  // namespace

static void irole_actions_init(CorvaneInterfaceObjectsIRoleActionsInterface* iface) {
    iface->initialize = iface_initialize;
    iface->initialize_finish = iface_initialize_finish;
    iface->build_roleinfo_sql = iface_roleinfo;
    iface->build_relation_sql = iface_relation;
    iface->build_privilege_sql = iface_privilege;
    iface->load_supported_privileges = [](Actions* a, GError** e) {
        return corvane_interface_objects_role_actions_postgre_sql_load_supported_privileges(SELF(a), e);
    };
    iface->get_connection = [](Actions* a) { return priv(SELF(a))->connection; };
    iface->get_database = [](Actions* a) -> const gchar* { return priv(SELF(a))->database.c_str(); };
    iface->get_dbschema = [](Actions* a) -> const gchar* { return priv(SELF(a))->dbschema.c_str(); };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(SELF(obj));
    switch (id) {
    case PROP_CONNECTION: g_value_set_object(value, p->connection); break;
    case PROP_DATABASE: g_value_set_string(value, p->database.c_str()); break;
    case PROP_DBSCHEMA: g_value_set_string(value, p->dbschema.c_str()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_role_actions_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_role_actions_postgre_sql_class_init(CorvaneInterfaceObjectsRoleActionsPostgreSQLClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    klass->alter_meta_role = real_alter;
    klass->load_supported_privileges = real_load_supported;
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");
    g_object_class_override_property(oc, PROP_DATABASE, "database");
    g_object_class_override_property(oc, PROP_DBSCHEMA, "dbschema");
}

static void corvane_interface_objects_role_actions_postgre_sql_init(Self* self) { corvane::priv_construct(priv(self)); }

CorvaneInterfaceObjectsRoleActionsPostgreSQL* corvane_interface_objects_role_actions_postgre_sql_construct(GType type) {
    return SELF(g_object_new(type, nullptr));
}

CorvaneInterfaceObjectsRoleActionsPostgreSQL* corvane_interface_objects_role_actions_postgre_sql_new(void) {
    return corvane_interface_objects_role_actions_postgre_sql_construct(CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_ACTIONS_POSTGRE_SQL);
}

gchar** corvane_interface_objects_role_actions_postgre_sql_alter_meta_role(Self* self, CorvaneBrennicMetaModelMetaRole* role_old,
                                                                          CorvaneBrennicMetaModelMetaRole* meta_role, gboolean masked,
                                                                          GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(role_old != NULL, nullptr);
    g_return_val_if_fail(meta_role != NULL, nullptr);
    return CORVANE_INTERFACE_OBJECTS_ROLE_ACTIONS_POSTGRE_SQL_GET_CLASS(self)->alter_meta_role(self, role_old, meta_role, masked, error);
}

GeeHashMap* corvane_interface_objects_role_actions_postgre_sql_load_supported_privileges(Self* self, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return CORVANE_INTERFACE_OBJECTS_ROLE_ACTIONS_POSTGRE_SQL_GET_CLASS(self)->load_supported_privileges(self, error);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_grant_privileges(Self* self, const gchar* rolename, const gchar* type_with_name,
                                                                          const gchar* privileges, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(rolename != NULL, nullptr);
    g_return_val_if_fail(type_with_name != NULL, nullptr);
    g_return_val_if_fail(privileges != NULL, nullptr);
    roles::Statements list;
    return scripted(roles::grant_privileges(rolename, type_with_name, privileges, list, error), list);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_revoke_privileges(Self* self, const gchar* rolename, const gchar* type_with_name,
                                                                           const gchar* privileges, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(rolename != NULL, nullptr);
    g_return_val_if_fail(type_with_name != NULL, nullptr);
    g_return_val_if_fail(privileges != NULL, nullptr);
    roles::Statements list;
    return scripted(roles::revoke_privileges(rolename, type_with_name, privileges, list, error), list);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_update_privileges(Self* self, const gchar* rolename, const gchar* type_with_name,
                                                                           const gchar* privileges_old, const gchar* privileges_new,
                                                                           GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(rolename != NULL, nullptr);
    g_return_val_if_fail(type_with_name != NULL, nullptr);
    g_return_val_if_fail(privileges_old != NULL, nullptr);
    g_return_val_if_fail(privileges_new != NULL, nullptr);
    roles::Statements list;
    return scripted(roles::update_privileges(rolename, type_with_name, privileges_old, privileges_new, list, error), list);
}

gchar* corvane_interface_objects_role_actions_postgre_sql_extract_and_translate_privilege(Self* self, const gchar* privileges,
                                                                                         const gchar* rolename) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(privileges != NULL, nullptr);
    g_return_val_if_fail(rolename != NULL, nullptr);
    return g_strdup(roles::extract_and_translate_privilege(privileges, rolename).c_str());
}
