#pragma once

#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_TABLES_PAGE (corvane_interface_assistants_export_tables_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportTablesPage, corvane_interface_assistants_export_tables_page,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, TABLES_PAGE, CorvaneInterfaceAssistantsBasePage)

// The tables and views of the schema, each with a switch and its output file. `initialize` loads
// them (asynchronously; the object the assistant was opened for is switched on); `completion` writes
// TABLELIST and TABLESMAP.
CorvaneInterfaceAssistantsExportTablesPage* corvane_interface_assistants_export_tables_page_new(
    CorvaneInterfaceAssistantsExportExportAssistant* assistant);
// The rows: "state" (boolean), "type", "name", "file" (borrowed).
CorvaneProvidersContractsTableModel* corvane_interface_assistants_export_tables_page_get_objects(CorvaneInterfaceAssistantsExportTablesPage* self);
// What a row's switch does: sets "state", the default file or "", and completes the page when on.
void corvane_interface_assistants_export_tables_page_set_selected(CorvaneInterfaceAssistantsExportTablesPage* self, guint position,
                                                                  gboolean selected);

// The format or the folder was chosen again: every file path still the default one made for
// `folder` and `format` becomes the default of the format and folder chosen now; paths the user typed
// stay.
void corvane_interface_assistants_export_tables_page_follow_defaults(CorvaneInterfaceAssistantsExportTablesPage* self, const gchar* folder,
                                                                     const gchar* format);

G_END_DECLS
