#pragma once

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Assistants/assistant.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_IMPORT_ASSISTANT (corvane_interface_assistants_import_import_assistant_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsImportImportAssistant, corvane_interface_assistants_import_import_assistant,
                         CORVANE_INTERFACE_ASSISTANTS_IMPORT, IMPORT_ASSISTANT, CorvaneInterfaceAssistantsAssistant)

struct _CorvaneInterfaceAssistantsImportImportAssistantClass {
    CorvaneInterfaceAssistantsAssistantClass parent_class;
    gpointer padding[4];
};

// Reads one data file (csv, tsv, json or xml) into one table of the connection's database: source
// file, delimited-text options (csv and tsv only), data preview, column mapping, process and summary.
// `database`, `schema` and `table` may be empty (nothing selected).
CorvaneInterfaceAssistantsImportImportAssistant* corvane_interface_assistants_import_import_assistant_new(
    CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema, const gchar* table);
// The same for a subtype `object_type` of the assistant.
CorvaneInterfaceAssistantsImportImportAssistant* corvane_interface_assistants_import_import_assistant_construct(
    GType object_type, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema, const gchar* table);

// Replaces the importer by a new one for `format` ("csv", "tsv", "json", "xml"; "xls" reads as xml);
// any other text leaves it as it was.
void corvane_interface_assistants_import_import_assistant_build_extractor(CorvaneInterfaceAssistantsImportImportAssistant* self,
                                                                         const gchar* format);
// Borrowed. The extractor is NULL until the source page completed; it also implements IImporter.
CorvaneBrennicContractsDataIExporter* corvane_interface_assistants_import_import_assistant_get_extractor(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_assistants_import_import_assistant_get_connection(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
// The preview rows last loaded (NULL until then).
CorvaneProvidersContractsTableModel* corvane_interface_assistants_import_import_assistant_get_model(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
void corvane_interface_assistants_import_import_assistant_set_model(CorvaneInterfaceAssistantsImportImportAssistant* self,
                                                                   CorvaneProvidersContractsTableModel* model);
// The target table with its columns and their "SOURCE" marks.
CorvaneBrennicMetaModelMetaTable* corvane_interface_assistants_import_import_assistant_get_table(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
void corvane_interface_assistants_import_import_assistant_set_table(CorvaneInterfaceAssistantsImportImportAssistant* self,
                                                                   CorvaneBrennicMetaModelMetaTable* table);
// The database the import writes into: the connection's own (the importer opens its connection from
// the same profile). A new string; "" when the server cannot be asked.
gchar* corvane_interface_assistants_import_import_assistant_own_database(CorvaneInterfaceAssistantsImportImportAssistant* self);
// The pages (borrowed): the DSV options page is NULL while the format is neither csv nor tsv.
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_import_import_assistant_get_format_page(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_import_import_assistant_get_dsv_page(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_import_import_assistant_get_preview_page(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_import_import_assistant_get_columns_page(
    CorvaneInterfaceAssistantsImportImportAssistant* self);
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_import_import_assistant_get_process_page(
    CorvaneInterfaceAssistantsImportImportAssistant* self);

G_END_DECLS
