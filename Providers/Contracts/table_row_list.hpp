// The row list of a TableModel (internal to libdravon, C++ only).
//
// A GeeArrayList of RowModel whose rows can also be held raw: cells appended in bulk are kept as bytes
// in an arena, and the list's slot for such a row holds the stored row, marked, until the row is first
// asked for; then the RowModel is made once and kept. Every Gee operation sees a plain list of RowModel: reading one
// position makes that row only, operations over the whole list (iterators, foreach, sort, slice) make
// every row first. Callers should use the Gee interfaces (gee_abstract_list_get, gee_list_insert, ...);
// gee_array_list_add_all works too.
#pragma once

#include <gee.h>
#include "Providers/Contracts/table_model_bulk.hpp"

G_BEGIN_DECLS
#define CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_ROW_LIST (corvane_providers_contracts_table_row_list_get_type())
GType corvane_providers_contracts_table_row_list_get_type(void) G_GNUC_CONST;
G_END_DECLS

namespace corvane::dravon::row_list {

// A new, empty row list whose cells take their kinds from `columns` (a list of ColumnModel, referenced).
GeeArrayList* create(GeeArrayList* columns);
void set_materializer(GeeArrayList* list, guint column, Materializer fn, gpointer user_data, GDestroyNotify destroy);
// Appends one raw row at the end; returns false (and appends nothing) when the row cannot be stored raw,
// which only happens for a row above 2 GiB or of 16,384 cells or more: the caller then appends the
// row as objects.
// `version` (a DataVersion, 0 for none) is given to the row when it is made.
bool append_raw(GeeArrayList* list, const CellSpan* cells, guint n, guint version = 0);
// Makes a row of objects from raw cells, as a raw row would be made on first access.
// Appends the rows of `block` at the end, taking over its stored bytes; returns how many rows were
// appended. The block is left empty.
guint append_block(GeeArrayList* list, RawRowBlock& block);
// Starts a snapshot: room for a row pointer per position (not yet taken) and the chunks holding the
// stored rows.
void snapshot_begin(GeeArrayList* list, std::pmr::vector<const unsigned char*>& rows, std::vector<std::shared_ptr<void>>& chunks);
// Takes the stored row at each next position up to `upto` (null for rows that are objects).
void snapshot_more(GeeArrayList* list, std::pmr::vector<const unsigned char*>& rows, guint upto);
// A cell of a stored row as given by snapshot.
CellSpan stored_cell(const unsigned char* row, guint column, bool* exists);
CorvaneProvidersContractsRowModel* make_row(GeeArrayList* list, const CellSpan* cells, guint n);
bool peek(GeeArrayList* list, guint row, guint column, CellSpan* out);
// Position of `row` by identity, -1 when absent; makes no rows.
gint find(GeeArrayList* list, gpointer row);

}  // namespace corvane::dravon::row_list
