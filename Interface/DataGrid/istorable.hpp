#pragma once

#include <gio/gio.h>
#include <gee.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_ISTORABLE (corvane_interface_data_grid_istorable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceDataGridIStorable, corvane_interface_data_grid_istorable,
                    CORVANE_INTERFACE_DATA_GRID, ISTORABLE, GObject)

// Editing contract between a grid and its owner. Rows carry their DataVersion (initial 0, delete 2,
// insert 4, update 8); the first edit of a stored row keeps a pre-edit copy, in the cache and on the
// row as object data "COLUMN.ROW"; deleted stored rows go to the cache. Nothing is written to a
// database here: the owner reads `model` and `cache`, saves, then calls `discard`.
// Read-only properties "model", "cache", "data-dirty", "row-active"; signal "data-changed" (no
// arguments), emitted by the implementer whenever it sets the dirty state.
//
// Positions are positions in the grid as the user sees it (sorted or not); -1 means no row selected.
// When the implementer also implements ICopyable, its selection model maps positions to rows.
struct _CorvaneInterfaceDataGridIStorableInterface {
    GTypeInterface parent_iface;
    void (*update_dirty)(CorvaneInterfaceDataGridIStorable* self, gboolean value);
    void (*update_active)(CorvaneInterfaceDataGridIStorable* self, CorvaneProvidersContractsRowModel* row);
    CorvaneProvidersContractsTableModel* (*get_model)(CorvaneInterfaceDataGridIStorable* self);
    GeeArrayList* (*get_cache)(CorvaneInterfaceDataGridIStorable* self);
    gboolean (*get_data_dirty)(CorvaneInterfaceDataGridIStorable* self);
    CorvaneProvidersContractsRowModel* (*get_row_active)(CorvaneInterfaceDataGridIStorable* self);
};

void corvane_interface_data_grid_istorable_update_dirty(CorvaneInterfaceDataGridIStorable* self, gboolean value);
void corvane_interface_data_grid_istorable_update_active(CorvaneInterfaceDataGridIStorable* self,
                                                         CorvaneProvidersContractsRowModel* row);
// Getters lend (no new reference).
CorvaneProvidersContractsTableModel* corvane_interface_data_grid_istorable_get_model(CorvaneInterfaceDataGridIStorable* self);
GeeArrayList* corvane_interface_data_grid_istorable_get_cache(CorvaneInterfaceDataGridIStorable* self);
gboolean corvane_interface_data_grid_istorable_get_data_dirty(CorvaneInterfaceDataGridIStorable* self);
CorvaneProvidersContractsRowModel* corvane_interface_data_grid_istorable_get_row_active(CorvaneInterfaceDataGridIStorable* self);

// Takes the pre-edit copy of a stored row at its first edit, then makes the row active.
void corvane_interface_data_grid_istorable_edit(CorvaneInterfaceDataGridIStorable* self,
                                                CorvaneProvidersContractsRowModel* row);
// Replaces the value at `column` by the value of `type` read from `text`; marks the row updated.
void corvane_interface_data_grid_istorable_update(CorvaneInterfaceDataGridIStorable* self,
                                                  CorvaneProvidersContractsRowModel* row, gint column,
                                                  CorvaneProvidersContractsDataType type, const gchar* text);
// The same with the value itself (a value read from a typed text, say; the row takes a reference).
void corvane_interface_data_grid_istorable_update_value(CorvaneInterfaceDataGridIStorable* self,
                                                        CorvaneProvidersContractsRowModel* row, gint column,
                                                        CorvaneProvidersContractsValueObject* value);
// Marks a row changed whose values were changed in place and has its cells shown again.
void corvane_interface_data_grid_istorable_update_direct(CorvaneInterfaceDataGridIStorable* self,
                                                         CorvaneProvidersContractsRowModel* row);
void corvane_interface_data_grid_istorable_append(CorvaneInterfaceDataGridIStorable* self);
void corvane_interface_data_grid_istorable_row_new_and_insert(CorvaneInterfaceDataGridIStorable* self, gint position);
void corvane_interface_data_grid_istorable_row_new_and_clone(CorvaneInterfaceDataGridIStorable* self, gint position);
void corvane_interface_data_grid_istorable_delete(CorvaneInterfaceDataGridIStorable* self, gint position);
void corvane_interface_data_grid_istorable_discard(CorvaneInterfaceDataGridIStorable* self);

// The row shown at a grid position (a new reference), or NULL.
CorvaneProvidersContractsRowModel* corvane_interface_data_grid_istorable_row_at(CorvaneInterfaceDataGridIStorable* self,
                                                                               gint position);

// Which cells of a row were given a value by the user (typed, pasted, set from a viewer or copied by
// clone). A new row's other cells hold no value (NULL values): an INSERT leaves them out, so the
// database's defaults apply.
gboolean corvane_interface_data_grid_istorable_get_cell_edited(CorvaneProvidersContractsRowModel* row, gint column);
void corvane_interface_data_grid_istorable_set_cell_edited(CorvaneProvidersContractsRowModel* row, gint column);
// Whether a cell is one of those: a cell of a new row (version insert) that holds no value and that the
// user has not set, which the server fills when the row is stored (with the column's default, a
// sequence value or NULL). Such a cell shows a placeholder, never a value.
gboolean corvane_interface_data_grid_istorable_get_cell_defaulted(CorvaneProvidersContractsRowModel* row, gint column);

// After a row was written to the database: it becomes a stored row again (version initial) and
// forgets its pre-edit copy and edited cells, so that its next edit starts from what was saved.
void corvane_interface_data_grid_istorable_forget_edits(CorvaneProvidersContractsRowModel* row);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::quillet::grid {
// The row as it was loaded, kept beside an edited row so its WHERE finds it again (a new reference):
// RowModel's clone, with every date and time still in the zone it was read in. A value's own clone
// moves it to the local zone, which changes the time of day that a time, timetz or timestamp column
// compares. A clone of a row copies its values the same way.
CorvaneProvidersContractsRowModel* pre_edit_copy(CorvaneProvidersContractsRowModel* row);
// A new row of `model` (version insert, not yet in the model; a new reference) whose cells hold no
// value: the server fills those the user leaves alone when the row is stored, so the grid makes up
// none (a type's zero, false or the current time would be shown and never stored).
CorvaneProvidersContractsRowModel* new_row(CorvaneProvidersContractsTableModel* model);
// Whether only the server gives column `column` of the model its values: an identity column GENERATED
// ALWAYS or a generated column, as the implementer's ICopyable names them. A clone or a paste leaves
// such a column alone.
bool server_fills(CorvaneInterfaceDataGridIStorable* self, guint column);
// The key columns the server fills itself (identity columns, columns with a default), by name
// (NULL-terminated, may be NULL): a clone leaves them to the server, so that it saves as a new row. `fills_key` tells whether column `column` of the model is one of them.
void set_filled_keys(CorvaneInterfaceDataGridIStorable* self, const gchar* const* names);
bool fills_key(CorvaneInterfaceDataGridIStorable* self, guint column);
// The cell no longer counts as set by the user (its edit was taken back), and whether any cell of the
// row still does.
void unmark_cell_edited(CorvaneProvidersContractsRowModel* row, gint column);
bool any_cell_edited(CorvaneProvidersContractsRowModel* row);
// IStorable's delete of the row itself rather than of a position: a stored row is marked deleted and
// kept in the cache, a new one forgotten; a row no longer in the model is left alone.
void delete_row(CorvaneInterfaceDataGridIStorable* self, CorvaneProvidersContractsRowModel* row);
}  // namespace corvane::quillet::grid
#endif
