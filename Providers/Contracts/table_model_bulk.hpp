// Bulk filling of a TableModel (C++ only).
//
// A result can hold millions of rows, so a table filled through these calls keeps its cells as raw
// bytes in one arena (no object per cell). RowModel and value objects are made the first time a row
// is asked for (through the list model, get_value_at, the "rows" list, ...) and are kept from then
// on, so identity and every RowModel/TableModel behaviour hold for bulk-filled tables too.
//
// All calls belong to the thread that owns the model (see TableModel).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"

namespace corvane::dravon {

// One raw cell: `len` bytes at `data`; data == nullptr means SQL NULL.
struct CellSpan {
    const char* data;
    int len;
};

// Makes the value of one stored cell on first access. `raw` is exactly what was appended, followed by
// a terminating zero; NULL cells never reach a materializer (they become ValueNull). Returns a new
// reference; returning null stores a ValueError in the cell.
using Materializer = CorvaneProvidersContractsIValue* (*)(gpointer user_data, CorvaneProvidersContractsDataType kind,
                                                         const char* raw, int len);

// Sets how the cells of `column` become values. Without one, a cell's value is made by the value factory
// from the cell's text and the column's kind. `destroy` (may be null) is called on `user_data` when the
// materializer is replaced or the rows go away. Usually set once, after the columns and before the rows.
void table_model_set_materializer(CorvaneProvidersContractsTableModel* model, guint column, Materializer fn,
                                  gpointer user_data, GDestroyNotify destroy);

// Appends one row of `n` raw cells (n must equal the number of columns) without announcing it.
// The bytes are copied.
void table_model_append_raw(CorvaneProvidersContractsTableModel* model, const CellSpan* cells, guint n);
// The same for a row that carries a DataVersion (a row appended raw otherwise has none): the row's
// version once it is made.
void table_model_append_raw_version(CorvaneProvidersContractsTableModel* model, const CellSpan* cells, guint n,
                                    CorvaneProvidersContractsDataVersion version);

// Announces the rows appended since the last commit with one items-changed(position, 0, added).
// Any other change of the rows made through the table commits first.
void table_model_bulk_commit(CorvaneProvidersContractsTableModel* model);

// Stored text of a cell without making a value object. Returns true while the cell is still held as
// appended: `*out` then gives the bytes (zero-terminated) and their length, or data == nullptr for SQL
// NULL; the bytes stay valid until the rows are cleared or the model is released. Returns false when
// the row is out of range, was not appended raw, or has already been made into a RowModel (its values
// may have been edited since): read the row's value instead, or use table_model_cell_text.
bool table_model_peek_raw(CorvaneProvidersContractsTableModel* model, guint row, guint column, CellSpan* out);

// Text of any cell, for grids and copies: the stored text while the row is held raw, otherwise the
// text of the row's value (written into `scratch`, which the result may point into). nullopt for SQL
// NULL (stored NULL or a ValueNull) and for a cell that does not exist.
std::optional<std::string_view> table_model_cell_text(CorvaneProvidersContractsTableModel* model, guint row,
                                                      guint column, std::string& scratch);

}  // namespace corvane::dravon
