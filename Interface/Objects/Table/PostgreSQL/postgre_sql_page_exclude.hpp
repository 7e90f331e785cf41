#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_EXCLUDE (corvane_interface_objects_postgre_sql_page_exclude_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageExclude, corvane_interface_objects_postgre_sql_page_exclude,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_EXCLUDE, CorvaneInterfaceObjectsWorkPage)

// The "Excludes" tab of the table designer: one row per EXCLUDE constraint of the edited table
// (name, index method, elements, comment) and, for the first selected one, its table space,
// included columns, storage parameters, predicate and deferrable setting. An IListActions and
// ITablePage of meta type 16 (exclude); read-only properties "model" and "meta-type". It keeps the
// table given to load for the element-list dialog.
struct _CorvaneInterfaceObjectsPostgreSQLPageExclude {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;       // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    GtkComboBox* combo_tablespace;
    GtkComboBox* combo_deferrable;
    GtkWidget* entry_row_include;     // AdwEntryRow
    GtkWidget* entry_row_with;
    GtkWidget* entry_row_where;
    GtkListStore* model_tablespace;
    GtkListStore* model_deferrable;
    GtkListStore* model_method;       // the choices of the "Index method" cells (owned)
};

CorvaneInterfaceObjectsPostgreSQLPageExclude* corvane_interface_objects_postgre_sql_page_exclude_new(void);

G_END_DECLS
