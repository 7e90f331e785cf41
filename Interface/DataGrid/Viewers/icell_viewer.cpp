/*
 * Defines the ICellViewer interface and the public calls that reach its slots. Each call checks
 * the instance, then runs the implementing type's slot with the same arguments. Slots left NULL
 * are treated in two ways: import and export, with their finish calls, log a critical message and
 * give up, while the others do nothing or return a neutral value. The "dirty" property and
 * "changed" signal are registered here once for all implementers.
 */
#include "Interface/DataGrid/Viewers/icell_viewer.hpp"

// GObject is the prerequisite, so implementers can carry the property and signal set up below.
G_DEFINE_INTERFACE(CorvaneInterfaceDataGridICellViewer, corvane_interface_data_grid_icell_viewer, G_TYPE_OBJECT)

static void corvane_interface_data_grid_icell_viewer_default_init(CorvaneInterfaceDataGridICellViewerInterface* iface) {
    // An implementing class has to override this property, as CellViewerBase does in its
    // class_init. Being read-only, it is announced by the viewer itself through notify.
    g_object_interface_install_property(
        iface, g_param_spec_boolean("dirty", "dirty", "dirty", FALSE,
                                    GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    // There is no default handler (the class offset is 0), so connected handlers do all the work.
    // Emitters must pass the arguments in this order: row, then int column.
    g_signal_new("changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                 G_TYPE_NONE, 2, CORVANE_PROVIDERS_CONTRACTS_TYPE_ROW_MODEL, G_TYPE_INT);
}

#define IFACE(self) CORVANE_INTERFACE_DATA_GRID_ICELL_VIEWER_GET_IFACE(self)

void corvane_interface_data_grid_icell_viewer_initialize(CorvaneInterfaceDataGridICellViewer* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self));
    if (IFACE(self)->initialize) IFACE(self)->initialize(self);
}

GtkFileFilter** corvane_interface_data_grid_icell_viewer_build_file_filter(CorvaneInterfaceDataGridICellViewer* self,
                                                                           gint* result_length1) {
    if (result_length1) *result_length1 = 0;
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self), nullptr);
    // Without a slot the result is still an array, holding just its terminator; NULL comes back
    // when the instance check fails.
    if (IFACE(self)->build_file_filter) return IFACE(self)->build_file_filter(self, result_length1);
    return g_new0(GtkFileFilter*, 1);
}

void corvane_interface_data_grid_icell_viewer_bind(CorvaneInterfaceDataGridICellViewer* self,
                                                   CorvaneProvidersContractsRowModel* row, gint column) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self));
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row));
    if (IFACE(self)->bind) IFACE(self)->bind(self, row, column);
}

void corvane_interface_data_grid_icell_viewer_import(CorvaneInterfaceDataGridICellViewer* self, const gchar* filename,
                                                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self));
    g_return_if_fail(filename != NULL);
    // A missing import slot is logged rather than skipped quietly, because the callback will not
    // run and the caller would otherwise wait without a trace.
    g_return_if_fail(IFACE(self)->import_file != NULL);
    IFACE(self)->import_file(self, filename, callback, user_data);
}

gboolean corvane_interface_data_grid_icell_viewer_import_finish(CorvaneInterfaceDataGridICellViewer* self,
                                                                GAsyncResult* result, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self), FALSE);
    // FALSE from this check comes without an error set.
    g_return_val_if_fail(IFACE(self)->import_finish != NULL, FALSE);
    return IFACE(self)->import_finish(self, result, error);
}

void corvane_interface_data_grid_icell_viewer_export(CorvaneInterfaceDataGridICellViewer* self, const gchar* filename,
                                                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self));
    g_return_if_fail(filename != NULL);
    g_return_if_fail(IFACE(self)->export_file != NULL);
    IFACE(self)->export_file(self, filename, callback, user_data);
}

gboolean corvane_interface_data_grid_icell_viewer_export_finish(CorvaneInterfaceDataGridICellViewer* self,
                                                                GAsyncResult* result, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self), FALSE);
    g_return_val_if_fail(IFACE(self)->export_finish != NULL, FALSE);
    return IFACE(self)->export_finish(self, result, error);
}

void corvane_interface_data_grid_icell_viewer_dbnull(CorvaneInterfaceDataGridICellViewer* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self));
    if (IFACE(self)->dbnull) IFACE(self)->dbnull(self);
}

void corvane_interface_data_grid_icell_viewer_save(CorvaneInterfaceDataGridICellViewer* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self));
    if (IFACE(self)->save) IFACE(self)->save(self);
}

gboolean corvane_interface_data_grid_icell_viewer_get_dirty(CorvaneInterfaceDataGridICellViewer* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICELL_VIEWER(self), FALSE);
    // A viewer that fills no slot for this counts as not dirty.
    return IFACE(self)->get_dirty ? IFACE(self)->get_dirty(self) : FALSE;
}
