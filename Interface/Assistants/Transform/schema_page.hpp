#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE (corvane_interface_assistants_transform_schema_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformSchemaPage, corvane_interface_assistants_transform_schema_page,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, SCHEMA_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsTransformSchemaPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Result preview" of the structure synchronisation: the structure synchroniser's comparison as one
// row per table, view, routine and event with the action it found (insert, update, delete,
// identical), a tick per row, the CREATE statements of the selected object on both sides ("DDL
// compare") and the change that would bring the target in line ("Deploy script"). The toolbar's
// toggles choose which actions are listed (a change rebuilds the rows without ticks); the drop-down
// groups the rows by object type or by action. Next writes "OPTION|<kind>|<name>" for every ticked
// object and removes the key of every compared object that is not ticked.
CorvaneInterfaceAssistantsTransformSchemaPage* corvane_interface_assistants_transform_schema_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformSchemaPage* corvane_interface_assistants_transform_schema_page_construct(
    GType object_type, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Ticks the rows whose option key the options map holds (a profile was loaded); never clears one.
void corvane_interface_assistants_transform_schema_page_assistant_changed_handler(CorvaneInterfaceAssistantsTransformSchemaPage* self);

// The rows shown (borrowed): columns "type", "source", "action", "target", "icon"; each row carries
// "META_OBJECT" (the compared object) and "SELECTION" (ticked).
CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_schema_page_get_model(CorvaneInterfaceAssistantsTransformSchemaPage* self);
// Whether the row at `position` is ticked, and ticking it as the row's check button does.
gboolean corvane_interface_assistants_transform_schema_page_get_ticked(CorvaneInterfaceAssistantsTransformSchemaPage* self, guint position);
void corvane_interface_assistants_transform_schema_page_set_ticked(CorvaneInterfaceAssistantsTransformSchemaPage* self, guint position,
                                                                   gboolean ticked);
// Selects the row at `position` alone (the panes follow).
void corvane_interface_assistants_transform_schema_page_select(CorvaneInterfaceAssistantsTransformSchemaPage* self, guint position);
// The toolbar's toggle named "insert", "update", "delete" or "identical" (borrowed).
GtkToggleButton* corvane_interface_assistants_transform_schema_page_get_toggle(CorvaneInterfaceAssistantsTransformSchemaPage* self,
                                                                               const gchar* name);
// The panes: 0 source, 1 target, 2 deploy script (borrowed); and the two name labels (0, 1).
CorvaneInterfaceEditorCodeView* corvane_interface_assistants_transform_schema_page_get_pane(CorvaneInterfaceAssistantsTransformSchemaPage* self,
                                                                                           gint pane);
GtkLabel* corvane_interface_assistants_transform_schema_page_get_title(CorvaneInterfaceAssistantsTransformSchemaPage* self, gint side);
GtkImage* corvane_interface_assistants_transform_schema_page_get_icon(CorvaneInterfaceAssistantsTransformSchemaPage* self, gint side);
// The group drop-down: 0 by object type, 1 by action.
GtkDropDown* corvane_interface_assistants_transform_schema_page_get_group(CorvaneInterfaceAssistantsTransformSchemaPage* self);

G_END_DECLS
