#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_TRIGGER (corvane_interface_objects_postgre_sql_page_trigger_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsPostgreSQLPageTrigger, corvane_interface_objects_postgre_sql_page_trigger,
                         CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_TRIGGER, CorvaneInterfaceObjectsWorkPage)

// The "Triggers" tab of the table designer: one row per trigger of the edited table (name, level,
// time, the four events, UPDATE OF columns, enabled, comment) and, for the first selected one, its
// WHEN condition, function and arguments, and its constraint settings. The schema choosers only
// reload the function and table lists below them. An IListActions and ITablePage of meta type 41.
struct _CorvaneInterfaceObjectsPostgreSQLPageTriggerClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsPostgreSQLPageTrigger* corvane_interface_objects_postgre_sql_page_trigger_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsPostgreSQLPageTrigger* corvane_interface_objects_postgre_sql_page_trigger_construct(GType object_type);

G_END_DECLS
