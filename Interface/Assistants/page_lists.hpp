// What the assistants' pages share: their option texts and the lists of rows they edit.
#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include <string>
#include <string_view>
#include <vector>

#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"

namespace corvane::ui::assistant {

// ---- The options map
std::string option(GeeHashMap* options, const char* key);
void set_option(GeeHashMap* options, const char* key, const std::string& value);

// ---- Lists inside one option text ("a=b,c=d", "t#m;u#n"). A name holding one of the separators
// "\", ",", "=", "#" or ";" is written with a backslash before it, so it survives every level of
// splitting; a plain name reads as it stands.
std::string escape(std::string_view text);
std::string unescape(std::string_view text);
// Splits at each `separator` that has no backslash before it; the parts keep their escapes.
// An empty text gives no parts.
std::vector<std::string> split(std::string_view text, char separator);

// ---- Lists of rows (a TableModel) shown in a column view
// A new table with one column per (name, kind).
CorvaneProvidersContractsTableModel* new_list(const std::vector<std::pair<const char*, CorvaneProvidersContractsDataType>>& columns);
// A new row appended with empty texts and false switches (a new reference).
CorvaneProvidersContractsRowModel* append_row(CorvaneProvidersContractsTableModel* list);
// A new row (not in the list) with empty texts and false switches.
CorvaneProvidersContractsRowModel* blank_row(CorvaneProvidersContractsTableModel* list);
std::string text_at(CorvaneProvidersContractsRowModel* row, gint index);
void set_text_at(CorvaneProvidersContractsRowModel* row, gint index, const std::string& text);
bool bool_at(CorvaneProvidersContractsRowModel* row, gint index);
void set_bool_at(CorvaneProvidersContractsRowModel* row, gint index, bool value);
// The row at `position` (a new reference) or null.
CorvaneProvidersContractsRowModel* row_at(CorvaneProvidersContractsTableModel* list, guint position);
// Tells the views that every row changed (they rebind).
void announce_all(CorvaneProvidersContractsTableModel* list);

// Called after a cell changed its row's value (text cells on each change, switches on each toggle).
using CellChanged = void (*)(CorvaneProvidersContractsRowModel* row, gint index, gpointer user_data);

// A column showing the text at `index`: an editable GtkText when `editable` (each change is written
// into the row, trimmed when `trim`), else a wrapping GtkInscription.
GtkColumnViewColumn* add_text_column(GtkColumnView* view, const char* title, gint index, bool editable, bool trim,
                                     CellChanged changed = nullptr, gpointer user_data = nullptr);
// A column of centred switches over the boolean at `index`; a toggle writes the row first.
GtkColumnViewColumn* add_switch_column(GtkColumnView* view, const char* title, gint index, CellChanged changed,
                                       gpointer user_data);

// A column view as the assistants show rows of data: column and row separators, columns the user
// may reorder and sort, no rubberband. Its rows go through `*sort_model`, a new sort list model on
// the view's sorter with no rows yet, which the caller owns and wraps in a selection of its choice.
GtkColumnView* new_sorted_grid(GtkSortListModel** sort_model);

// A handler of a factory column's cells: the list item, the column's index and the caller's data.
using CellHandler = void (*)(GtkListItem* item, gint index, gpointer user_data);

// A resizable, expanding column whose cells a signal factory makes with `setup`, `bind` and
// `unbind` (may be NULL), each called with the column's `index` and `user_data`.
GtkColumnViewColumn* add_factory_column(GtkColumnView* view, const char* title, gint index, CellHandler setup, CellHandler bind,
                                        CellHandler unbind, gpointer user_data);

}  // namespace corvane::ui::assistant
