#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

// One object's privileges in the "Privilege" tab: an expander row named after the object type and
// titled after the object, with one switch per privilege that applies to the type (SELECT … USAGE,
// in that order) and beside each "With admin option", which stands for the grant option: it can be
// ticked only while its privilege is on and is cleared when the privilege goes off. The master
// switch in the row's header turns every privilege on or off and leaves the grant options unticked.
// The privilege rows are built when the row is first expanded; until then the row keeps their state.
// Property "dirty" (read-only): a switch or a tick changed since initialize or load.
#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_PRIVILEGES_POSTGRE_SQL_TEMPLATE (corvane_interface_objects_role_privileges_postgre_sql_template_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate, corvane_interface_objects_role_privileges_postgre_sql_template,
                     CORVANE_INTERFACE_OBJECTS, ROLE_PRIVILEGES_POSTGRE_SQL_TEMPLATE, AdwExpanderRow)

CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate* corvane_interface_objects_role_privileges_postgre_sql_template_new(void);
// Names the row after `type` ("TABLE", "DATABASE", …) and takes the privileges that apply to it.
void corvane_interface_objects_role_privileges_postgre_sql_template_initialize(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate* self,
                                                                               const gchar* type);
// Shows a privileges value ("SELECT=true,UPDATE=false": on, and whether with grant option).
void corvane_interface_objects_role_privileges_postgre_sql_template_load(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate* self,
                                                                         const gchar* privileges);
// The value of the switched-on privileges, in table order ("" when none); a new string.
gchar* corvane_interface_objects_role_privileges_postgre_sql_template_save(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate* self);
gboolean corvane_interface_objects_role_privileges_postgre_sql_template_get_dirty(CorvaneInterfaceObjectsRolePrivilegesPostgreSQLTemplate* self);

// The "Privilege" tab of the role editor: pickers for the object type, the database, the schema and
// the object, a button that adds a row for the chosen object, and the rows ("Object privilege
// list"). Load shows one row per entry of the MetaRole's privileges map ("TYPE=title" → value);
// save writes one entry per row. The picker queries run on the page's connection with the chosen
// names as literals. Adding a row and every switch or tick in a row make the page dirty and emit
// "changed".
#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_PRIVILEGE_POSTGRE_SQL (corvane_interface_objects_role_privilege_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRolePrivilegePostgreSQL, corvane_interface_objects_role_privilege_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                     ROLE_PRIVILEGE_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

CorvaneInterfaceObjectsRolePrivilegePostgreSQL* corvane_interface_objects_role_privilege_postgre_sql_new(void);

// The privilege rows of a role or user privilege page, in order (borrowed; rows a load has not
// built yet are not among them).
GList* corvane_interface_objects_privilege_page_get_rows(CorvaneInterfaceObjectsWorkPage* page);
// The number of loaded objects whose rows are not built yet: a load builds the first 50, and the
// button "Show N more objects" (named "show_more") under the rows the next 50.
guint corvane_interface_objects_privilege_page_pending_rows(CorvaneInterfaceObjectsWorkPage* page);

G_END_DECLS
