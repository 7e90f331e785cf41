#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL (corvane_interface_objects_user_information_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsUserInformationPostgreSQL, corvane_interface_objects_user_information_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, USER_INFORMATION_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The first tab ("General") of the user editor: the role page over a MetaUser. Its switches and
// "Can login" read a value as on when it is exactly "true" or starts with a number above 0; an
// unknown id shows empty.
CorvaneInterfaceObjectsUserInformationPostgreSQL* corvane_interface_objects_user_information_postgre_sql_new(void);

G_END_DECLS
