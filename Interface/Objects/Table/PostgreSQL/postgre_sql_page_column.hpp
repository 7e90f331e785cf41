#pragma once

#include <adwaita.h>
#include "Brennic/Meta/meta_column.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Widgets/name_chooser.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_COLUMN (corvane_interface_objects_postgre_sql_page_column_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPostgreSQLPageColumn, corvane_interface_objects_postgre_sql_page_column,
                     CORVANE_INTERFACE_OBJECTS, POSTGRE_SQL_PAGE_COLUMN, CorvaneInterfaceObjectsWorkPage)

// The "Columns" tab of the table designer: one row per column of the edited table (name, type,
// length, scale, not-null, key, default, comment), edited in place, and below them the collation
// (a namespace narrowing the list), dimensions and identity of the first selected column. An
// IListActions and ITablePage of meta type 8 (column); read-only properties "model" and
// "meta-type". Typing a new column's name guesses its type; a column read from the server keeps its.
struct _CorvaneInterfaceObjectsPostgreSQLPageColumn {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkColumnView* view_detail;           // template children
    GtkMultiSelection* selection;
    GtkPopoverMenu* pop_menu_detail;
    AdwPreferencesGroup* view_extra;
    AdwActionRow* action_row_namespace;
    AdwActionRow* action_row_collation;
    AdwActionRow* action_row_identity;
    GtkWidget* action_spin_dimension;     // a spin row
    CorvaneInterfaceWidgetsNameChooser* combo_namespace;  // the schemas and collations, hundreds or thousands
    CorvaneInterfaceWidgetsNameChooser* combo_collation;
    GtkComboBox* combo_identity;
    GtkStringList* model_namespace;
    GtkStringList* model_collation;
    GtkListStore* model_identity;
    GtkAdjustment* adjustment_dimension;
    GtkTreeStore* model_type;             // the choices of the "Type" cells (owned)
    GtkListStore* model_default;          // the choices of the "Default" cells (owned)
    gboolean updating;                    // the detail pane is showing a column, not editing it
    gchar* collation_namespace;           // the namespace whose collations model_collation holds
};

CorvaneInterfaceObjectsPostgreSQLPageColumn* corvane_interface_objects_postgre_sql_page_column_new(void);
// Shows the detail rows that suit `column` (NULL hides them all): the collation and its namespace
// for every column, the identity for integer columns and those that have one, the dimensions for
// columns without an identity.
void corvane_interface_objects_postgre_sql_page_column_update_extension_visible(CorvaneInterfaceObjectsPostgreSQLPageColumn* self,
                                                                                CorvaneBrennicMetaModelMetaColumn* column);

G_END_DECLS
