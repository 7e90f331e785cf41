#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_RELATION_POSTGRE_SQL (corvane_interface_objects_role_relation_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRoleRelationPostgreSQL, corvane_interface_objects_role_relation_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                     ROLE_RELATION_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The "Relation" tab of the role editor: every role of the server under "Member of roles" (the
// groups the edited role belongs to) and again under "Role owned members" (the roles that belong to
// it), each with a switch and "With admin option", which can be ticked only while the switch is on
// and is cleared when it goes off. The roles are read once by initialize (asynchronously); the rows
// of an expander are built when it is first opened, 200 at a time: a last row ("N more roles",
// button "Show more", named "show_more") builds the next ones. Load shows
// the relations map of a MetaRole ("group=member" → "true"/"false", the admin option) and leaves
// out the role itself; save writes one entry per switched-on membership, built with the name the
// information tab has just written. Every switch and tick makes the page dirty and emits "changed".
CorvaneInterfaceObjectsRoleRelationPostgreSQL* corvane_interface_objects_role_relation_postgre_sql_new(void);

// Whether the page (role or user) could not read the server's roles: its rows are then missing, and
// a save would take every membership away; the editor refuses to make a script while it is so.
gboolean corvane_interface_objects_relation_page_failed(CorvaneInterfaceObjectsWorkPage* page);

// The number of rows now built under "Member of roles" (`groups`) or "Role owned members".
guint corvane_interface_objects_relation_page_built_rows(CorvaneInterfaceObjectsWorkPage* page, gboolean groups);

G_END_DECLS
