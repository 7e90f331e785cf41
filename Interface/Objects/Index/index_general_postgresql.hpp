#pragma once

#include "Interface/Objects/Index/iindex_general.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL (corvane_interface_objects_index_general_postgre_sql_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsIndexGeneralPostgreSQL, corvane_interface_objects_index_general_postgre_sql,
                         CORVANE_INTERFACE_OBJECTS, INDEX_GENERAL_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The General tab of the index editor: type (UNIQUE or none), table of the schema, access method,
// and the element list in a five-column grid (name or expression, collation, operator class, sort
// order, nulls order). Each cell edits its own part of the element's text and keeps the others as
// written (quoted names and expressions included); a column picked from the table's list is written
// quoted where SQL needs it. The row commands are the "index" actions. Every edit makes the page
// dirty and emits "changed": a choice, and each keystroke in a Name/Expression cell, whose text the
// element takes at once (a save or the preview reads it as typed; Enter or leaving the cell writes
// it into the list).
struct _CorvaneInterfaceObjectsIndexGeneralPostgreSQLClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsIndexGeneralPostgreSQL* corvane_interface_objects_index_general_postgre_sql_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsIndexGeneralPostgreSQL* corvane_interface_objects_index_general_postgre_sql_construct(GType object_type);
// The element list (borrowed): a GListStore of GtkStringObject.
GListStore* corvane_interface_objects_index_general_postgre_sql_get_elements(CorvaneInterfaceObjectsIndexGeneralPostgreSQL* self);

G_END_DECLS
