/*
 * Two widget types for editing privileges: an expander row derived from AdwExpanderRow and a work
 * page derived from CorvaneInterfaceObjectsWorkPage. The row takes a type string through
 * initialize and a privileges string through load, and save gives a string back.
 */
#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

// The user editor's twins of the role privilege page and its rows, over a MetaUser.
#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_PRIVILEGES_TEMPLATE_POSTGRE_SQL (corvane_interface_objects_user_privileges_template_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL, corvane_interface_objects_user_privileges_template_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, USER_PRIVILEGES_TEMPLATE_POSTGRE_SQL, AdwExpanderRow)

CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL* corvane_interface_objects_user_privileges_template_postgre_sql_new(void);
// The constructor takes no arguments, so the type string arrives here, in a separate call after
// it.
void corvane_interface_objects_user_privileges_template_postgre_sql_initialize(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL* self,
                                                                               const gchar* type);
void corvane_interface_objects_user_privileges_template_postgre_sql_load(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL* self,
                                                                         const gchar* privileges);
// The return type is a non-const gchar*, which by GLib convention is the caller's to release with
// g_free.
gchar* corvane_interface_objects_user_privileges_template_postgre_sql_save(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL* self);
gboolean corvane_interface_objects_user_privileges_template_postgre_sql_get_dirty(CorvaneInterfaceObjectsUserPrivilegesTemplatePostgreSQL* self);

#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_PRIVILEGE_POSTGRE_SQL (corvane_interface_objects_user_privilege_postgre_sql_get_type())
// A final type keeps its instance struct out of the header, so code that includes it works through
// pointers and these functions.
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsUserPrivilegePostgreSQL, corvane_interface_objects_user_privilege_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                     USER_PRIVILEGE_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

CorvaneInterfaceObjectsUserPrivilegePostgreSQL* corvane_interface_objects_user_privilege_postgre_sql_new(void);

G_END_DECLS
