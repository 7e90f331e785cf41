/*
 * Gives cell viewers their common behaviour as an abstract GtkBox: holding one bound cell,
 * tracking edits and moving the cell to and from files. A call arrives through an ICellViewer slot
 * or a public function; the slot forwards to the public function, which checks the instance and,
 * except for the dirty flag, runs the class's virtual operation, so a subclass override is reached
 * either way. The real_ functions are the defaults a subclass inherits until it replaces them.
 * Bind and unbind change the cell first, then refresh the view, then clear dirty.
 */
#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"

#include "Interface/DataGrid/Viewers/cell_file_ops.hpp"
#include "Providers/Contracts/value_null.hpp"

using Self = CorvaneInterfaceDataGridCellViewerBase;
namespace viewers = corvane::quillet::viewers;

// Declared ahead because the type macro below names it long before its definition.
static void icell_viewer_init(CorvaneInterfaceDataGridICellViewerInterface* iface);

G_DEFINE_ABSTRACT_TYPE_WITH_CODE(CorvaneInterfaceDataGridCellViewerBase, corvane_interface_data_grid_cell_viewer_base,
                                 GTK_TYPE_BOX,
                                 G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_ICELL_VIEWER,
                                                       icell_viewer_init))

enum { PROP_0, PROP_DIRTY };

// Looks up the class of the instance's real type, so an image viewer passed as a Self* gets its
// own overrides.
#define KLASS(self) CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE_GET_CLASS(self)

// Default behaviour.

static void real_initialize(Self* self) { self->initialized = TRUE; }

// The default offers no filters: one zeroed element serves as the NULL terminator and the length
// is 0, so callers can walk the array by either. The caller frees it.
static GtkFileFilter** real_build_file_filter(Self*, gint* result_length1) {
    if (result_length1) *result_length1 = 0;
    return g_new0(GtkFileFilter*, 1);
}

// Takes a reference on the row and shows the cell. The column is stored unchecked, so code that
// indexes the row's values has to check the range itself, as real_dbnull does.
static void real_bind(Self* self, CorvaneProvidersContractsRowModel* row, gint column) {
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row));
    // The new row is referenced before the old one is released: if both are the same object and
    // this viewer holds its last reference, the other order would free it.
    g_object_ref(row);
    if (self->row) g_object_unref(self->row);
    self->row = row;
    self->column = column;
    // Runs even when the widgets are not built yet, so an override of update_view_content has to
    // cope with that.
    corvane_interface_data_grid_cell_viewer_base_update_view_content(self);
    // Cleared after the refresh, so a dirty flag set while an override fills its widgets does not
    // outlast the bind.
    corvane_interface_data_grid_cell_viewer_base_set_dirty(self, FALSE);
}

static void real_import(Self* self, const gchar* filename, GAsyncReadyCallback callback, gpointer user_data) {
    viewers::ImportRules rules;
    rules.text = rules.binary = true;
    // The address of real_import marks the operation, and real_import_finish passes the same one.
    // A subclass that replaces one of the pair therefore replaces both, as the image viewer does.
    viewers::import_cell(self, filename, rules, reinterpret_cast<gpointer>(real_import), callback, user_data);
}

static gboolean real_import_finish(Self* self, GAsyncResult* result, GError** error) {
    return viewers::finish_cell_op(self, result, reinterpret_cast<gpointer>(real_import), error);
}

static void real_export(Self* self, const gchar* filename, GAsyncReadyCallback callback, gpointer user_data) {
    // Export carries its own address, which keeps it apart from an import on the same viewer.
    viewers::export_cell(self, filename, reinterpret_cast<gpointer>(real_export), callback, user_data);
}

static gboolean real_export_finish(Self* self, GAsyncResult* result, GError** error) {
    return viewers::finish_cell_op(self, result, reinterpret_cast<gpointer>(real_export), error);
}

// Puts a new null value object into the bound cell and reports the change. With no row bound, no
// value list or a column outside it, nothing changes and no signal goes out.
static void real_dbnull(Self* self) {
    if (!self->row) return;
    GeeArrayList* values = corvane_providers_contracts_row_model_get_values(self->row);
    // With three values, columns 0 to 2 pass, while -1 and 3 return here.
    if (!values || self->column < 0 || self->column >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(values)))
        return;
    g_autoptr(CorvaneProvidersContractsValueNull) null = corvane_providers_contracts_value_null_new();
    corvane_providers_contracts_row_model_set_value_at(self->row, self->column,
                                                       CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(null));
    // Emitted after the value is in the row, so a listener that reads the cell finds the null. The
    // dirty flag is not involved.
    corvane_interface_data_grid_cell_viewer_base_emit_changed(self, self->row, self->column);
}

// Empty defaults rather than NULL slots, since the public save and update_view_content call them
// without a check.
static void real_save(Self*) {}
static void real_update_view_content(Self*) {}

// ICellViewer slots go through the class's virtual operations.

static void iface_initialize(CorvaneInterfaceDataGridICellViewer* v) {
    corvane_interface_data_grid_cell_viewer_base_initialize(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v));
}
static GtkFileFilter** iface_build_file_filter(CorvaneInterfaceDataGridICellViewer* v, gint* length) {
    return corvane_interface_data_grid_cell_viewer_base_build_file_filter(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v),
                                                                         length);
}
static void iface_bind(CorvaneInterfaceDataGridICellViewer* v, CorvaneProvidersContractsRowModel* row, gint column) {
    corvane_interface_data_grid_cell_viewer_base_bind(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v), row, column);
}
// Nothing is awaited here: the caller's callback and data go on unchanged, and the caller collects
// the outcome through iface_import_finish.
static void iface_import(CorvaneInterfaceDataGridICellViewer* v, const gchar* filename, GAsyncReadyCallback cb,
                         gpointer data) {
    corvane_interface_data_grid_cell_viewer_base_import(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v), filename, cb,
                                                        data);
}
static gboolean iface_import_finish(CorvaneInterfaceDataGridICellViewer* v, GAsyncResult* result, GError** error) {
    return corvane_interface_data_grid_cell_viewer_base_import_finish(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v),
                                                                      result, error);
}
static void iface_export(CorvaneInterfaceDataGridICellViewer* v, const gchar* filename, GAsyncReadyCallback cb,
                         gpointer data) {
    corvane_interface_data_grid_cell_viewer_base_export(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v), filename, cb,
                                                        data);
}
static gboolean iface_export_finish(CorvaneInterfaceDataGridICellViewer* v, GAsyncResult* result, GError** error) {
    return corvane_interface_data_grid_cell_viewer_base_export_finish(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v),
                                                                      result, error);
}
static void iface_dbnull(CorvaneInterfaceDataGridICellViewer* v) {
    corvane_interface_data_grid_cell_viewer_base_dbnull(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v));
}
static void iface_save(CorvaneInterfaceDataGridICellViewer* v) {
    corvane_interface_data_grid_cell_viewer_base_save(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v));
}
// Dirty has no virtual operation behind it: the slot reads the base's field, so subclasses report
// edits through set_dirty.
static gboolean iface_get_dirty(CorvaneInterfaceDataGridICellViewer* v) {
    return corvane_interface_data_grid_cell_viewer_base_get_dirty(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(v));
}

// Fills every slot of the interface for this type. Derived viewers inherit the table and change
// behaviour by replacing class operations, without implementing the interface again.
static void icell_viewer_init(CorvaneInterfaceDataGridICellViewerInterface* iface) {
    iface->initialize = iface_initialize;
    iface->build_file_filter = iface_build_file_filter;
    iface->bind = iface_bind;
    iface->import_file = iface_import;
    iface->import_finish = iface_import_finish;
    iface->export_file = iface_export;
    iface->export_finish = iface_export_finish;
    iface->dbnull = iface_dbnull;
    iface->save = iface_save;
    iface->get_dirty = iface_get_dirty;
}

// Object.

static void corvane_interface_data_grid_cell_viewer_base_get_property(GObject* object, guint prop_id, GValue* value,
                                                                      GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(object);
    switch (prop_id) {
    // Readable through GObject but without a setter there, since the interface declares it
    // read-only; changes go through set_dirty.
    case PROP_DIRTY: g_value_set_boolean(value, self->dirty); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void corvane_interface_data_grid_cell_viewer_base_dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(object);
    // Dispose can run more than once. Clearing the pointer makes a second run do nothing here and
    // leaves a later dbnull with no row to change.
    g_clear_object(&self->row);
    G_OBJECT_CLASS(corvane_interface_data_grid_cell_viewer_base_parent_class)->dispose(object);
}

static void corvane_interface_data_grid_cell_viewer_base_class_init(CorvaneInterfaceDataGridCellViewerBaseClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = corvane_interface_data_grid_cell_viewer_base_get_property;
    object_class->dispose = corvane_interface_data_grid_cell_viewer_base_dispose;
    // Ties the interface's "dirty" property to PROP_DIRTY, so reads reach get_property above and
    // g_object_notify finds the property by name.
    g_object_class_override_property(object_class, PROP_DIRTY, "dirty");
    // Apart from initialize, the public functions call these slots without testing for NULL, so
    // each needs a default here or an override.
    klass->initialize = real_initialize;
    klass->build_file_filter = real_build_file_filter;
    klass->bind = real_bind;
    klass->import_file = real_import;
    klass->import_finish = real_import_finish;
    klass->export_file = real_export;
    klass->export_finish = real_export_finish;
    klass->dbnull = real_dbnull;
    klass->save = real_save;
    klass->update_view_content = real_update_view_content;
}

// Starts in the unbound state, with the same row and column values that unbind returns to.
static void corvane_interface_data_grid_cell_viewer_base_init(Self* self) {
    self->column = 0;
    self->dirty = FALSE;
    self->initialized = FALSE;
    self->row = nullptr;
}

// Public calls.

Self* corvane_interface_data_grid_cell_viewer_base_construct(GType object_type) {
    // Meant for constructors of derived types. The type passed has to be a concrete subclass,
    // because GObject does not instantiate abstract types; the new widget comes back with a
    // floating reference.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE), nullptr);
    return static_cast<Self*>(g_object_new(object_type, nullptr));
}

// Repeated calls are passed on, so an override checks `initialized` itself before building
// widgets, and sets it when done.
void corvane_interface_data_grid_cell_viewer_base_initialize(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    if (KLASS(self)->initialize) KLASS(self)->initialize(self);
}

GtkFileFilter** corvane_interface_data_grid_cell_viewer_base_build_file_filter(Self* self, gint* result_length1) {
    // Zeroed before the instance check, so a failed check returns NULL together with a length of
    // 0.
    if (result_length1) *result_length1 = 0;
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self), nullptr);
    return KLASS(self)->build_file_filter(self, result_length1);
}

void corvane_interface_data_grid_cell_viewer_base_bind(Self* self, CorvaneProvidersContractsRowModel* row,
                                                       gint column) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row));
    KLASS(self)->bind(self, row, column);
}

// Neither a virtual operation nor an interface slot: subclasses notice it through
// update_view_content, called with no row.
void corvane_interface_data_grid_cell_viewer_base_unbind(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    // Already unbound: no refresh, and dirty keeps its value.
    if (!self->row) return;
    // The row goes before the refresh, so update_view_content finds NULL and can show an empty
    // view.
    g_clear_object(&self->row);
    self->column = 0;
    if (self->initialized) corvane_interface_data_grid_cell_viewer_base_update_view_content(self);
    corvane_interface_data_grid_cell_viewer_base_set_dirty(self, FALSE);
}

void corvane_interface_data_grid_cell_viewer_base_import(Self* self, const gchar* filename,
                                                         GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    // A null filename ends the call here without running the callback.
    g_return_if_fail(filename != NULL);
    KLASS(self)->import_file(self, filename, callback, user_data);
}

gboolean corvane_interface_data_grid_cell_viewer_base_import_finish(Self* self, GAsyncResult* result, GError** error) {
    // A failed check gives FALSE with `error` left unset.
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self), FALSE);
    return KLASS(self)->import_finish(self, result, error);
}

void corvane_interface_data_grid_cell_viewer_base_export(Self* self, const gchar* filename,
                                                         GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    g_return_if_fail(filename != NULL);
    KLASS(self)->export_file(self, filename, callback, user_data);
}

gboolean corvane_interface_data_grid_cell_viewer_base_export_finish(Self* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self), FALSE);
    return KLASS(self)->export_finish(self, result, error);
}

void corvane_interface_data_grid_cell_viewer_base_dbnull(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    KLASS(self)->dbnull(self);
}

void corvane_interface_data_grid_cell_viewer_base_save(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    KLASS(self)->save(self);
}

// Called by bind and unbind. An override reads row and column and treats a NULL row as no cell.
void corvane_interface_data_grid_cell_viewer_base_update_view_content(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    KLASS(self)->update_view_content(self);
}

gboolean corvane_interface_data_grid_cell_viewer_base_get_dirty(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self), FALSE);
    return self->dirty;
}

void corvane_interface_data_grid_cell_viewer_base_set_dirty(Self* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    // Any nonzero int can arrive as a gboolean. Reduced to 1, a value of 4 matches a stored TRUE
    // and causes no false notification.
    value = value ? TRUE : FALSE;
    if (self->dirty == value) return;
    self->dirty = value;
    g_object_notify(G_OBJECT(self), "dirty");
}

// Listeners run before this returns. Row and column are passed as given, with no check against the
// bound cell.
void corvane_interface_data_grid_cell_viewer_base_emit_changed(Self* self, CorvaneProvidersContractsRowModel* row,
                                                               gint column) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER_BASE(self));
    g_signal_emit_by_name(self, "changed", row, column);
}
