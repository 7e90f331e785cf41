#pragma once

#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Dialogs/common_columns_dialog.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_SELECTABLE_COLUMNS_DIALOG (corvane_interface_dialogs_selectable_columns_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsSelectableColumnsDialog, corvane_interface_dialogs_selectable_columns_dialog,
                     CORVANE_INTERFACE_DIALOGS, SELECTABLE_COLUMNS_DIALOG, CorvaneInterfaceDialogsCommonColumnsDialog)

// A check list of column names ("Selection", "Column"). The names of the caller's column list start
// ticked; OK writes the ticked names in the order of the rows, joined by ",".
CorvaneInterfaceDialogsSelectableColumnsDialog* corvane_interface_dialogs_selectable_columns_dialog_new(GtkWidget* editable,
                                                                                                      const gchar* title);
// Lists the columns of the table, in its order.
void corvane_interface_dialogs_selectable_columns_dialog_load_with_table(CorvaneInterfaceDialogsSelectableColumnsDialog* self,
                                                                         CorvaneBrennicMetaModelMetaTable* table);
// Lists the texts of result column `column` of a query; a failing query is logged ("query data
// failed: %s.") and leaves the list empty.
void corvane_interface_dialogs_selectable_columns_dialog_load_with_sql(CorvaneInterfaceDialogsSelectableColumnsDialog* self,
                                                                       CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                       const gchar* sql, gint column,
                                                                       GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_dialogs_selectable_columns_dialog_load_with_sql_finish(CorvaneInterfaceDialogsSelectableColumnsDialog* self,
                                                                              GAsyncResult* result);
// Ticks the rows named in the caller's text (a name list: quoted names count without their quotes).
void corvane_interface_dialogs_selectable_columns_dialog_select_columns(CorvaneInterfaceDialogsSelectableColumnsDialog* self);

G_END_DECLS
