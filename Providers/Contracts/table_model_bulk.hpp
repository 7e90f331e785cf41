// Bulk filling of a TableModel (C++ only).
//
// A result can hold millions of rows, so a table filled through these calls keeps its cells as raw
// bytes in one arena (no object per cell). RowModel and value objects are made the first time a row
// is asked for (through the list model, get_value_at, the "rows" list, ...) and are kept from then
// on, so identity and every RowModel/TableModel behaviour hold for bulk-filled tables too.
//
// All calls belong to the thread that owns the model (see TableModel).
#pragma once

#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"

namespace corvane::dravon {

class RawRowBlock;
namespace row_list {
guint append_block(GeeArrayList* list, RawRowBlock& block);
}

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

// Rows stored ahead of their table, on any thread (one thread at a time): a worker reading a result
// fills a block, and the table's thread hands the whole block to the table in one call, which keeps
// the stored bytes where they are (no copy) and costs one list slot per row.
class RawRowBlock {
public:
    RawRowBlock();
    ~RawRowBlock();
    RawRowBlock(RawRowBlock&&) noexcept;
    RawRowBlock& operator=(RawRowBlock&&) noexcept;
    RawRowBlock(const RawRowBlock&) = delete;
    RawRowBlock& operator=(const RawRowBlock&) = delete;

    // Stores one row of `n` raw cells (the bytes are copied). Every row of a block has the same number
    // of cells.
    void append(const CellSpan* cells, guint n);
    guint rows() const;
    // Cells per row (0 while the block is empty).
    guint columns() const;
    // The size of the stored cells: each cell's bytes and one more.
    size_t bytes() const;
    // Makes room ahead, on the filling thread, for a table of `capacity` rows: when the table's own
    // room is too small for this block's rows, appending the block moves the table's rows into it
    // instead of growing on the table's thread (which touches new memory there: a stall of the
    // main loop on a large table).
    void reserve_rows(guint capacity);

    struct Impl;

private:
    friend guint row_list::append_block(GeeArrayList*, RawRowBlock&);
    std::unique_ptr<Impl> impl_;
};

// Appends every row of `block` (whose rows have as many cells as the table has columns) without
// announcing them, as table_model_append_raw does row by row; `block` is left empty.
void table_model_append_block(CorvaneProvidersContractsTableModel* model, RawRowBlock& block);

// Which rows of a table were stored raw when it was taken, with their bytes: readable on any thread
// while the table goes on changing on its own thread (the snapshot keeps the bytes alive). Taking one
// costs a pass over the rows and a pointer per row; it is made on the table's thread.
class RawRowsSnapshot {
public:
    guint n_rows() const { return guint(rows_.size()); }
    // Whether `row` was stored raw (not yet made into a RowModel) when the snapshot was taken.
    bool is_raw(guint row) const { return row < rows_.size() && rows_[row]; }
    // As table_model_peek_raw then: false for a row that was made into a RowModel, or out of range.
    bool peek(guint row, guint column, CellSpan* out) const;

    // Where the row pointers live: large blocks on 2 MB pages (a snapshot of a million rows is taken
    // on the main thread, and 8 MB of fresh memory on small pages costs more than the pass itself).
    static std::pmr::memory_resource* memory();

private:
    friend RawRowsSnapshot table_model_snapshot_begin(CorvaneProvidersContractsTableModel* model);
    friend void table_model_snapshot_more(CorvaneProvidersContractsTableModel* model, RawRowsSnapshot& snap, guint upto);
    std::pmr::vector<const unsigned char*> rows_{memory()};
    std::vector<std::shared_ptr<void>> chunks_;
};

RawRowsSnapshot table_model_snapshot_raw(CorvaneProvidersContractsTableModel* model);
// The same taken a part at a time, so that no single turn of the table's thread pays for a pass over
// a million rows: `begin` takes no row yet, `more` takes the next rows up to `upto` (clamped to the
// table). Each row is as it was when it was taken; the table must not gain or lose rows meanwhile.
RawRowsSnapshot table_model_snapshot_begin(CorvaneProvidersContractsTableModel* model);
void table_model_snapshot_more(CorvaneProvidersContractsTableModel* model, RawRowsSnapshot& snap, guint upto);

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
// one text form of the row's value (corvane::values::value_text: a bytea as "\x..."), written into
// `scratch`, which the result may point into. nullopt for SQL
// NULL (stored NULL or a ValueNull) and for a cell that does not exist.
std::optional<std::string_view> table_model_cell_text(CorvaneProvidersContractsTableModel* model, guint row,
                                                      guint column, std::string& scratch);

// The values of row `row` as its RowModel holds them, without making a row that is still stored raw
// into one: such a row gives a new RowModel of values made from its stored cells, which the table does
// not keep (for reading many rows once, a copy say, without every row staying made); any other row
// gives the table's own RowModel. A new reference; null when the row is out of range.
CorvaneProvidersContractsRowModel* table_model_row_values(CorvaneProvidersContractsTableModel* model, guint row);

}  // namespace corvane::dravon
