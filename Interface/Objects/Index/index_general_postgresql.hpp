#pragma once

#include "Interface/Objects/Index/iindex_general.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL (corvane_interface_objects_index_general_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsIndexGeneralPostgreSQL, corvane_interface_objects_index_general_postgre_sql, CORVANE_INTERFACE_OBJECTS,
                     INDEX_GENERAL_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The General tab of the index editor: type (UNIQUE or none), table of the schema, access method,
// and the element list in a five-column grid (name or expression, collation, operator class, sort
// order, nulls order). Each cell edits its own part of the element's text and keeps the others as
// written (quoted names and expressions included); a column picked from the table's list is written
// quoted where SQL needs it. The row commands are the "index" actions. Type, table and method make
// the page dirty and emit "changed"; element edits do not (the editor saves this page each time).
struct _CorvaneInterfaceObjectsIndexGeneralPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;  // the element grid (property "columns")
};

CorvaneInterfaceObjectsIndexGeneralPostgreSQL* corvane_interface_objects_index_general_postgre_sql_new(void);
// The element list (borrowed): a GListStore of GtkStringObject.
GListStore* corvane_interface_objects_index_general_postgre_sql_get_elements(CorvaneInterfaceObjectsIndexGeneralPostgreSQL* self);

G_END_DECLS
