#pragma once

#include <glib-object.h>
#include "Interface/Objects/Role/irole_actions.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_ACTIONS_POSTGRE_SQL (corvane_interface_objects_role_actions_postgre_sql_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsRoleActionsPostgreSQL, corvane_interface_objects_role_actions_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                         ROLE_ACTIONS_POSTGRE_SQL, GObject)

// The PostgreSQL SQL maker of the role editor (IRoleActions). Statement lists throughout (see
// IRoleActions); the privilege makers' public forms return scripts ("stmt;\n" each).
struct _CorvaneInterfaceObjectsRoleActionsPostgreSQLClass {
    GObjectClass parent_class;
    gchar** (*alter_meta_role)(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self, CorvaneBrennicMetaModelMetaRole* role_old,
                               CorvaneBrennicMetaModelMetaRole* meta_role, gboolean masked, GError** error);
    GeeHashMap* (*load_supported_privileges)(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self, GError** error);
    gpointer padding[4];
};

CorvaneInterfaceObjectsRoleActionsPostgreSQL* corvane_interface_objects_role_actions_postgre_sql_new(void);
CorvaneInterfaceObjectsRoleActionsPostgreSQL* corvane_interface_objects_role_actions_postgre_sql_construct(GType type);
// RENAME, ALTER ROLE with what changed, the password verifier (masked: '********') and the comment.
gchar** corvane_interface_objects_role_actions_postgre_sql_alter_meta_role(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self,
                                                                          CorvaneBrennicMetaModelMetaRole* role_old,
                                                                          CorvaneBrennicMetaModelMetaRole* meta_role, gboolean masked,
                                                                          GError** error);
GeeHashMap* corvane_interface_objects_role_actions_postgre_sql_load_supported_privileges(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self,
                                                                                        GError** error);
// GRANT / REVOKE / the difference of two privilege lists for one "TYPE=title"; NULL with the
// reason for an unknown type or privilege.
gchar* corvane_interface_objects_role_actions_postgre_sql_grant_privileges(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self,
                                                                          const gchar* rolename, const gchar* type_with_name,
                                                                          const gchar* privileges, GError** error);
gchar* corvane_interface_objects_role_actions_postgre_sql_revoke_privileges(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self,
                                                                           const gchar* rolename, const gchar* type_with_name,
                                                                           const gchar* privileges, GError** error);
gchar* corvane_interface_objects_role_actions_postgre_sql_update_privileges(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self,
                                                                           const gchar* rolename, const gchar* type_with_name,
                                                                           const gchar* privileges_old, const gchar* privileges_new,
                                                                           GError** error);
// The role's privilege list in an ACL text ("SELECT=true,UPDATE=false"; "" without an entry).
gchar* corvane_interface_objects_role_actions_postgre_sql_extract_and_translate_privilege(CorvaneInterfaceObjectsRoleActionsPostgreSQL* self,
                                                                                         const gchar* privileges, const gchar* rolename);

G_END_DECLS
