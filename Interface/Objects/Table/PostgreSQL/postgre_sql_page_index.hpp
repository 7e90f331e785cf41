#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_INDEX (corvane_interface_objects_postgre_sql_page_index_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageIndex, corvane_interface_objects_postgre_sql_page_index,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_INDEX, CorvaneInterfaceObjectsWorkPage)

// The "Indexes" tab of the table designer: one row per index of the edited table (name, elements,
// method, unique, concurrently, only, comment) and, for the first selected one, its table space,
// included columns, storage parameters and predicate. An IListActions and ITablePage of meta type
// 19 (index); read-only properties "model" and "meta-type".
struct _CorvaneInterfaceObjectsPostgreSQLPageIndex {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;       // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    GtkComboBox* combo_tablespace;
    GtkWidget* entry_row_include;     // AdwEntryRow
    GtkWidget* entry_row_with;
    GtkWidget* entry_row_where;
    GtkListStore* model_tablespace;
    GtkListStore* model_method;       // the choices of the "Index method" cells (owned)
};

CorvaneInterfaceObjectsPostgreSQLPageIndex* corvane_interface_objects_postgre_sql_page_index_new(void);

G_END_DECLS
