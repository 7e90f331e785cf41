#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Contracts/ilist_actions.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_FIELD_MAPPING (corvane_interface_assistants_transform_field_mapping_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformFieldMapping, corvane_interface_assistants_transform_field_mapping,
                     CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, FIELD_MAPPING, GtkBox)

// Pairs of a source field and a target field ("source=target"), saved joined by ";". "changed" tells
// that the user changed the list; `load` replaces the rows silently.
CorvaneInterfaceAssistantsTransformFieldMapping* corvane_interface_assistants_transform_field_mapping_new(void);
// Offers the columns of `source` and `target` as the choices of the two sides and appends the pairs of
// the names both have. With `primary_keys_only` (a key mapping) a table offers its primary-key
// columns; a table without a primary key offers all its columns, and no pair is appended for them.
// The pairs are the mapping's at once (`save` has them), and come into its list (the "model") a
// slice at a time while the mapping is on screen.
void corvane_interface_assistants_transform_field_mapping_initialize(CorvaneInterfaceAssistantsTransformFieldMapping* self,
                                                                    CorvaneBrennicMetaModelMetaTable* source,
                                                                    CorvaneBrennicMetaModelMetaTable* target, gboolean primary_keys_only);
gchar* corvane_interface_assistants_transform_field_mapping_save(CorvaneInterfaceAssistantsTransformFieldMapping* self);
void corvane_interface_assistants_transform_field_mapping_load(CorvaneInterfaceAssistantsTransformFieldMapping* self, const gchar* text);
// The "Append" button's work: adds "name=value" and emits "changed".
void corvane_interface_assistants_transform_field_mapping_append(CorvaneInterfaceAssistantsTransformFieldMapping* self);
// The choices of the source column (borrowed).
GtkStringList* corvane_interface_assistants_transform_field_mapping_get_source_fields(CorvaneInterfaceAssistantsTransformFieldMapping* self);
// Replaces the row at `position` by "source=target" and emits "changed" (what the row's editors do).
void corvane_interface_assistants_transform_field_mapping_set_row(CorvaneInterfaceAssistantsTransformFieldMapping* self, guint position,
                                                                 const gchar* text);

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RECORDSET (corvane_interface_assistants_transform_recordset_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformRecordset, corvane_interface_assistants_transform_recordset,
                     CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, RECORDSET, GtkBox)

// Row filters (WHERE conditions without the word WHERE), saved joined by ";". Each row can be
// composed in a larger window holding the query builder's WHERE view.
CorvaneInterfaceAssistantsTransformRecordset* corvane_interface_assistants_transform_recordset_new(void);
void corvane_interface_assistants_transform_recordset_initialize(CorvaneInterfaceAssistantsTransformRecordset* self,
                                                                CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                CorvaneBrennicMetaModelMetaTable* table);
gchar* corvane_interface_assistants_transform_recordset_save(CorvaneInterfaceAssistantsTransformRecordset* self);
void corvane_interface_assistants_transform_recordset_load(CorvaneInterfaceAssistantsTransformRecordset* self, const gchar* text);
void corvane_interface_assistants_transform_recordset_append(CorvaneInterfaceAssistantsTransformRecordset* self);
void corvane_interface_assistants_transform_recordset_set_row(CorvaneInterfaceAssistantsTransformRecordset* self, guint position,
                                                             const gchar* text);
// The expression window (hidden until a row's icon opens it).
GtkWindow* corvane_interface_assistants_transform_recordset_get_editor(CorvaneInterfaceAssistantsTransformRecordset* self);

G_END_DECLS
