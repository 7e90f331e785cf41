#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_CONNECTION_PAGE (corvane_interface_assistants_transform_connection_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformConnectionPage, corvane_interface_assistants_transform_connection_page,
                     CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, CONNECTION_PAGE, CorvaneInterfaceAssistantsBasePage)

// "Connections": the source and target profiles, databases and schemas. Choosing a profile opens it
// through the connection manager and hands it to the assistant; choosing a target database lets the
// user go on. Completion writes the six "OPTION|SOURCE|…"/"OPTION|TARGET|…" keys, fills the default
// options and initialises the engine. A loaded profile reselects the rows.
CorvaneInterfaceAssistantsTransformConnectionPage* corvane_interface_assistants_transform_connection_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Replaces `list` with the connection's database names (sorted); a failure is shown and keeps the list.
void corvane_interface_assistants_transform_connection_page_fill_database(CorvaneInterfaceAssistantsTransformConnectionPage* self,
                                                                          CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                          GtkStringList* list);
// Replaces `list` with the schema names of `database`; a failure is shown and keeps the list.
void corvane_interface_assistants_transform_connection_page_fill_schemas(CorvaneInterfaceAssistantsTransformConnectionPage* self,
                                                                         CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                         GtkStringList* list, const gchar* database);
// The six combo rows, in the order source connection, database, schema, target connection,
// database, schema (borrowed).
AdwComboRow* corvane_interface_assistants_transform_connection_page_get_row(CorvaneInterfaceAssistantsTransformConnectionPage* self,
                                                                           guint index);
// The text of an information label: 0–4 source type, name, host, port, version; 5–9 the target's.
const gchar* corvane_interface_assistants_transform_connection_page_get_info(CorvaneInterfaceAssistantsTransformConnectionPage* self,
                                                                            guint index);
GtkWidget* corvane_interface_assistants_transform_connection_page_get_button_customize(CorvaneInterfaceAssistantsTransformConnectionPage* self);

G_END_DECLS
