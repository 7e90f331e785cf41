#pragma once

#include "Interface/Assistants/Import/import_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMN_MAPPING (corvane_interface_assistants_import_column_mapping_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsImportColumnMapping, corvane_interface_assistants_import_column_mapping,
                     CORVANE_INTERFACE_ASSISTANTS_IMPORT, COLUMN_MAPPING, GObject)

// One source column of the file and the target column it feeds ("" for none).
CorvaneInterfaceAssistantsImportColumnMapping* corvane_interface_assistants_import_column_mapping_new(void);
const gchar* corvane_interface_assistants_import_column_mapping_get_source(CorvaneInterfaceAssistantsImportColumnMapping* self);
void corvane_interface_assistants_import_column_mapping_set_source(CorvaneInterfaceAssistantsImportColumnMapping* self, const gchar* value);
const gchar* corvane_interface_assistants_import_column_mapping_get_target(CorvaneInterfaceAssistantsImportColumnMapping* self);
void corvane_interface_assistants_import_column_mapping_set_target(CorvaneInterfaceAssistantsImportColumnMapping* self, const gchar* value);

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMNS_PAGE (corvane_interface_assistants_import_columns_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsImportColumnsPage, corvane_interface_assistants_import_columns_page,
                         CORVANE_INTERFACE_ASSISTANTS_IMPORT, COLUMNS_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsImportColumnsPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Mapping columns": target database, schema and table (cascading listings), one target per source
// column (mapped by name, then by position), the import action and the two switches. The table is the
// one the import was started from; otherwise none is chosen, no column is mapped and Next stays
// insensitive until the user picks one. Two source columns mapped to one target column are named on
// the page, and Next refuses to lead on until one of them is changed. Completion marks each fed
// column of the target table with object data "SOURCE" (the source column's name).
CorvaneInterfaceAssistantsImportColumnsPage* corvane_interface_assistants_import_columns_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant);
// The same for a subtype `object_type` of the page.
CorvaneInterfaceAssistantsImportColumnsPage* corvane_interface_assistants_import_columns_page_construct(
    GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant);

// Fills `combo` from a listing (`sql`, names in result column `column`) and picks `selected` (the
// last row of that text) or the first row; the pick runs the combo's cascade. An empty result leaves
// the combo as it was; a failing one is shown.
void corvane_interface_assistants_import_columns_page_load_database_meta(CorvaneInterfaceAssistantsImportColumnsPage* self, GtkComboBoxText* combo,
                                                                          const gchar* sql, gint column, const gchar* selected);
// The mapping rows (a GListStore of ColumnMapping; borrowed).
GListModel* corvane_interface_assistants_import_columns_page_get_mappings(CorvaneInterfaceAssistantsImportColumnsPage* self);
// Maps every row: the column named exactly as the stripped source, else the column at the row's position, else "";
// a column already proposed for another row is not proposed again.
void corvane_interface_assistants_import_columns_page_update_target_columns(CorvaneInterfaceAssistantsImportColumnsPage* self);
// Picks the target combos and controls by their texts and ids (as the user would).
void corvane_interface_assistants_import_columns_page_select(CorvaneInterfaceAssistantsImportColumnsPage* self, const gchar* database,
                                                             const gchar* schema, const gchar* table);
void corvane_interface_assistants_import_columns_page_set_action(CorvaneInterfaceAssistantsImportColumnsPage* self, const gchar* action);
void corvane_interface_assistants_import_columns_page_set_switches(CorvaneInterfaceAssistantsImportColumnsPage* self, gboolean inconvertible,
                                                                   gboolean error_continue);

G_END_DECLS
