#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_CONFIRM_DIALOG (corvane_interface_dialogs_confirm_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsConfirmDialog, corvane_interface_dialogs_confirm_dialog,
                     CORVANE_INTERFACE_DIALOGS, CONFIRM_DIALOG, GtkWindow)

// A window with a message label and Cancel / No / Yes buttons (template "Dialogs/confirm.ui").
CorvaneInterfaceDialogsConfirmDialog* corvane_interface_dialogs_confirm_dialog_new(void);

G_END_DECLS
