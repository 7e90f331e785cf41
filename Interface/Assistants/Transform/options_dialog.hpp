#pragma once

#include "Interface/Assistants/Transform/transform_assistant.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OPTIONS_DIALOG (corvane_interface_assistants_transform_options_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformOptionsDialog, corvane_interface_assistants_transform_options_dialog,
                     CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, OPTIONS_DIALOG, GtkWindow)

// The yes-or-no options of the assistant's mode as switches: the options both connections support,
// under their groups. "Ok" writes "OPTION|RESULT|<name>" for every switch shown; "Cancel" writes
// nothing.
CorvaneInterfaceAssistantsTransformOptionsDialog* corvane_interface_assistants_transform_options_dialog_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Fills the defaults of the mode's options that both connections support, and every group's, unless
// some "OPTION|RESULT|" key is already there.
void corvane_interface_assistants_transform_options_dialog_make_options_as_default(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The switches built, in order, and the two buttons (for the window's users and tests).
GPtrArray* corvane_interface_assistants_transform_options_dialog_get_switches(CorvaneInterfaceAssistantsTransformOptionsDialog* self);
GtkWidget* corvane_interface_assistants_transform_options_dialog_get_button_save(CorvaneInterfaceAssistantsTransformOptionsDialog* self);
GtkWidget* corvane_interface_assistants_transform_options_dialog_get_button_cancel(CorvaneInterfaceAssistantsTransformOptionsDialog* self);

G_END_DECLS
