// The row work behind the table pages' contract (internal to libquillet): the kinds of rows, the
// clipboard document and the paste of one, and the ordinals of column pages.
#pragma once

#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "Providers/Contracts/db_object.hpp"

namespace corvane::ui::table_rows {

// The meta class of a row kind (check, column, exclude, foreign, index, rule, trigger, unique), or
// G_TYPE_INVALID for any other kind.
GType row_type(CorvaneProvidersContractsDBObject kind);
// The kind's nick ("check", "column", ...), "" for an unknown kind.
std::string nick(CorvaneProvidersContractsDBObject kind);
// A new empty row of the kind, with the version insert; NULL for other kinds.
GObject* new_row(CorvaneProvidersContractsDBObject kind);

// The clipboard document of the rows of `store` at `positions` (ascending).
std::string clipboard_document(CorvaneProvidersContractsDBObject kind, GListModel* store, const std::vector<guint>& positions);

// Adds the rows of a clipboard document to `store`: after the highest selected row, one after the
// other, or at the end with nothing selected. A document of another kind, or text that is not a
// JSON object, fails ("Data type not match" or the parser's message) before anything is added;
// elements that do not make a row of the kind are skipped, and a document without any row of the
// kind fails ("The clipboard holds no %s to paste"). On a column page the ordinals run on from the
// anchor row. Returns the number of rows added.
guint paste_document(CorvaneProvidersContractsDBObject kind, GListStore* store, GtkSelectionModel* selection, const char* text,
                     GError** error);

// Gives the columns of `store` from `from` on consecutive ordinals, starting at the one row `from` has.
void renumber(GListStore* store, guint from);

// The error domain of the table clipboard ("Corvane").
GQuark error_quark();

}  // namespace corvane::ui::table_rows
