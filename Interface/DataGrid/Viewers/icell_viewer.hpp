#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/row_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_ICELL_VIEWER (corvane_interface_data_grid_icell_viewer_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceDataGridICellViewer, corvane_interface_data_grid_icell_viewer,
                    CORVANE_INTERFACE_DATA_GRID, ICELL_VIEWER, GObject)

// A viewer of one cell of a result row. It works on the row's value objects directly (changing one
// in place or putting a new one into the row's list) and reports each change with "changed"
// (RowModel row, int column; run last); recording the edit is the listener's business.
// Read-only property "dirty": the viewer's content was edited since the last bind.
//
// The import and export slots are named import_file and export_file here, "export" being a C++
// keyword; the public calls keep the names import and export.
struct _CorvaneInterfaceDataGridICellViewerInterface {
    GTypeInterface parent_iface;
    void (*initialize)(CorvaneInterfaceDataGridICellViewer* self);
    GtkFileFilter** (*build_file_filter)(CorvaneInterfaceDataGridICellViewer* self, gint* result_length1);
    void (*bind)(CorvaneInterfaceDataGridICellViewer* self, CorvaneProvidersContractsRowModel* row, gint column);
    void (*import_file)(CorvaneInterfaceDataGridICellViewer* self, const gchar* filename,
                        GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*import_finish)(CorvaneInterfaceDataGridICellViewer* self, GAsyncResult* result, GError** error);
    void (*export_file)(CorvaneInterfaceDataGridICellViewer* self, const gchar* filename,
                        GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*export_finish)(CorvaneInterfaceDataGridICellViewer* self, GAsyncResult* result, GError** error);
    void (*dbnull)(CorvaneInterfaceDataGridICellViewer* self);
    void (*save)(CorvaneInterfaceDataGridICellViewer* self);
    gboolean (*get_dirty)(CorvaneInterfaceDataGridICellViewer* self);
};

// Builds the viewer's widgets on the first call; later calls do nothing.
void corvane_interface_data_grid_icell_viewer_initialize(CorvaneInterfaceDataGridICellViewer* self);
// The file filters the viewer's import dialog offers first: a new array of new references (free
// each with g_object_unref, then the array with g_free), NULL-terminated, its length in
// `result_length1`.
GtkFileFilter** corvane_interface_data_grid_icell_viewer_build_file_filter(CorvaneInterfaceDataGridICellViewer* self,
                                                                           gint* result_length1);
// Binds the viewer to `column` of `row` (not null) and shows that cell.
void corvane_interface_data_grid_icell_viewer_bind(CorvaneInterfaceDataGridICellViewer* self,
                                                   CorvaneProvidersContractsRowModel* row, gint column);
// Fills the bound cell from a file; the callback runs on the main loop.
void corvane_interface_data_grid_icell_viewer_import(CorvaneInterfaceDataGridICellViewer* self, const gchar* filename,
                                                     GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_data_grid_icell_viewer_import_finish(CorvaneInterfaceDataGridICellViewer* self,
                                                                GAsyncResult* result, GError** error);
// Writes the bound cell to a file; the callback runs on the main loop.
void corvane_interface_data_grid_icell_viewer_export(CorvaneInterfaceDataGridICellViewer* self, const gchar* filename,
                                                     GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_data_grid_icell_viewer_export_finish(CorvaneInterfaceDataGridICellViewer* self,
                                                                GAsyncResult* result, GError** error);
// Sets the bound cell to SQL NULL.
void corvane_interface_data_grid_icell_viewer_dbnull(CorvaneInterfaceDataGridICellViewer* self);
void corvane_interface_data_grid_icell_viewer_save(CorvaneInterfaceDataGridICellViewer* self);
gboolean corvane_interface_data_grid_icell_viewer_get_dirty(CorvaneInterfaceDataGridICellViewer* self);

G_END_DECLS
