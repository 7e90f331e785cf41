#pragma once

#include <gtk/gtk.h>

#include "Brennic/Meta/meta_database.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_ENTITY_DIALOG (corvane_interface_dialogs_entity_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsEntityDialog, corvane_interface_dialogs_entity_dialog, CORVANE_INTERFACE_DIALOGS,
                     ENTITY_DIALOG, GtkWindow)

// "Import from database": the user picks a saved connection, the dialog opens it and lists the
// database's schemas as a tree of their tables and views, each row with a switch. A schema's switch
// sets its tables and views; turning a row off turns its schema off. "OK" emits "response" (no
// arguments) and closes the window; "Cancel" closes it without a word. The connection the dialog
// opened is closed with the window, or when another one is chosen.
CorvaneInterfaceDialogsEntityDialog* corvane_interface_dialogs_entity_dialog_new(void);
CorvaneInterfaceDialogsEntityDialog* corvane_interface_dialogs_entity_dialog_construct(GType object_type);

// Every listed schema with its switched-on tables and views, each filled in full from the
// database; NULL with the error of the first fill that failed. A new object.
CorvaneBrennicMetaModelMetaDatabase* corvane_interface_dialogs_entity_dialog_get_dataset(
    CorvaneInterfaceDialogsEntityDialog* self, GError** error);

G_END_DECLS

#ifdef __cplusplus
#include <functional>

namespace corvane::dialogs {
// Reads the chosen tables and views in full on the thread that calls it: a new data set, or NULL
// with the error (`cancellable` stops it between two of them).
using DatasetReader = std::function<CorvaneBrennicMetaModelMetaDatabase*(GCancellable* cancellable, GError** error)>;
// What get_dataset reads, to be read later off the main thread: the dialog's choice as it stands,
// and its connection, which the reader takes over (the dialog no longer closes it; the reader
// closes it when it goes, which must be on the main thread). Called from "response".
DatasetReader entity_dialog_take_reader(CorvaneInterfaceDialogsEntityDialog* self);
// Whether a schema is one the server keeps for itself (temporary and TOAST tables), which the
// dialog does not list.
bool server_schema(const char* name);
}  // namespace corvane::dialogs
#endif
