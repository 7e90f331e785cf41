#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_RULE (corvane_interface_objects_postgre_sql_page_rule_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageRule, corvane_interface_objects_postgre_sql_page_rule,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_RULE, CorvaneInterfaceObjectsWorkPage)

// The "Rules" tab of the table designer: one row per rule of the edited table (name, event, action,
// enabled, apply mode, comment) and, for the first selected one, its condition and commands. An
// IListActions and ITablePage of meta type 33 (rule).
struct _CorvaneInterfaceObjectsPostgreSQLPageRule {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;       // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    GtkWidget* entry_row_where;       // AdwEntryRow
    GtkWidget* entry_row_commands;
    GtkListStore* model_event;        // the choices of the Event, Do action and Apply cells (owned)
    GtkListStore* model_action;
    GtkListStore* model_apply;
};

CorvaneInterfaceObjectsPostgreSQLPageRule* corvane_interface_objects_postgre_sql_page_rule_new(void);

G_END_DECLS
