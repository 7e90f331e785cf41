#pragma once

#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OBJECTS_PAGE (corvane_interface_assistants_transform_objects_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformObjectsPage, corvane_interface_assistants_transform_objects_page,
                     CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, OBJECTS_PAGE, CorvaneInterfaceAssistantsBasePage)

// "Choose objects": the source database chosen on the connection page, the one the run reads, as a
// lazily filled tree (database, schema, the folders "Tables", "Views" and "Functions", their
// objects), each row with a check box; another source database chosen later is listed instead. Marking a row chooses
// it and everything below it (its MODE key, "false"); a marked table or view can switch to advanced
// mode and take a target name, a field map, row filters, a batch size or (a view) "Transfer as
// table". Keys are kind|"schema"."name"|setting.
CorvaneInterfaceAssistantsTransformObjectsPage* corvane_interface_assistants_transform_objects_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Sets the object's mark and adds ("false") or removes its MODE key; folders get the mark only.
void corvane_interface_assistants_transform_objects_page_update_object_handle_mode(CorvaneInterfaceAssistantsTransformObjectsPage* self,
                                                                                   CorvaneBrennicMetaModelMetaObject* object, gboolean marked);
// Applies the mark to everything below the row.
void corvane_interface_assistants_transform_objects_page_travel_down_and_update_state(CorvaneInterfaceAssistantsTransformObjectsPage* self,
                                                                                      GtkTreeListRow* row, gboolean marked);
// What the user does in the tree: mark or unmark the row at `position` (as its check box does), and
// select it.
void corvane_interface_assistants_transform_objects_page_toggle(CorvaneInterfaceAssistantsTransformObjectsPage* self, guint position,
                                                                gboolean marked);
void corvane_interface_assistants_transform_objects_page_select(CorvaneInterfaceAssistantsTransformObjectsPage* self, guint position);
// The tree's rows (borrowed).
GtkTreeListModel* corvane_interface_assistants_transform_objects_page_get_tree(CorvaneInterfaceAssistantsTransformObjectsPage* self);
// The settings widgets, by name: "mode" (switch row), "table-name", "view-name" (entry rows),
// "fields" (FieldMapping), "records" (Recordset), "table-batch", "view-batch" (spin rows),
// "view-as-table" (switch row), "area-table", "area-view", "expander-fields", "expander-records", "sql-preview" (button).
GtkWidget* corvane_interface_assistants_transform_objects_page_get_widget(CorvaneInterfaceAssistantsTransformObjectsPage* self,
                                                                         const gchar* name);

G_END_DECLS
