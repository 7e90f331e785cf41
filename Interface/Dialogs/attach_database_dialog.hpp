#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_ATTACH_DATABASE_DIALOG (corvane_interface_dialogs_attach_database_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsAttachDatabaseDialog, corvane_interface_dialogs_attach_database_dialog,
                     CORVANE_INTERFACE_DIALOGS, ATTACH_DATABASE_DIALOG, GtkWindow)

// Adds one SQLite database file, under a schema name of its own and with an optional password, to a
// profile's attached databases. An entry is "schema,file,password"; the password is kept in the
// password helper's stored form (empty when none). Signal "updated" (the entry text) follows a
// successful attach; the profile's `databases` already holds the entry then.
CorvaneInterfaceDialogsAttachDatabaseDialog* corvane_interface_dialogs_attach_database_dialog_new(void);
// Keeps a reference to the profile whose list the dialog extends.
void corvane_interface_dialogs_attach_database_dialog_initialize(CorvaneInterfaceDialogsAttachDatabaseDialog* self,
                                                                CorvaneProvidersContractsServer* server);

G_END_DECLS
