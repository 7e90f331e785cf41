#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_INDEX (corvane_interface_objects_postgre_sql_page_index_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsPostgreSQLPageIndex, corvane_interface_objects_postgre_sql_page_index,
                         CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_INDEX, CorvaneInterfaceObjectsWorkPage)

// The "Indexes" tab of the table designer: one row per index of the edited table (name, elements,
// method, unique, concurrently, only, comment) and, for the first selected one, its table space,
// included columns, storage parameters and predicate. An IListActions and ITablePage of meta type
// 19 (index); read-only properties "model" and "meta-type".
struct _CorvaneInterfaceObjectsPostgreSQLPageIndexClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsPostgreSQLPageIndex* corvane_interface_objects_postgre_sql_page_index_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsPostgreSQLPageIndex* corvane_interface_objects_postgre_sql_page_index_construct(GType object_type);
// The end of the page's initialize (its lists filled); never fails.
void corvane_interface_objects_postgre_sql_page_index_initialize_finish(CorvaneInterfaceObjectsPostgreSQLPageIndex* self,
                                                                       GAsyncResult* result);

G_END_DECLS
