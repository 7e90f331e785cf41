#pragma once

#include <gtksourceview/gtksource.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EDITOR_TYPE_REFERENCE_PROVIDER (corvane_interface_editor_reference_provider_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceEditorReferenceProvider, corvane_interface_editor_reference_provider,
                     CORVANE_INTERFACE_EDITOR, REFERENCE_PROVIDER, GObject)

// A hover provider that shows the signature of the function called at the insertion cursor, with the
// argument being typed marked, in the form of the call tip. It shows one label of its own, made by
// initialize; before that it adds nothing to a hover.
CorvaneInterfaceEditorReferenceProvider* corvane_interface_editor_reference_provider_new(void);
// Remembers the connection whose metadata host gives the signatures and makes the label.
void corvane_interface_editor_reference_provider_initialize(CorvaneInterfaceEditorReferenceProvider* self,
                                                            const gchar* uuid_conn);
// The signature of the call at the insertion cursor of the context's buffer; "" when the connection
// has no host or the host no such member. A new string.
gchar* corvane_interface_editor_reference_provider_analyze_and_get_signature(CorvaneInterfaceEditorReferenceProvider* self,
                                                                             GtkSourceHoverContext* context);
// The markup of the signature last computed, the argument at the cursor marked. A new string.
gchar* corvane_interface_editor_reference_provider_update_calltip_text(CorvaneInterfaceEditorReferenceProvider* self,
                                                                       GtkSourceHoverContext* context);
// Finishes GtkSourceHoverProvider's populate_async; always TRUE.
gboolean corvane_interface_editor_reference_provider_populate_finish(CorvaneInterfaceEditorReferenceProvider* self,
                                                                     GAsyncResult* result, GError** error);

G_END_DECLS
