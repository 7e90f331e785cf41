#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_CODE_VIEW_DIALOG (corvane_interface_dialogs_code_view_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsCodeViewDialog, corvane_interface_dialogs_code_view_dialog,
                     CORVANE_INTERFACE_DIALOGS, CODE_VIEW_DIALOG, GtkWindow)

// Edits the text of a one-line field (a GtkEditable, or an ITextEditable) in a code view; an
// empty field starts from `template`. Ok writes the text back, trimmed, and closes; Cancel closes.
CorvaneInterfaceDialogsCodeViewDialog* corvane_interface_dialogs_code_view_dialog_new(GtkWidget* editable,
                                                                                      const gchar* title,
                                                                                      const gchar* template_);

G_END_DECLS
