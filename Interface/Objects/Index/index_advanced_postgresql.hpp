#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_ADVANCED_POSTGRE_SQL (corvane_interface_objects_index_advanced_postgre_sql_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsIndexAdvancedPostgreSQL, corvane_interface_objects_index_advanced_postgre_sql,
                         CORVANE_INTERFACE_OBJECTS, INDEX_ADVANCED_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The Advanced tab of the index editor: CONCURRENTLY, the tablespace and, behind the expander's
// switch, the storage parameters. The parameters travel in the MetaIndex's with as "name = value"
// pairs joined by ","; only those set are written: a number loaded from the index or changed by
// the user, buffering and fast update when chosen (the builder then keeps those the method takes).
// Load reads the pairs in any order; a number the index lacks keeps the row's default unset. Each
// keystroke in a number is an edit, and a save reads the number as typed.
struct _CorvaneInterfaceObjectsIndexAdvancedPostgreSQLClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

CorvaneInterfaceObjectsIndexAdvancedPostgreSQL* corvane_interface_objects_index_advanced_postgre_sql_new(void);
// A page of `object_type`, this type or a subtype of it.
CorvaneInterfaceObjectsIndexAdvancedPostgreSQL* corvane_interface_objects_index_advanced_postgre_sql_construct(GType object_type);

G_END_DECLS
