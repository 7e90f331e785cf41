/*
 * Registers three GObject interfaces and gives each a set of C entry points that forward to the
 * implementing class. A call checks its arguments, fetches the interface table of the object's
 * class, and runs the function stored there if the class filled that slot. No state is kept here,
 * so results, errors and ownership pass through exactly as the implementation left them. A caller
 * starts the role maker with the initialize pair and then asks it for statement lists, while the
 * two support interfaces carry one value to an object that accepts it.
 */
#include "Interface/Objects/Role/irole_actions.hpp"

#include "Brennic/Contracts/Database/iconnection.hpp"

// G_TYPE_OBJECT is the prerequisite: a class has to derive from GObject before it can implement
// this interface, which the properties installed below also rely on.
G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIRoleActions, corvane_interface_objects_irole_actions, G_TYPE_OBJECT)

static void corvane_interface_objects_irole_actions_default_init(CorvaneInterfaceObjectsIRoleActionsInterface* iface) {
    // Installing a property on an interface only declares it. Each implementing class must supply
    // it, normally with g_object_class_override_property, and answer it in its own get_property.
    // G_PARAM_STATIC_STRINGS lets GObject keep the pointer to the name instead of copying it,
    // which is fine for a literal.
    g_object_interface_install_property(iface, g_param_spec_object("connection", nullptr, nullptr, G_TYPE_OBJECT,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(iface, g_param_spec_string("database", nullptr, nullptr, nullptr,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(iface, g_param_spec_string("dbschema", nullptr, nullptr, nullptr,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

// Looks up the table by the class of the instance and makes no null check, so the guards in each
// function must come before its first use.
#define IFACE(self) CORVANE_INTERFACE_OBJECTS_IROLE_ACTIONS_GET_IFACE(self)

// The callback is handed on untouched and is not called from here. If the class leaves the slot
// empty, the call returns quietly and the callback does not run, so an implementation that callers
// wait on must fill it.
void corvane_interface_objects_irole_actions_initialize(CorvaneInterfaceObjectsIRoleActions* self,
                                                        CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                                                        const gchar* schema, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IROLE_ACTIONS(self));
    if (IFACE(self)->initialize) IFACE(self)->initialize(self, connection, database, schema, callback, user_data);
}

// Meant to be called from the callback with the result it received. There is no GError parameter,
// so this step has no error of its own to hand back.
void corvane_interface_objects_irole_actions_initialize_finish(CorvaneInterfaceObjectsIRoleActions* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IROLE_ACTIONS(self));
    if (IFACE(self)->initialize_finish) IFACE(self)->initialize_finish(self, result);
}

// Both roles must be objects even when the role is being created: the PostgreSQL statements
// recognise a new role by its empty old name, not by a NULL role_old.
gchar** corvane_interface_objects_irole_actions_build_roleinfo_sql(CorvaneInterfaceObjectsIRoleActions* self,
                                                                   CorvaneBrennicMetaModelMetaRole* role_old,
                                                                   CorvaneBrennicMetaModelMetaRole* role_new, gboolean masked,
                                                                   GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(role_old != NULL, nullptr);
    g_return_val_if_fail(role_new != NULL, nullptr);
    // NULL can arrive with `error` unset, when the slot is empty or a guard above failed. Callers
    // should therefore test the returned list first and not read error->message unseen.
    return IFACE(self)->build_roleinfo_sql ? IFACE(self)->build_roleinfo_sql(self, role_old, role_new, masked, error) : nullptr;
}

gchar** corvane_interface_objects_irole_actions_build_relation_sql(CorvaneInterfaceObjectsIRoleActions* self,
                                                                   CorvaneBrennicMetaModelMetaRole* role_old,
                                                                   CorvaneBrennicMetaModelMetaRole* role_new, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(role_old != NULL, nullptr);
    g_return_val_if_fail(role_new != NULL, nullptr);
    // Takes no `masked` flag, unlike the role statements, since memberships contain no password to
    // hide.
    return IFACE(self)->build_relation_sql ? IFACE(self)->build_relation_sql(self, role_old, role_new, error) : nullptr;
}

gchar** corvane_interface_objects_irole_actions_build_privilege_sql(CorvaneInterfaceObjectsIRoleActions* self,
                                                                    CorvaneBrennicMetaModelMetaRole* role_old,
                                                                    CorvaneBrennicMetaModelMetaRole* role_new, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(role_old != NULL, nullptr);
    g_return_val_if_fail(role_new != NULL, nullptr);
    return IFACE(self)->build_privilege_sql ? IFACE(self)->build_privilege_sql(self, role_old, role_new, error) : nullptr;
}

GeeHashMap* corvane_interface_objects_irole_actions_load_supported_privileges(CorvaneInterfaceObjectsIRoleActions* self, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    // A NULL map means no answer was given, which differs from an empty map, the answer of a maker
    // that lists no privileges.
    return IFACE(self)->load_supported_privileges ? IFACE(self)->load_supported_privileges(self, error) : nullptr;
}

CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_irole_actions_get_connection(CorvaneInterfaceObjectsIRoleActions* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The wrapper adds no reference to what the getter returns.
    return IFACE(self)->get_connection ? IFACE(self)->get_connection(self) : nullptr;
}

const gchar* corvane_interface_objects_irole_actions_get_database(CorvaneInterfaceObjectsIRoleActions* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->get_database ? IFACE(self)->get_database(self) : nullptr;
}

const gchar* corvane_interface_objects_irole_actions_get_dbschema(CorvaneInterfaceObjectsIRoleActions* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return IFACE(self)->get_dbschema ? IFACE(self)->get_dbschema(self) : nullptr;
}

// Has no properties, hence the empty default_init, which G_DEFINE_INTERFACE still requires to
// exist.
G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIPrivilegeSupport, corvane_interface_objects_iprivilege_support, G_TYPE_OBJECT)
static void corvane_interface_objects_iprivilege_support_default_init(CorvaneInterfaceObjectsIPrivilegeSupportInterface*) {}
void corvane_interface_objects_iprivilege_support_support(CorvaneInterfaceObjectsIPrivilegeSupport* self, GeeHashMap* privileges) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IPRIVILEGE_SUPPORT(self));
    auto* iface = CORVANE_INTERFACE_OBJECTS_IPRIVILEGE_SUPPORT_GET_IFACE(self);
    // An empty slot makes this a no-op, so the map can be offered to a page that has no use for
    // it.
    if (iface->support) iface->support(self, privileges);
}

G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIPermissionSupport, corvane_interface_objects_ipermission_support, G_TYPE_OBJECT)
static void corvane_interface_objects_ipermission_support_default_init(CorvaneInterfaceObjectsIPermissionSupportInterface*) {}
void corvane_interface_objects_ipermission_support_support(CorvaneInterfaceObjectsIPermissionSupport* self, const gchar* scope) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IPERMISSION_SUPPORT(self));
    auto* iface = CORVANE_INTERFACE_OBJECTS_IPERMISSION_SUPPORT_GET_IFACE(self);
    // The scope string is passed as it is, without a check of its value or of NULL, so the
    // implementation has to handle whatever the caller sends.
    if (iface->support) iface->support(self, scope);
}
