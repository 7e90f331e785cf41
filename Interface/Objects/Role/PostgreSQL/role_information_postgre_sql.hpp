#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL (corvane_interface_objects_role_information_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRoleInformationPostgreSQL, corvane_interface_objects_role_information_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, ROLE_INFORMATION_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The first tab of the role editor: id and name, "Can login" with password and confirmation,
// connection limit, expiry date (a calendar), comment and the six attribute switches. Load shows a
// MetaRole; save writes the name (trimmed), the password as typed, LOGIN, CONNECTION_LIMIT,
// VALID_UNTIL, COMMENT and the switches ("true"/"false"). Every edit, "Can login" included, makes the
// page dirty and emits "changed". A confirmation that differs from the password marks both entries
// "error" (else "success"); the editor refuses to save while they differ.
CorvaneInterfaceObjectsRoleInformationPostgreSQL* corvane_interface_objects_role_information_postgre_sql_new(void);

// Whether the page's password and its confirmation differ (the role and the user page alike).
gboolean corvane_interface_objects_information_page_passwords_differ(CorvaneInterfaceObjectsWorkPage* page);

G_END_DECLS
