#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TABLES_PAGE (corvane_interface_assistants_transform_tables_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformTablesPage, corvane_interface_assistants_transform_tables_page,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, TABLES_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsTransformTablesPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Table mapping" of the data synchronisation: one row per table of the source schema (source name,
// tick, target table, key mapping, field mapping), a table of the target schema with the same name
// ticked and chosen at first. Every change of a row is written at once as the pair's keys
// "table|<source>|NAME" (present only while the row is ticked with a target), "|KEYS" and "|FIELDS"
// (absent when empty: the synchroniser's defaults); keys of tables the source no longer lists go.
// The switch "Preview result" writes "OPTION|RESULT|PREVIEW".
CorvaneInterfaceAssistantsTransformTablesPage* corvane_interface_assistants_transform_tables_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformTablesPage* corvane_interface_assistants_transform_tables_page_construct(
    GType object_type, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Opens the key (`keys`) or field mapping editor for the row `entry` shows, in a window of its own.
void corvane_interface_assistants_transform_tables_page_do_field_mapping(CorvaneInterfaceAssistantsTransformTablesPage* self, GtkEntry* entry,
                                                                         gboolean keys);

// The mapping rows (borrowed): 0 source, 1 ticked, 2 target, 3 key mapping, 4 field mapping.
CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_tables_page_get_model(CorvaneInterfaceAssistantsTransformTablesPage* self);
// The target drop-down's entries (borrowed): "" then the target schema's tables.
GtkStringList* corvane_interface_assistants_transform_tables_page_get_targets(CorvaneInterfaceAssistantsTransformTablesPage* self);
GtkColumnView* corvane_interface_assistants_transform_tables_page_get_view(CorvaneInterfaceAssistantsTransformTablesPage* self);
GtkSwitch* corvane_interface_assistants_transform_tables_page_get_switch(CorvaneInterfaceAssistantsTransformTablesPage* self);

G_END_DECLS
