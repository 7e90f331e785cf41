#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_TRIGGER (corvane_interface_objects_postgre_sql_page_trigger_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageTrigger, corvane_interface_objects_postgre_sql_page_trigger,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_TRIGGER, CorvaneInterfaceObjectsWorkPage)

// The "Triggers" tab of the table designer: one row per trigger of the edited table (name, level,
// time, the four events, UPDATE OF columns, enabled, comment) and, for the first selected one, its
// WHEN condition, function and arguments, and its constraint settings. The schema choosers only
// reload the function and table lists below them. An IListActions and ITablePage of meta type 41.
struct _CorvaneInterfaceObjectsPostgreSQLPageTrigger {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;       // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    GtkWidget* entry_row_when;        // AdwEntryRow
    GtkWidget* entry_row_arguments;
    GtkComboBox* combo_function_schema;
    GtkComboBox* combo_function_name;
    AdwExpanderRow* expander_row_constraint;
    GtkComboBox* combo_deferrable;
    GtkComboBox* combo_refer_schema;
    GtkComboBox* combo_refer_table;
    GtkListStore* model_deferrable;
    GtkListStore* model_function_schema;
    GtkListStore* model_function_name;
    GtkListStore* model_refer_schema;
    GtkListStore* model_refer_table;
    GtkListStore* model_time;         // the choices of the Fire Time and For each cells (owned)
    GtkListStore* model_foreach;
};

CorvaneInterfaceObjectsPostgreSQLPageTrigger* corvane_interface_objects_postgre_sql_page_trigger_new(void);

G_END_DECLS
