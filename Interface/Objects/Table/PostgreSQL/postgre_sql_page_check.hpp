#pragma once

#include <gtk/gtk.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_CHECK (corvane_interface_objects_postgre_sql_page_check_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageCheck, corvane_interface_objects_postgre_sql_page_check,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_CHECK, CorvaneInterfaceObjectsWorkPage)

// The "Checks" tab of the table designer: one row per CHECK constraint of the edited table (name,
// expression, no-inherit flag, deferrable setting, comment), edited in place. An IListActions and
// ITablePage of meta type 4 (check); read-only properties "model" and "meta-type". Load takes the
// checks of the table's constraints; save puts the rows back after the constraints of other kinds.
struct _CorvaneInterfaceObjectsPostgreSQLPageCheck {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;        // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    GtkListStore* model_deferrable;    // the choices of the "Deferrable" cells (owned)
};

CorvaneInterfaceObjectsPostgreSQLPageCheck* corvane_interface_objects_postgre_sql_page_check_new(void);

G_END_DECLS
