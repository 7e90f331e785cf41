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
#include <cstdint>
#include <cstring>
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
inline CellSpan stored_cell(const unsigned char* row, guint column, bool* exists);
CorvaneProvidersContractsRowModel* make_row(GeeArrayList* list, const CellSpan* cells, guint n);
// The stored cell at `row`, `column`: false when the row is an object (or either is out of range).
inline bool peek(GeeArrayList* list, guint row, guint column, CellSpan* out);
// Position of `row` by identity, -1 when absent; makes no rows.
gint find(GeeArrayList* list, gpointer row);

// ---- Reading stored rows ----------------------------------------------------------------------
// Here rather than with the writing, so that a grid reading a stored cell (which it does for every
// cell it shows) goes straight to its bytes.

namespace stored {

// Raw row layout, 2-byte aligned in the arena (so a row's address never has its lowest bit set):
//   guint16 head; ends[n]; char bytes[];
// head holds n (below 0x4000) and, in its top two bits, the width of the ends: 1 byte (rows of at
// most 0x80 bytes, NULL mark in bit 7), 2 bytes (at most 0x8000 bytes, NULL mark in bit 15) or
// 4 bytes (NULL mark in bit 31). Ends are read and written unaligned. Cell c occupies bytes
// [begin(c), end(c)) and is followed by a zero byte; begin(0) = 0 and begin(c) = end(c - 1) + 1.
// A marked end (NULL mark set) is a NULL cell when the cell has no bytes, just the zero; a marked
// cell of kShared bytes holds the address of an earlier stored row of the same arena whose cell in
// the same column has the same text, stored there in full: a text repeated from one row to the next
// (a timestamp of one load, a status, a long category) is kept once.
constexpr guint32 kMaxCells = 0x3fffu;

using Stored = const unsigned char*;
constexpr guint32 kShared = sizeof(Stored);

struct Width {
    unsigned size;  // bytes per end: 1, 2 or 4
    guint32 null_bit;
    guint16 head_bits;
    static constexpr Width of_size(unsigned size) {
        switch (size) {
        case 1: return {1, 0x80u, 0x0000u};
        case 2: return {2, 0x8000u, 0x4000u};
        default: return {4, 0x80000000u, 0x8000u};
        }
    }
    // The narrowest ends for a row of `bytes` bytes (its last end is at most bytes - 1).
    static Width for_bytes(size_t bytes) { return of_size(bytes <= 0x80 ? 1 : bytes <= 0x8000 ? 2 : 4); }
    constexpr guint32 mask() const { return null_bit - 1; }
};

inline guint16 head_of(Stored row) {
    guint16 h;
    std::memcpy(&h, row, sizeof h);
    return h;
}
inline guint cells_of(Stored row) { return head_of(row) & kMaxCells; }

inline guint32 end_at(Stored row, Width w, guint c) {
    const unsigned char* at = row + sizeof(guint16) + size_t(c) * w.size;
    switch (w.size) {
    case 1: return *at;
    case 2: {
        guint16 v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default: {
        guint32 v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    }
}

// The bytes of a cell as stored in `row` itself (for a shared cell: the address of the row holding its
// text), for a row of `n` cells whose ends take `Size` bytes.
template <unsigned Size>
inline CellSpan own_cell_sized(Stored row, guint n, guint column, bool* marked) {
    constexpr Width w = Width::of_size(Size);
    const guint32 end = end_at(row, w, column);
    const guint32 begin = column == 0 ? 0 : (end_at(row, w, column - 1) & w.mask()) + 1;
    const char* bytes = reinterpret_cast<const char*>(row + sizeof(guint16) + size_t(n) * Size);
    *marked = (end & w.null_bit) != 0;
    return {bytes + begin, int((end & w.mask()) - begin)};
}

inline CellSpan own_cell(Stored row, guint16 head, guint column, bool* marked) {
    const guint n = head & kMaxCells;
    switch (head & 0xc000u) {
    case 0: return own_cell_sized<1>(row, n, column, marked);
    case 0x4000u: return own_cell_sized<2>(row, n, column, marked);
    default: return own_cell_sized<4>(row, n, column, marked);
    }
}

// The cell at `column` of `row`, whose head is `head`.
inline CellSpan cell_of(Stored row, guint16 head, guint column) {
    bool marked = false;
    CellSpan own = own_cell(row, head, column, &marked);
    if (!marked) return own;
    if (own.len == 0) return {nullptr, 0};
    // Shared: the row named holds this column's text in full.
    Stored source;
    std::memcpy(&source, own.data, sizeof source);
    return own_cell(source, head_of(source), column, &marked);
}
inline CellSpan cell_of(Stored row, guint column) { return cell_of(row, head_of(row), column); }

// A raw row sits in the list's own item slot, marked by its lowest bit (objects are never at odd
// addresses), so a raw row costs one pointer in the list and nothing else.
inline bool is_raw_item(gconstpointer item) { return (reinterpret_cast<uintptr_t>(item) & 1u) != 0; }
inline gpointer raw_item(Stored row) { return reinterpret_cast<gpointer>(reinterpret_cast<uintptr_t>(row) | 1u); }
inline Stored stored_of(gconstpointer item) {
    return reinterpret_cast<Stored>(reinterpret_cast<uintptr_t>(item) & ~uintptr_t(1));
}

}  // namespace stored

inline CellSpan stored_cell(const unsigned char* row, guint column, bool* exists) {
    *exists = row && column < stored::cells_of(row);
    return *exists ? stored::cell_of(row, column) : CellSpan{nullptr, 0};
}

inline bool peek(GeeArrayList* list, guint row, guint column, CellSpan* out) {
    // _size is never negative, so this also refuses rows past G_MAXINT.
    if (row >= guint(list->_size)) return false;
    gpointer item = list->_items[row];
    if (!stored::is_raw_item(item)) return false;
    stored::Stored at = stored::stored_of(item);
    const guint16 head = stored::head_of(at);
    if (column >= (head & stored::kMaxCells)) return false;
    *out = stored::cell_of(at, head, column);
    return true;
}

}  // namespace corvane::dravon::row_list
