#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION (corvane_interface_objects_postgre_sql_page_option_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsPostgreSQLPageOption, corvane_interface_objects_postgre_sql_page_option,
                         CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_OPTION, CorvaneInterfaceObjectsWorkPage)

// The "Options" tab of the table designer: the table's flag, owner, table space, parents, oids,
// storage parameters, commit action and partitioning, one row each. A row's widget name is its key
// in the table's options map. Not a row list: the designer's row buttons are off on this tab.
struct _CorvaneInterfaceObjectsPostgreSQLPageOptionClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsPostgreSQLPageOption* corvane_interface_objects_postgre_sql_page_option_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsPostgreSQLPageOption* corvane_interface_objects_postgre_sql_page_option_construct(GType object_type);
// The end of the page's initialize (its lists filled); never fails.
void corvane_interface_objects_postgre_sql_page_option_initialize_finish(CorvaneInterfaceObjectsPostgreSQLPageOption* self,
                                                                        GAsyncResult* result);

G_END_DECLS
