#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_TEXT_VIEW_DIALOG (corvane_interface_dialogs_text_view_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsTextViewDialog, corvane_interface_dialogs_text_view_dialog,
                     CORVANE_INTERFACE_DIALOGS, TEXT_VIEW_DIALOG, GtkWindow)

// Edits the text of a one-line field (a GtkEditable, or an ITextEditable) in a multi-line plain
// text view. Ok writes the text back and closes; Cancel closes.
CorvaneInterfaceDialogsTextViewDialog* corvane_interface_dialogs_text_view_dialog_new(GtkWidget* editable,
                                                                                      const gchar* title);

G_END_DECLS
