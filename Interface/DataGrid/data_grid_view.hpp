#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Interface/DataGrid/icopyable.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_VIEW (corvane_interface_data_grid_data_grid_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridDataGridView, corvane_interface_data_grid_data_grid_view,
                     CORVANE_INTERFACE_DATA_GRID, DATA_GRID_VIEW, GtkBox)

// The data grid: one TableModel as an editable, sortable table or as a record form (IFormable), with a
// cell-viewer pane below and a toolbar for editing, paging, the submit mode and the layout. It
// never reads from or writes to a database: it edits the model's rows, keeps pre-edit copies and
// deleted rows in its cache (IStorable) and asks its owner through signals:
//   "save-request" ()            Save clicked, or in live mode the active row changes away from a row;
//   "page-request" (int page)    a pager control, Refresh, or Discard after the prompt (1-based);
//   "mode-request" (string mode) a submit mode ("live", "cache", "transaction") became active;
//   "data-changed" ()            (IStorable) the dirty state was set.
// Read-only properties: "mode", "page-active", "grid", "model", "cache", "data-dirty", "row-active",
// "form-ready", "form", "elements", "shadow" (= "model"), "selection".
// Positions in "selection" are positions as the user sees them (after a column sort); operations on
// selected rows take the rows shown there.
//
// Owners call `new`, `initialize` once, `load` for every model shown, then `update_page_info` and
// `update_toolbar_classes` when they page; after a successful save they call IStorable's `discard`.
CorvaneInterfaceDataGridDataGridView* corvane_interface_data_grid_data_grid_view_new(void);

// Shows the edit controls when `editable`, selects the submit mode from the setting's data-grid group
// and installs the context menu ("menu_content" when editable, else "menu_query").
void corvane_interface_data_grid_data_grid_view_initialize(CorvaneInterfaceDataGridDataGridView* self,
                                                          CorvaneBrennicContractsSettingUserSetting* setting,
                                                          gboolean editable);
// Shows a new model (columns rebuilt); the cache, dirty state and active row stay as they are.
void corvane_interface_data_grid_data_grid_view_load(CorvaneInterfaceDataGridDataGridView* self,
                                                    CorvaneProvidersContractsTableModel* data_model);
void corvane_interface_data_grid_data_grid_view_update_page_info(CorvaneInterfaceDataGridDataGridView* self,
                                                                gint total_rows, gint rows_per_page,
                                                                gint page_count, gint page_active);
// The toolbar's classes become "slimbar" and one of "toolbar-box-changing" (dirty),
// "toolbar-box-normal" (clean and editable) or "toolbar-box-readonly".
void corvane_interface_data_grid_data_grid_view_update_toolbar_classes(CorvaneInterfaceDataGridDataGridView* self,
                                                                      gboolean dirty);
const gchar* corvane_interface_data_grid_data_grid_view_get_mode(CorvaneInterfaceDataGridDataGridView* self);
gint corvane_interface_data_grid_data_grid_view_get_page_active(CorvaneInterfaceDataGridDataGridView* self);
// Takes what is typed into a cell or form field being edited now into its row, as ending the edit
// would, and lets the edit go on; owners call it before they read the rows to save them. FALSE when
// the text was refused (the reason shows at the cell; the row is unchanged).
gboolean corvane_interface_data_grid_data_grid_view_commit_edit(CorvaneInterfaceDataGridDataGridView* self);
// Why the text typed last was refused, while the note beside its cell shows; NULL otherwise. Lent.
const gchar* corvane_interface_data_grid_data_grid_view_get_refusal(CorvaneInterfaceDataGridDataGridView* self);
// The toolbar (a Toolbar: owners set its style); not a new reference.
GtkWidget* corvane_interface_data_grid_data_grid_view_get_toolbar(CorvaneInterfaceDataGridDataGridView* self);

// The current cell is the one whose editing started last, or the one right-clicked last.
// Its value (a new reference), or NULL when there is none.
CorvaneProvidersContractsValueObject* corvane_interface_data_grid_data_grid_view_query_cell_value(
    CorvaneInterfaceDataGridDataGridView* self);
// Replaces the current cell's value by the column's kind read from `new_value` ("(Null)": SQL NULL).
void corvane_interface_data_grid_data_grid_view_update_cell_value(CorvaneInterfaceDataGridDataGridView* self,
                                                                  const gchar* new_value);

// Goes to a cell: `row` is a position as shown (after a column sort), `column` a position among the
// columns as shown (negative: the current cell's column, else the first). Positions past the end
// mean the last row or column. That row alone becomes selected and scrolls into view with the column,
// the grid takes the focus, and the cell becomes the current cell. FALSE when no row is shown.
gboolean corvane_interface_data_grid_data_grid_view_goto_cell(CorvaneInterfaceDataGridDataGridView* self, guint row,
                                                              gint column);

// Pastes tab-separated lines from the clipboard into the selected rows, then into new rows. Several
// lines switch live mode to cache mode first. The finish gives the row written last (a new
// reference), or NULL when nothing was pasted.
void corvane_interface_data_grid_data_grid_view_rows_new_and_paste(CorvaneInterfaceDataGridDataGridView* self,
                                                                  GAsyncReadyCallback callback, gpointer user_data);
CorvaneProvidersContractsRowModel* corvane_interface_data_grid_data_grid_view_rows_new_and_paste_finish(
    CorvaneInterfaceDataGridDataGridView* self, GAsyncResult* result);

// Refresh: asks before throwing changes away, then requests the active page.
void corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(CorvaneInterfaceDataGridDataGridView* self);
// Deletes the selected rows, highest position first; more than one only once the user agreed to a
// question that says how many.
void corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(CorvaneInterfaceDataGridDataGridView* self);

// The columns of the shown table's key as the catalogue gives them (NULL or empty: no key known).
// UPDATE and DELETE copies are refused without one.
void corvane_interface_data_grid_data_grid_view_set_keys(CorvaneInterfaceDataGridDataGridView* self,
                                                        const gchar* const* keys);
// The shown table's identity columns GENERATED ALWAYS (NULL or empty: none): INSERT copies that give
// them values say OVERRIDING SYSTEM VALUE. A clone or a paste leaves them to the server, and their
// cells, form fields and cell viewer take no typing, on stored rows as on new ones.
void corvane_interface_data_grid_data_grid_view_set_identity(CorvaneInterfaceDataGridDataGridView* self,
                                                            const gchar* const* names);
// The shown table's stored generated columns (NULL or empty: none): INSERT and UPDATE copies give
// them no value, and a clone or a paste leaves them alone, as the server computes them.
void corvane_interface_data_grid_data_grid_view_set_copy_generated(CorvaneInterfaceDataGridDataGridView* self,
                                                                  const gchar* const* names);
// The shown table's key columns that the server fills itself (NULL or empty: none): identity columns
// of either kind and columns with a default (a sequence's, gen_random_uuid(), any other). A clone
// leaves them to the server, so that it saves as a new row.
void corvane_interface_data_grid_data_grid_view_set_filled_keys(CorvaneInterfaceDataGridDataGridView* self,
                                                               const gchar* const* names);

G_END_DECLS
