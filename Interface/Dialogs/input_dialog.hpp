#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG (corvane_interface_dialogs_input_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsInputDialog, corvane_interface_dialogs_input_dialog,
                     CORVANE_INTERFACE_DIALOGS, INPUT_DIALOG, GtkWindow)

// Asks for one line of text. Ok emits "response" (the entry's text as typed) and closes the
// window; Cancel closes it without a response.
CorvaneInterfaceDialogsInputDialog* corvane_interface_dialogs_input_dialog_new(void);
void corvane_interface_dialogs_input_dialog_initialize(CorvaneInterfaceDialogsInputDialog* self, const gchar* label,
                                                       const gchar* placeholder, const gchar* entry_default);

G_END_DECLS
