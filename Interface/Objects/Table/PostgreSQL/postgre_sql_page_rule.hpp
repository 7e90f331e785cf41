#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_RULE (corvane_interface_objects_postgre_sql_page_rule_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsPostgreSQLPageRule, corvane_interface_objects_postgre_sql_page_rule,
                         CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_RULE, CorvaneInterfaceObjectsWorkPage)

// The "Rules" tab of the table designer: one row per rule of the edited table (name, event, action,
// enabled, apply mode, comment) and, for the first selected one, its condition and commands. An
// IListActions and ITablePage of meta type 33 (rule).
struct _CorvaneInterfaceObjectsPostgreSQLPageRuleClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsPostgreSQLPageRule* corvane_interface_objects_postgre_sql_page_rule_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsPostgreSQLPageRule* corvane_interface_objects_postgre_sql_page_rule_construct(GType object_type);

G_END_DECLS
