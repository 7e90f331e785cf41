#pragma once

#include <adwaita.h>
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_FOREIGN (corvane_interface_objects_postgre_sql_page_foreign_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageForeign, corvane_interface_objects_postgre_sql_page_foreign,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_FOREIGN, CorvaneInterfaceObjectsWorkPage)

// The "Foreign keys" tab of the table designer: one row per FOREIGN KEY of the edited table (name,
// local columns, referenced schema, table and columns, actions on delete and update, comment) and,
// for the first selected one, its match type and deferrable setting. An IListActions and ITablePage
// of meta type 17 (foreign); read-only properties "model" and "meta-type". It keeps the table given
// to load for the local-column picker; a row's "Referenced table" lists the tables of the schema the
// row refers to, and the referenced-column picker the columns of the table it refers to.
struct _CorvaneInterfaceObjectsPostgreSQLPageForeign {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;       // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    GtkComboBox* combo_match;
    GtkComboBox* combo_deferrable;
    GtkListStore* model_match;
    GtkListStore* model_deferrable;
    GtkListStore* model_action;       // owned: the choices of "On Delete" and "On Update"
    GtkStringList* model_table;       // owned: the tables of the page's schema
    GHashTable* tables_of_schema;     // owned: schema name -> GtkStringList of its tables, read when first asked for
    GtkStringList* model_schema;      // owned: the schemas of the page's database
};

CorvaneInterfaceObjectsPostgreSQLPageForeign* corvane_interface_objects_postgre_sql_page_foreign_new(void);

G_END_DECLS
