#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_COMMON_COLUMNS_DIALOG (corvane_interface_dialogs_common_columns_dialog_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceDialogsCommonColumnsDialog, corvane_interface_dialogs_common_columns_dialog,
                         CORVANE_INTERFACE_DIALOGS, COMMON_COLUMNS_DIALOG, GtkWindow)

// A small modal window that edits a line of text of its caller (a GtkEditable or an ITextEditable) as a
// list, one row of a TableModel per item, in a grid built by IGridable. OK (`close_and_save_data`)
// writes the list back into the caller's widget and closes; Cancel and closing the window leave the
// widget as it was. The rows can be moved, appended and removed (ITableActions); clicking a column
// header sorts the view while the rows keep their order. It is an IMetaLoader over the connection
// given to `initialize`. Read-only properties "grid", "model-table", "model-selection", "connection".
struct _CorvaneInterfaceDialogsCommonColumnsDialogClass {
    GtkWindowClass parent_class;
    // Default: keeps the connection.
    void (*initialize)(CorvaneInterfaceDialogsCommonColumnsDialog* self, CorvaneBrennicContractsDatabaseIConnection* connection);
    // Defaults: a check box for boolean columns, a label for the others.
    void (*column_setup_handler)(CorvaneInterfaceDialogsCommonColumnsDialog* self, GtkSignalListItemFactory* factory,
                                 GtkListItem* listitem);
    void (*column_bind_handler)(CorvaneInterfaceDialogsCommonColumnsDialog* self, GtkSignalListItemFactory* factory,
                                GtkListItem* listitem);
    // Default: closes without writing.
    void (*close_and_save_data)(CorvaneInterfaceDialogsCommonColumnsDialog* self);
    gpointer padding[8];
};

// Both arguments are required.
CorvaneInterfaceDialogsCommonColumnsDialog* corvane_interface_dialogs_common_columns_dialog_new(GtkWidget* editable,
                                                                                              const gchar* title);
CorvaneInterfaceDialogsCommonColumnsDialog* corvane_interface_dialogs_common_columns_dialog_construct(GType object_type,
                                                                                                    GtkWidget* editable,
                                                                                                    const gchar* title);
void corvane_interface_dialogs_common_columns_dialog_initialize(CorvaneInterfaceDialogsCommonColumnsDialog* self,
                                                                CorvaneBrennicContractsDatabaseIConnection* connection);
void corvane_interface_dialogs_common_columns_dialog_close_and_save_data(CorvaneInterfaceDialogsCommonColumnsDialog* self);

G_END_DECLS
