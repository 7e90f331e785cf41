#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_UNIQUE (corvane_interface_objects_postgre_sql_page_unique_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsPostgreSQLPageUnique, corvane_interface_objects_postgre_sql_page_unique,
                         CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_UNIQUE, CorvaneInterfaceObjectsWorkPage)

// The "Uniques" tab of the table designer: one row per UNIQUE constraint of the edited table (name,
// columns, comment) and, for the first selected one, its deferrable setting, table space, included
// columns and storage parameters. An IListActions and ITablePage of meta type 43 (unique).
struct _CorvaneInterfaceObjectsPostgreSQLPageUniqueClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsPostgreSQLPageUnique* corvane_interface_objects_postgre_sql_page_unique_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsPostgreSQLPageUnique* corvane_interface_objects_postgre_sql_page_unique_construct(GType object_type);
// The end of the page's initialize (its lists filled); never fails.
void corvane_interface_objects_postgre_sql_page_unique_initialize_finish(CorvaneInterfaceObjectsPostgreSQLPageUnique* self,
                                                                        GAsyncResult* result);

G_END_DECLS
