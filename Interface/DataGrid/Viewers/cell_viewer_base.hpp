#pragma once

#include <gtk/gtk.h>
#include "Interface/DataGrid/Viewers/icell_viewer.hpp"
#include "Providers/Contracts/row_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE (corvane_interface_data_grid_cell_viewer_base_get_type())
#define CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE, CorvaneInterfaceDataGridCellViewerBase))
#define CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(o) \
    (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE))
#define CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE_CLASS(c) \
    (G_TYPE_CHECK_CLASS_CAST((c), CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE, CorvaneInterfaceDataGridCellViewerBaseClass))
#define CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE_GET_CLASS(o) \
    (G_TYPE_INSTANCE_GET_CLASS((o), CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE, CorvaneInterfaceDataGridCellViewerBaseClass))

typedef struct _CorvaneInterfaceDataGridCellViewerBase CorvaneInterfaceDataGridCellViewerBase;
typedef struct _CorvaneInterfaceDataGridCellViewerBaseClass CorvaneInterfaceDataGridCellViewerBaseClass;

// The base of the cell viewers (a GtkBox implementing ICellViewer): binding to one cell, writing
// it to a file, filling it from a file, setting it to NULL, and reporting each change with
// "changed". Subclasses build their widgets in `initialize` and show the cell in
// `update_view_content`. Text values are ValueString and its kinds, binary values ValueBinary and
// its kinds; no other kind goes to or from a file.
struct _CorvaneInterfaceDataGridCellViewerBase {
    GtkBox parent_instance;
    // The bound cell and the viewer's state, read and written by subclasses.
    gint column;                             // index in the row's value list; 0 until bound
    gboolean dirty;                          // edited since the last bind
    gboolean initialized;                    // the widgets are built
    CorvaneProvidersContractsRowModel* row;  // owned; NULL until the first bind
};

// Virtual operations; the ICellViewer slots of the same names call them.
struct _CorvaneInterfaceDataGridCellViewerBaseClass {
    GtkBoxClass parent_class;
    void (*initialize)(CorvaneInterfaceDataGridCellViewerBase* self);
    GtkFileFilter** (*build_file_filter)(CorvaneInterfaceDataGridCellViewerBase* self, gint* result_length1);
    void (*bind)(CorvaneInterfaceDataGridCellViewerBase* self, CorvaneProvidersContractsRowModel* row, gint column);
    void (*import_file)(CorvaneInterfaceDataGridCellViewerBase* self, const gchar* filename,
                        GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*import_finish)(CorvaneInterfaceDataGridCellViewerBase* self, GAsyncResult* result, GError** error);
    void (*export_file)(CorvaneInterfaceDataGridCellViewerBase* self, const gchar* filename,
                        GAsyncReadyCallback callback, gpointer user_data);
    gboolean (*export_finish)(CorvaneInterfaceDataGridCellViewerBase* self, GAsyncResult* result, GError** error);
    void (*dbnull)(CorvaneInterfaceDataGridCellViewerBase* self);
    void (*save)(CorvaneInterfaceDataGridCellViewerBase* self);
    void (*update_view_content)(CorvaneInterfaceDataGridCellViewerBase* self);
    gpointer padding[8];
};

GType corvane_interface_data_grid_cell_viewer_base_get_type(void) G_GNUC_CONST;
G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceDataGridCellViewerBase, g_object_unref)

CorvaneInterfaceDataGridCellViewerBase* corvane_interface_data_grid_cell_viewer_base_construct(GType object_type);

void corvane_interface_data_grid_cell_viewer_base_initialize(CorvaneInterfaceDataGridCellViewerBase* self);
GtkFileFilter** corvane_interface_data_grid_cell_viewer_base_build_file_filter(
    CorvaneInterfaceDataGridCellViewerBase* self, gint* result_length1);
void corvane_interface_data_grid_cell_viewer_base_bind(CorvaneInterfaceDataGridCellViewerBase* self,
                                                       CorvaneProvidersContractsRowModel* row, gint column);
// Lets go of the bound row: the viewer shows no cell and changes none until it is bound again.
void corvane_interface_data_grid_cell_viewer_base_unbind(CorvaneInterfaceDataGridCellViewerBase* self);
void corvane_interface_data_grid_cell_viewer_base_import(CorvaneInterfaceDataGridCellViewerBase* self,
                                                         const gchar* filename, GAsyncReadyCallback callback,
                                                         gpointer user_data);
gboolean corvane_interface_data_grid_cell_viewer_base_import_finish(CorvaneInterfaceDataGridCellViewerBase* self,
                                                                    GAsyncResult* result, GError** error);
void corvane_interface_data_grid_cell_viewer_base_export(CorvaneInterfaceDataGridCellViewerBase* self,
                                                         const gchar* filename, GAsyncReadyCallback callback,
                                                         gpointer user_data);
gboolean corvane_interface_data_grid_cell_viewer_base_export_finish(CorvaneInterfaceDataGridCellViewerBase* self,
                                                                    GAsyncResult* result, GError** error);
void corvane_interface_data_grid_cell_viewer_base_dbnull(CorvaneInterfaceDataGridCellViewerBase* self);
void corvane_interface_data_grid_cell_viewer_base_save(CorvaneInterfaceDataGridCellViewerBase* self);
void corvane_interface_data_grid_cell_viewer_base_update_view_content(CorvaneInterfaceDataGridCellViewerBase* self);
gboolean corvane_interface_data_grid_cell_viewer_base_get_dirty(CorvaneInterfaceDataGridCellViewerBase* self);
// Sets `dirty` and notifies "dirty" when it changes.
void corvane_interface_data_grid_cell_viewer_base_set_dirty(CorvaneInterfaceDataGridCellViewerBase* self,
                                                            gboolean value);
// Emits "changed" with `row` and `column`.
void corvane_interface_data_grid_cell_viewer_base_emit_changed(CorvaneInterfaceDataGridCellViewerBase* self,
                                                               CorvaneProvidersContractsRowModel* row, gint column);

G_END_DECLS
