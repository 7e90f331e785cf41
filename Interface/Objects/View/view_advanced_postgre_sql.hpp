#pragma once

#include <gtk/gtk.h>
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_POSTGRE_SQL (corvane_interface_objects_view_advanced_postgre_sql_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsViewAdvancedPostgreSQL, corvane_interface_objects_view_advanced_postgre_sql,
                         CORVANE_INTERFACE_OBJECTS, VIEW_ADVANCED_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

struct _CorvaneInterfaceObjectsViewAdvancedPostgreSQLClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

// The Advanced tab of the view editor: owner, algorithm, check option and security barrier, kept
// in the MetaView's attributes under "OWNER", "ALGORITHM", "CHECK" and "WITH_OPTION". The view's
// other options (security_invoker, ...) are remembered at load and written back with the switch's
// state, so a save never drops them; "security_barrier=false" loads as off.
CorvaneInterfaceObjectsViewAdvancedPostgreSQL* corvane_interface_objects_view_advanced_postgre_sql_new(void);
CorvaneInterfaceObjectsViewAdvancedPostgreSQL* corvane_interface_objects_view_advanced_postgre_sql_construct(GType object_type);

G_END_DECLS
