#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

// The window around the visual query builder. While it is open the workbench window is insensitive,
// so the worksheet in front cannot change. "OK" inserts the built statement at the cursor of the
// current SQL worksheet's editor (or of a view editor's definition), selected; "Execute" also runs
// it; "Cancel" inserts nothing. Any way of closing the window (its buttons, Escape, the window
// manager) ends it and gives the workbench back.
#define CORVANE_INTERFACE_DIALOGS_TYPE_SQL_BUILDER_DIALOG (corvane_interface_dialogs_sql_builder_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsSqlBuilderDialog, corvane_interface_dialogs_sql_builder_dialog, CORVANE_INTERFACE_DIALOGS,
                     SQL_BUILDER_DIALOG, GtkWindow)

// Creates the window, transient for the workbench window, and makes the workbench insensitive.
CorvaneInterfaceDialogsSqlBuilderDialog* corvane_interface_dialogs_sql_builder_dialog_new(void);
// Keeps the connection (not NULL) and hands it to the builder.
void corvane_interface_dialogs_sql_builder_dialog_initialize(CorvaneInterfaceDialogsSqlBuilderDialog* self,
                                                             CorvaneBrennicContractsDatabaseIConnection* connection);

G_END_DECLS
