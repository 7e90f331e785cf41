#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL (corvane_interface_objects_function_advanced_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL, corvane_interface_objects_function_advanced_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, FUNCTION_ADVANCED_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The Advanced tab of the routine editor: owner (the connection's roles), language and security,
// each behind an empty entry, stored in the MetaFunction's attributes OWNER, LANGUAGE and "EXTERNAL
// SECURITY". Load selects the stored values; one that a list lacks (a NOLOGIN owner, a language
// such as plpython3u) is added to that list and selected, so a save writes it back instead of
// nothing. Save writes a key only when its combo has a value. Every choice makes the page dirty and
// emits "changed"; initialize and load leave it clean.
CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL* corvane_interface_objects_function_advanced_postgre_sql_new(void);
// The "changed" handler of the three combos.
void corvane_interface_objects_function_advanced_postgre_sql_widget_value_changed_handler(
    CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL* self);

G_END_DECLS
