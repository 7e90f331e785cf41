#pragma once

#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Dialogs/common_columns_dialog.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_POSTGRES_COLUMNS_DIALOG (corvane_interface_dialogs_postgres_columns_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsPostgresColumnsDialog, corvane_interface_dialogs_postgres_columns_dialog,
                     CORVANE_INTERFACE_DIALOGS, POSTGRES_COLUMNS_DIALOG, CorvaneInterfaceDialogsCommonColumnsDialog)

// Edits a PostgreSQL element list (index columns, exclusion elements, partition keys): one row per
// element with its name, collation schema and name, operator class schema and name, sort order and
// nulls order, each picked from a list. `partition` hides the two orders, which partition keys lack.
// Callers: _new, CommonColumnsDialog.initialize with the page's connection (fills the lists),
// load_table (the table's columns, and the caller's text read into rows), then present.
CorvaneInterfaceDialogsPostgresColumnsDialog* corvane_interface_dialogs_postgres_columns_dialog_new(GtkWidget* widget,
                                                                                                  const gchar* title,
                                                                                                  gboolean partition);
void corvane_interface_dialogs_postgres_columns_dialog_load_table(CorvaneInterfaceDialogsPostgresColumnsDialog* self,
                                                                  CorvaneBrennicMetaModelMetaTable* table);

G_END_DECLS
