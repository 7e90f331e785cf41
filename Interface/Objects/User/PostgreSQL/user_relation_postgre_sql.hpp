#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_RELATION_POSTGRE_SQL (corvane_interface_objects_user_relation_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsUserRelationPostgreSQL, corvane_interface_objects_user_relation_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                     USER_RELATION_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The "Relation" tab of the user editor: the role page's twin over a MetaUser.
CorvaneInterfaceObjectsUserRelationPostgreSQL* corvane_interface_objects_user_relation_postgre_sql_new(void);

G_END_DECLS
