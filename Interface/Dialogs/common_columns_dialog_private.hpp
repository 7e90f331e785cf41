// What the column-list dialogs share with their subclasses (internal to libquillet).
#pragma once

#include <string>

#include "Interface/Dialogs/common_columns_dialog.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"

namespace corvane::ui::columns_dialog {

using Dialog = CorvaneInterfaceDialogsCommonColumnsDialog;

// The dialog's rows (borrowed).
CorvaneProvidersContractsTableModel* rows(Dialog* self);
// The grid's sorted view of the rows; subclasses make the rows its model once their columns exist.
GtkSortListModel* collator(Dialog* self);
GtkWidget* button_append(Dialog* self);
GtkWidget* button_remove(Dialog* self);
// The caller's text: of a GtkEditable, else of an ITextEditable, else "".
std::string caller_text(Dialog* self);
// Writes into the caller's widget; false (nothing written) for a widget of another kind.
bool write_caller(Dialog* self, const std::string& text);
// Adds a column to the rows.
void add_column(Dialog* self, const char* name, CorvaneProvidersContractsDataType type, const char* title);
// Tells every view that each row changed (they rebind).
void announce_all(Dialog* self);

// Values of a row: the text (a string value's content, "" for NULL), and a string value written in
// place; a boolean and its setter.
std::string text_at(CorvaneProvidersContractsRowModel* row, gint index);
void set_text_at(CorvaneProvidersContractsRowModel* row, gint index, const std::string& text);
bool bool_at(CorvaneProvidersContractsRowModel* row, gint index);
void set_bool_at(CorvaneProvidersContractsRowModel* row, gint index, bool value);
// A new row appended to the rows, its string values empty and its boolean values false (a new reference).
CorvaneProvidersContractsRowModel* append_row(Dialog* self);

}  // namespace corvane::ui::columns_dialog
