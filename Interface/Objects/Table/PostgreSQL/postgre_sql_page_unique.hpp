#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_UNIQUE (corvane_interface_objects_postgre_sql_page_unique_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageUnique, corvane_interface_objects_postgre_sql_page_unique,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_UNIQUE, CorvaneInterfaceObjectsWorkPage)

// The "Uniques" tab of the table designer: one row per UNIQUE constraint of the edited table (name,
// columns, comment) and, for the first selected one, its deferrable setting, table space, included
// columns and storage parameters. An IListActions and ITablePage of meta type 43 (unique).
struct _CorvaneInterfaceObjectsPostgreSQLPageUnique {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;       // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    GtkComboBox* combo_tablespace;
    GtkComboBox* combo_deferrable;
    GtkWidget* entry_row_include;     // AdwEntryRow
    GtkWidget* entry_row_with;
    GtkListStore* model_tablespace;
    GtkListStore* model_deferrable;
};

CorvaneInterfaceObjectsPostgreSQLPageUnique* corvane_interface_objects_postgre_sql_page_unique_new(void);

G_END_DECLS
