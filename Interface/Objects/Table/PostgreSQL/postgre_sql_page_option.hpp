#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION (corvane_interface_objects_postgre_sql_page_option_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageOption, corvane_interface_objects_postgre_sql_page_option,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_OPTION, CorvaneInterfaceObjectsWorkPage)

// The "Options" tab of the table designer: the table's flag, owner, table space, parents, oids,
// storage parameters, commit action and partitioning, one row each. A row's widget name is its key
// in the table's options map. Not a row list: the designer's row buttons are off on this tab.
struct _CorvaneInterfaceObjectsPostgreSQLPageOption {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkListBox* preferences;          // template children
    GtkWidget* entry_row_inherits;    // AdwEntryRow
    GtkWidget* entry_row_with;
    GtkWidget* entry_row_partition_keys;
    GtkListStore* model_table_flag;
    GtkListStore* model_table_owner;
    GtkListStore* model_table_space;
    GtkListStore* model_commit_action;
    GtkListStore* model_partition_type;
};

CorvaneInterfaceObjectsPostgreSQLPageOption* corvane_interface_objects_postgre_sql_page_option_new(void);

G_END_DECLS
