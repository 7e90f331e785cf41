#pragma once

#include <gtk/gtk.h>
#include "Interface/IntelliSense/code_unit.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_SNIPPET_DIALOG (corvane_interface_dialogs_snippet_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsSnippetDialog, corvane_interface_dialogs_snippet_dialog,
                     CORVANE_INTERFACE_DIALOGS, SNIPPET_DIALOG, GtkWindow)

// The modal window in which one snippet is written or changed: trigger, database, category,
// description, code and the placeholder ranges of the code. Placeholders follow the edits of the
// code. OK writes everything into the snippet and adds a snippet that is not listed yet to the
// current workspace's snippet list; Cancel leaves the snippet as it was.
CorvaneInterfaceDialogsSnippetDialog* corvane_interface_dialogs_snippet_dialog_new(void);
// Loads `code_unit` into the window (the window keeps a reference). The caller then titles the
// window, makes it transient and presents it.
void corvane_interface_dialogs_snippet_dialog_initialize(CorvaneInterfaceDialogsSnippetDialog* self,
                                                         CorvaneInterfaceIntelliSenseCodeUnit* code_unit);

G_END_DECLS
