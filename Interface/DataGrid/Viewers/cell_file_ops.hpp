// File work shared by the cell viewers (C++ only, internal): writing a bound cell to a file and
// filling it from one, asynchronously on the main loop. Each operation keeps the row and column
// bound when it started, and reports that same cell.
#pragma once

#include <gtk/gtk.h>
#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_object.hpp"

namespace corvane::quillet::viewers {

enum class ValueKind { Text, Binary, Null, Other };
// Text: ValueString and its kinds; binary: ValueBinary and its kinds; null: ValueNull.
ValueKind kind_of(CorvaneProvidersContractsValueObject* value);

struct ImportRules {
    bool text = false;    // a text cell takes the file's bytes
    bool binary = false;  // a binary cell takes the file's bytes
    // A NULL cell is refused, or replaced by a new empty text or binary value filled from the file.
    // Where the pane knows its column's kind (set_column_kind), a NULL cell of a binary column takes
    // the file's bytes whenever binary cells do, and one of any other column is filled as text only.
    enum class NullFill { Refuse, Text, Binary } null_fill = NullFill::Refuse;
    bool wait_cursor = false;  // the window shows "wait" until the operation ends
    // Why a cell of a kind the viewer does not fill is refused, in the user's words ("" for the
    // general reason).
    const char* refusal = nullptr;
};

// Fills the bound cell from `filename` by the rules; on success emits "changed" for the cell. A cell
// of a refused kind fails with G_IO_ERROR_NOT_SUPPORTED and the rules' reason.
void import_cell(CorvaneInterfaceDataGridCellViewerBase* self, const char* filename, const ImportRules& rules,
                 gpointer source_tag, GAsyncReadyCallback callback, gpointer user_data);
// Writes the bound text or binary cell to `filename` with the wait cursor; other kinds fail with
// G_IO_ERROR_NOT_SUPPORTED "Not supported".
void export_cell(CorvaneInterfaceDataGridCellViewerBase* self, const char* filename, gpointer source_tag,
                 GAsyncReadyCallback callback, gpointer user_data);
gboolean finish_cell_op(CorvaneInterfaceDataGridCellViewerBase* self, GAsyncResult* result, gpointer source_tag,
                        GError** error);

// A file list dropped on a viewer: the first file, when it exists on this machine, is imported
// through the viewer's own import and the drop accepted; an import failure is logged and shown as
// "Failed to import data from file: %s". Anything else is logged as "drop file is not exist: %s"
// and the drop refused.
gboolean drop_files(CorvaneInterfaceDataGridCellViewerBase* self, const GValue* value);

// The kind of the column whose cells the viewers of `pane` (a CellViewer) are bound to, as the grid
// or form that binds them knows it; UNKNOWN when none is known.
void set_column_kind(GtkWidget* pane, CorvaneProvidersContractsDataType kind);
CorvaneProvidersContractsDataType column_kind(CorvaneInterfaceDataGridCellViewerBase* viewer);

// Sets a named cursor on the window of `widget` (nothing when it is not in a window yet).
void set_window_cursor(GtkWidget* widget, const char* name);

}  // namespace corvane::quillet::viewers
