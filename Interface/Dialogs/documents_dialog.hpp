#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_DOCUMENTS_DIALOG (corvane_interface_dialogs_documents_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsDocumentsDialog, corvane_interface_dialogs_documents_dialog, CORVANE_INTERFACE_DIALOGS,
                     DOCUMENTS_DIALOG, GtkWindow)

// Writes a document of chosen tables and views of the connection's database, as HTML or Markdown.
// The grid lists every table and view with a check box ("A" checks all, "N" none); Generate
// fills the checked objects from the catalogue and writes the document to the chosen path, then
// offers to open it. Implements IGridable.
CorvaneInterfaceDialogsDocumentsDialog* corvane_interface_dialogs_documents_dialog_new(void);
// Fills the form from the connection's profile and loads the objects (asynchronously). A null
// connection leaves the dialog empty; Generate then says there is nothing to read from.
void corvane_interface_dialogs_documents_dialog_initialize(CorvaneInterfaceDialogsDocumentsDialog* self,
                                                           CorvaneBrennicContractsDatabaseIConnection* connection);
// The object list: "selection" (boolean), "type", "schema", "name" (borrowed).
CorvaneProvidersContractsTableModel* corvane_interface_dialogs_documents_dialog_get_objects(CorvaneInterfaceDialogsDocumentsDialog* self);
// Whether the object list has been loaded and is shown.
gboolean corvane_interface_dialogs_documents_dialog_get_loaded(CorvaneInterfaceDialogsDocumentsDialog* self);
// The file type: 0 HTML, 1 Markdown.
void corvane_interface_dialogs_documents_dialog_set_format(CorvaneInterfaceDialogsDocumentsDialog* self, guint format);
// The file name the save dialog proposes: the database's name and the type's suffix.
gchar* corvane_interface_dialogs_documents_dialog_proposed_name(CorvaneInterfaceDialogsDocumentsDialog* self);
// The path a chosen file is stored as: with the type's suffix appended when it lacks it.
gchar* corvane_interface_dialogs_documents_dialog_with_suffix(CorvaneInterfaceDialogsDocumentsDialog* self, const gchar* path);
// What the Generate button does.
void corvane_interface_dialogs_documents_dialog_generate(CorvaneInterfaceDialogsDocumentsDialog* self);

G_END_DECLS
