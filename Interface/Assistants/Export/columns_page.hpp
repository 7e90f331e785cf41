#pragma once

#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_COLUMNS_PAGE (corvane_interface_assistants_export_columns_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportColumnsPage, corvane_interface_assistants_export_columns_page,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, COLUMNS_PAGE, CorvaneInterfaceAssistantsBasePage)

// For each chosen table, which columns to export and under which titles. `initialize` takes the
// tables of TABLELIST; `completion` writes COLUMNS for every table whose mapping the user changed.
CorvaneInterfaceAssistantsExportColumnsPage* corvane_interface_assistants_export_columns_page_new(
    CorvaneInterfaceAssistantsExportExportAssistant* assistant);
// The rows of the table shown: "state" (boolean), "source", "target" (borrowed).
CorvaneProvidersContractsTableModel* corvane_interface_assistants_export_columns_page_get_columns(CorvaneInterfaceAssistantsExportColumnsPage* self);
// Shows the table at `position` of the table list (as choosing it in the combo row does).
void corvane_interface_assistants_export_columns_page_select_table(CorvaneInterfaceAssistantsExportColumnsPage* self, guint position);
// What the cells do: a row's switch and its title.
void corvane_interface_assistants_export_columns_page_set_state(CorvaneInterfaceAssistantsExportColumnsPage* self, guint position,
                                                                gboolean state);
void corvane_interface_assistants_export_columns_page_set_target(CorvaneInterfaceAssistantsExportColumnsPage* self, guint position,
                                                                 const gchar* target);
void corvane_interface_assistants_export_columns_page_set_all(CorvaneInterfaceAssistantsExportColumnsPage* self, gboolean all);

G_END_DECLS
