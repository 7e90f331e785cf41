#pragma once

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Assistants/assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_EXPORT_ASSISTANT (corvane_interface_assistants_export_export_assistant_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsExportExportAssistant, corvane_interface_assistants_export_export_assistant,
                     CORVANE_INTERFACE_ASSISTANTS_EXPORT, EXPORT_ASSISTANT, CorvaneInterfaceAssistantsAssistant)

// Writes the rows of chosen tables and views of one schema into files, one file per object, in one
// of eight formats: format and folder, tables, columns, format options (csv, tsv, txt and xml only),
// process and summary. `database`, `schema` and `table` may be empty (no object selected).
CorvaneInterfaceAssistantsExportExportAssistant* corvane_interface_assistants_export_export_assistant_new(
    CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema, const gchar* table);

// A new exporter for `format` ("csv", "tsv" and "txt" write delimited text, "json", "xml", "sql",
// "html", "md"), or NULL for any other text.
CorvaneBrennicContractsDataIExporter* corvane_interface_assistants_export_export_assistant_exporter_for(const gchar* format);
// Replaces the exporter by a new one for `format` ("csv", "tsv", "txt", "json", "xml", "sql", "html"
// or "md"); any other text leaves it as it was.
void corvane_interface_assistants_export_export_assistant_build_extractor(CorvaneInterfaceAssistantsExportExportAssistant* self,
                                                                         const gchar* format);
// Borrowed; the exporter is NULL until the format page completed.
CorvaneBrennicContractsDataIExporter* corvane_interface_assistants_export_export_assistant_get_extractor(
    CorvaneInterfaceAssistantsExportExportAssistant* self);
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_assistants_export_export_assistant_get_connection(
    CorvaneInterfaceAssistantsExportExportAssistant* self);
// The options page (a DsvOptionsPage, an XmlOptionsPage or NULL; borrowed).
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_export_export_assistant_get_options_page(
    CorvaneInterfaceAssistantsExportExportAssistant* self);

G_END_DECLS
