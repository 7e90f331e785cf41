#pragma once

#include "Interface/Dialogs/common_columns_dialog.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_TYPE_VALUES_DIALOG (corvane_interface_dialogs_typevalues_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsTypeValuesDialog, corvane_interface_dialogs_typevalues_dialog, CORVANE_INTERFACE_DIALOGS,
                     TYPE_VALUES_DIALOG, CorvaneInterfaceDialogsCommonColumnsDialog)

// An editable list of the values of a quoted value list ("'a', 'b'"), one entry per row ("Value").
// `initialize` reads the caller's text into rows (one empty row for an empty text); OK writes the
// non-empty values as escaped literals joined by ", ".
CorvaneInterfaceDialogsTypeValuesDialog* corvane_interface_dialogs_typevalues_dialog_new(GtkWidget* editable, const gchar* title);

G_END_DECLS
