#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG (corvane_interface_dialogs_connection_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsConnectionDialog, corvane_interface_dialogs_connection_dialog,
                     CORVANE_INTERFACE_DIALOGS, CONNECTION_DIALOG, GtkWindow)

// Edits one connection profile: a general page chosen by the provider (database file, server, ODBC
// data source), an SSH tunnel tab and an SSL tab. "Test connection" opens a connection for a copy of
// the form and reports the outcome in a toast; "Save" writes the form into the profile, adds a new
// profile to the top level of the profile tree and stores the tree. Cancel leaves the profile as it
// was. Passwords are shown masked and reach the profile only in the password helper's stored form.
// Property "model" (GtkMultiSelection, read-only): the attached databases, whose rows are moved and
// deleted by the IListActions contract the dialog implements.
//
// `start_view` (the start page that opened the dialog, not owned) gives the parent window;
// `is_new` tells that the profile was made for this dialog and is not in the tree yet.
CorvaneInterfaceDialogsConnectionDialog* corvane_interface_dialogs_connection_dialog_new(GtkWidget* start_view,
                                                                                        CorvaneProvidersContractsServer* server,
                                                                                        gboolean is_new);
GtkMultiSelection* corvane_interface_dialogs_connection_dialog_real_get_model(CorvaneInterfaceDialogsConnectionDialog* self);
// Shows a text in the dialog's toast area for 300 seconds.
void corvane_interface_dialogs_connection_dialog_write_response(CorvaneInterfaceDialogsConnectionDialog* self,
                                                               const gchar* text);

G_END_DECLS
