#pragma once

#include <gio/gio.h>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_role.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_IROLE_ACTIONS (corvane_interface_objects_irole_actions_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIRoleActions, corvane_interface_objects_irole_actions, CORVANE_INTERFACE_OBJECTS, IROLE_ACTIONS,
                    GObject)

// The SQL maker of the role editor: compares the role as loaded with the role as edited and gives
// the statements that carry one into the other, as a statement list (statements without their ";",
// run each as it stands, never cut again; join_statements makes the script). Properties (read-only):
// "connection", "database", "dbschema".
//
// build_roleinfo_sql: the role itself (CREATE for a role not yet created, else RENAME, ALTER with
// only what changed, the password as a verifier, the comment). With `masked` the password is shown
// as asterisks and no verifier is computed (the SQL Preview); without it the verifier is made over
// the connection. build_relation_sql: GRANT/REVOKE of memberships both ways. build_privilege_sql:
// GRANT/REVOKE of object privileges. Each returns NULL with the reason when the edit cannot be
// written (no name, a connection limit that is no number, an unknown object type…).
struct _CorvaneInterfaceObjectsIRoleActionsInterface {
    GTypeInterface parent_iface;
    void (*initialize)(CorvaneInterfaceObjectsIRoleActions* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                       const gchar* schema, GAsyncReadyCallback callback, gpointer user_data);
    void (*initialize_finish)(CorvaneInterfaceObjectsIRoleActions* self, GAsyncResult* result);
    gchar** (*build_roleinfo_sql)(CorvaneInterfaceObjectsIRoleActions* self, CorvaneBrennicMetaModelMetaRole* role_old,
                                  CorvaneBrennicMetaModelMetaRole* role_new, gboolean masked, GError** error);
    gchar** (*build_relation_sql)(CorvaneInterfaceObjectsIRoleActions* self, CorvaneBrennicMetaModelMetaRole* role_old,
                                  CorvaneBrennicMetaModelMetaRole* role_new, GError** error);
    gchar** (*build_privilege_sql)(CorvaneInterfaceObjectsIRoleActions* self, CorvaneBrennicMetaModelMetaRole* role_old,
                                   CorvaneBrennicMetaModelMetaRole* role_new, GError** error);
    GeeHashMap* (*load_supported_privileges)(CorvaneInterfaceObjectsIRoleActions* self, GError** error);
    CorvaneBrennicContractsDatabaseIConnection* (*get_connection)(CorvaneInterfaceObjectsIRoleActions* self);
    const gchar* (*get_database)(CorvaneInterfaceObjectsIRoleActions* self);
    const gchar* (*get_dbschema)(CorvaneInterfaceObjectsIRoleActions* self);
};

void corvane_interface_objects_irole_actions_initialize(CorvaneInterfaceObjectsIRoleActions* self,
                                                        CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                                                        const gchar* schema, GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_irole_actions_initialize_finish(CorvaneInterfaceObjectsIRoleActions* self, GAsyncResult* result);
gchar** corvane_interface_objects_irole_actions_build_roleinfo_sql(CorvaneInterfaceObjectsIRoleActions* self,
                                                                   CorvaneBrennicMetaModelMetaRole* role_old,
                                                                   CorvaneBrennicMetaModelMetaRole* role_new, gboolean masked,
                                                                   GError** error);
gchar** corvane_interface_objects_irole_actions_build_relation_sql(CorvaneInterfaceObjectsIRoleActions* self,
                                                                   CorvaneBrennicMetaModelMetaRole* role_old,
                                                                   CorvaneBrennicMetaModelMetaRole* role_new, GError** error);
gchar** corvane_interface_objects_irole_actions_build_privilege_sql(CorvaneInterfaceObjectsIRoleActions* self,
                                                                    CorvaneBrennicMetaModelMetaRole* role_old,
                                                                    CorvaneBrennicMetaModelMetaRole* role_new, GError** error);
// A new reference to the map of privileges the maker supports (empty today).
GeeHashMap* corvane_interface_objects_irole_actions_load_supported_privileges(CorvaneInterfaceObjectsIRoleActions* self, GError** error);
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_irole_actions_get_connection(CorvaneInterfaceObjectsIRoleActions* self);
const gchar* corvane_interface_objects_irole_actions_get_database(CorvaneInterfaceObjectsIRoleActions* self);
const gchar* corvane_interface_objects_irole_actions_get_dbschema(CorvaneInterfaceObjectsIRoleActions* self);

// Offered to the editor's pages: the supported-privilege map, and the permission scope ("DATABASE"
// or "SERVER"). No page implements them yet.
#define CORVANE_INTERFACE_OBJECTS_TYPE_IPRIVILEGE_SUPPORT (corvane_interface_objects_iprivilege_support_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIPrivilegeSupport, corvane_interface_objects_iprivilege_support, CORVANE_INTERFACE_OBJECTS,
                    IPRIVILEGE_SUPPORT, GObject)
struct _CorvaneInterfaceObjectsIPrivilegeSupportInterface {
    GTypeInterface parent_iface;
    void (*support)(CorvaneInterfaceObjectsIPrivilegeSupport* self, GeeHashMap* privileges);
};
void corvane_interface_objects_iprivilege_support_support(CorvaneInterfaceObjectsIPrivilegeSupport* self, GeeHashMap* privileges);

#define CORVANE_INTERFACE_OBJECTS_TYPE_IPERMISSION_SUPPORT (corvane_interface_objects_ipermission_support_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIPermissionSupport, corvane_interface_objects_ipermission_support, CORVANE_INTERFACE_OBJECTS,
                    IPERMISSION_SUPPORT, GObject)
struct _CorvaneInterfaceObjectsIPermissionSupportInterface {
    GTypeInterface parent_iface;
    void (*support)(CorvaneInterfaceObjectsIPermissionSupport* self, const gchar* scope);
};
void corvane_interface_objects_ipermission_support_support(CorvaneInterfaceObjectsIPermissionSupport* self, const gchar* scope);

G_END_DECLS
