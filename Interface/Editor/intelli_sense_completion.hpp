#pragma once

#include <gtksourceview/gtksource.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceEditorCodeView CorvaneInterfaceEditorCodeView;

#define CORVANE_INTERFACE_EDITOR_TYPE_INTELLI_SENSE_COMPLETION (corvane_interface_editor_intelli_sense_completion_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceEditorIntelliSenseCompletion, corvane_interface_editor_intelli_sense_completion,
                     CORVANE_INTERFACE_EDITOR, INTELLI_SENSE_COMPLETION, GObject)

// The completion controller of one SQL editor: it sets up the editor's GtkSourceView completion,
// owns the database and snippet providers, a hover provider, a word context and the call tip, and
// reacts to what the user types. Typed characters reach the buffer through the view's own input
// handling (input methods included); the controller only reacts to them once they are in.
CorvaneInterfaceEditorIntelliSenseCompletion* corvane_interface_editor_intelli_sense_completion_new(
    CorvaneInterfaceEditorCodeView* view);
// Binds the providers to a connection: its profile's uuid and provider name.
void corvane_interface_editor_intelli_sense_completion_initialize(CorvaneInterfaceEditorIntelliSenseCompletion* self,
                                                                  const gchar* uuid_conn, const gchar* provider);
// Points the database names, the hover and the call tip at the metadata host registered under `key`
// (after initialize); the snippets stay those of the connection's profile.
void corvane_interface_editor_intelli_sense_completion_use_metadata(CorvaneInterfaceEditorIntelliSenseCompletion* self,
                                                                    const gchar* key);
// Registers the providers with the editor's completion and starts reacting to keys and typing.
// Enabling an enabled controller changes nothing.
void corvane_interface_editor_intelli_sense_completion_enable(CorvaneInterfaceEditorIntelliSenseCompletion* self);
// The opposite of enable; also hides the call tip.
void corvane_interface_editor_intelli_sense_completion_disable(CorvaneInterfaceEditorIntelliSenseCompletion* self);
// The key controller's "key-pressed": Escape hides the call tip (and goes on to the view);
// Control+Shift+Space asks for completion (and is handled). Every other key goes on to the view.
gboolean corvane_interface_editor_intelli_sense_completion_key_press_event_handler(
    CorvaneInterfaceEditorIntelliSenseCompletion* self, guint keyval, guint keycode, GdkModifierType state);
// The source view lost the keyboard focus: hides the call tip.
void corvane_interface_editor_intelli_sense_completion_focus_out_event_handler(CorvaneInterfaceEditorIntelliSenseCompletion* self);

G_END_DECLS
