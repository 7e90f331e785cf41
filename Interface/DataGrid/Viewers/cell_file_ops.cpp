/*
 * Loads a file into a grid cell and saves a cell to a file, both asynchronously, for the cell
 * viewers. Each request gets a heap-allocated operation that holds the task, the row, the value
 * and the window with the busy cursor. A shared start step fills it in, the provider's load or
 * save runs, and a completion callback ends the task and deletes the operation. A dropped file
 * enters through the viewer's own import method and reports its failure in a message box. The
 * caller's callback collects the outcome with the finish function, using the tag given at the
 * start.
 */
#include "Interface/DataGrid/Viewers/cell_file_ops.hpp"

#include <glib/gi18n-lib.h>

#include "Common/ref.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/DataGrid/viewer_services.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_string.hpp"

namespace corvane::quillet::viewers {

namespace {

// One import or export in flight: the cell it started on and the window whose cursor it set.
struct CellOp {
    Ref<GTask> task;
    Ref<CorvaneProvidersContractsRowModel> row;
    gint column = 0;
    Ref<CorvaneProvidersContractsValueObject> value;  // the value loaded or saved
    // Kept rather than looked up again at the end, so the cursor is restored on the window where
    // it was changed even if the viewer has since moved or been detached.
    Ref<GtkWidget> window;                            // set while the cursor shows "wait"
    bool replace = false;                             // the value goes into the row in place of a NULL

    // Ends the operation: the cursor comes back first, then the caller learns the outcome.
    void finish(GError* error) {
        if (window) set_window_cursor(window.get(), "default");
        if (error)
            g_task_return_error(task.get(), error);
        else
            g_task_return_boolean(task.get(), TRUE);
    }
};

// NULL while the widget is not inside a window.
GtkWidget* window_of(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    return root ? GTK_WIDGET(root) : nullptr;
}

// Checked when a load ends, since the row's values may have changed while the file was being read.
// A negative column or a missing list counts as no slot.
bool slot_exists(CorvaneProvidersContractsRowModel* row, gint column) {
    GeeArrayList* values = corvane_providers_contracts_row_model_get_values(row);
    return column >= 0 && values && column < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(values));
}

void loaded(GObject* source, GAsyncResult* result, gpointer data) {
    auto* op = static_cast<CellOp*>(data);
    GError* error = nullptr;
    // Both kinds of load share this callback, and the source object tells which finish function
    // belongs to the result.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_STRING(source))
        corvane_providers_contracts_value_string_load_finish(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(source), result,
                                                             &error);
    else
        corvane_providers_contracts_value_binary_load_finish(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(source), result,
                                                             &error);
    if (!error) {
        // The cell may have been left by the viewer meanwhile: the report names the cell the
        // operation started on.
        if (op->replace && slot_exists(op->row.get(), op->column))
            corvane_providers_contracts_row_model_set_value_at(op->row.get(), op->column, op->value.get());
        auto* self = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(g_task_get_source_object(op->task.get()));
        // Sent before the task returns, so listeners have handled the new value by the time the
        // import callback runs.
        corvane_interface_data_grid_cell_viewer_base_emit_changed(self, op->row.get(), op->column);
    }
    op->finish(error);
    delete op;
}

void saved(GObject* source, GAsyncResult* result, gpointer data) {
    auto* op = static_cast<CellOp*>(data);
    GError* error = nullptr;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_STRING(source))
        corvane_providers_contracts_value_string_save_finish(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(source), result,
                                                             &error);
    else
        corvane_providers_contracts_value_binary_save_finish(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(source), result,
                                                             &error);
    // Saving leaves the row as it was, so no change is reported.
    op->finish(error);
    delete op;
}

// Starts an operation on the bound cell; NULL when there is nothing to do (the task is then done).
CellOp* begin(CorvaneInterfaceDataGridCellViewerBase* self, gpointer source_tag, bool wait_cursor,
              GAsyncReadyCallback callback, gpointer user_data) {
    auto* op = new CellOp;
    // No cancellable is passed: once started, an operation runs until the provider reports back.
    op->task = adopt(g_task_new(self, nullptr, callback, user_data));
    g_task_set_source_tag(op->task.get(), source_tag);
    // No bound cell counts as success, not as an error: the task returns TRUE and the caller only
    // has to leave.
    if (!self->row) {
        op->finish(nullptr);
        delete op;
        return nullptr;
    }
    // Row and column are copied now because the viewer may be bound to another cell before the
    // file has been handled.
    op->row = retain(self->row);
    op->column = self->column;
    if (wait_cursor) {
        op->window = retain(window_of(GTK_WIDGET(self)));
        if (op->window) set_window_cursor(op->window.get(), "wait");
    }
    op->value = adopt(corvane_providers_contracts_row_model_get_value_at(op->row.get(), op->column));
    // Comes after the cursor change, so finish also has to put the cursor back on this path.
    if (!op->value) {
        op->finish(nullptr);
        delete op;
        return nullptr;
    }
    return op;
}

}  // namespace

// ValueKind::Null means a value object that stands for a database NULL. A C++ null pointer fails
// all three type checks and gives Other.
ValueKind kind_of(CorvaneProvidersContractsValueObject* value) {
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_STRING(value)) return ValueKind::Text;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value)) return ValueKind::Binary;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value)) return ValueKind::Null;
    return ValueKind::Other;
}

void set_window_cursor(GtkWidget* widget, const char* name) {
    // Does nothing for a null widget or one outside a window.
    if (GtkWidget* window = widget ? window_of(widget) : nullptr) gtk_widget_set_cursor_from_name(window, name);
}

namespace {
constexpr const char* kColumnKind = "corvane-viewer-column-kind";

bool bytes_kind(CorvaneProvidersContractsDataType kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB;
}
}  // namespace

void set_column_kind(GtkWidget* pane, CorvaneProvidersContractsDataType kind) {
    // Stored plus one because g_object_get_data returns NULL for a missing key: a kind with the
    // number 0 is kept as 1 and can still be told from "not set".
    if (pane) g_object_set_data(G_OBJECT(pane), kColumnKind, GINT_TO_POINTER(int(kind) + 1));
}

CorvaneProvidersContractsDataType column_kind(CorvaneInterfaceDataGridCellViewerBase* viewer) {
    // Starts at the viewer and climbs through its parents, so one mark on a surrounding pane
    // serves the viewers inside it, and the nearest mark wins.
    for (GtkWidget* w = GTK_WIDGET(viewer); w; w = gtk_widget_get_parent(w))
        if (gpointer kind = g_object_get_data(G_OBJECT(w), kColumnKind)) return CorvaneProvidersContractsDataType(GPOINTER_TO_INT(kind) - 1);
    return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
}

void import_cell(CorvaneInterfaceDataGridCellViewerBase* self, const char* filename, const ImportRules& rules,
                 gpointer source_tag, GAsyncReadyCallback callback, gpointer user_data) {
    CellOp* op = begin(self, source_tag, rules.wait_cursor, callback, user_data);
    if (!op) return;
    const ValueKind kind = kind_of(op->value.get());
    // Ends and deletes the operation, so it may not be used afterwards; both places that call this
    // return immediately.
    auto refuse = [&] {
        op->finish(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED,
                                       rules.refusal && *rules.refusal ? rules.refusal : _("A file can be loaded only into a text or a binary cell.")));
        delete op;
    };
    // With NullFill::Refuse a NULL cell falls to the second test, where it is neither text nor
    // binary, and is refused there.
    if (kind == ValueKind::Null && rules.null_fill != ImportRules::NullFill::Refuse) {
        // A NULL cell takes the kind of value its column holds: a binary column the file's bytes
        // (a text would be read as the server reads a bytea literal), any other column its text.
        const CorvaneProvidersContractsDataType column = column_kind(self);
        // The rule's own choice applies only when the column kind is unknown. With a fill of Text,
        // a BLOB column switches to Binary if rules.binary is set and is refused if it is not.
        ImportRules::NullFill fill = rules.null_fill;
        if (column != CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN) {
            if (bytes_kind(column) && rules.binary) fill = ImportRules::NullFill::Binary;
            else if (!bytes_kind(column) && rules.text) fill = ImportRules::NullFill::Text;
            else return refuse();
        }
        // The empty value made below is not in the row yet; the load fills it, and it is put in
        // place only after success.
        op->replace = true;
        if (fill == ImportRules::NullFill::Text)
            op->value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new("")));
        else
            op->value = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_binary_new(nullptr, 0)));
    } else if (!((kind == ValueKind::Text && rules.text) || (kind == ValueKind::Binary && rules.binary))) {
        return refuse();
    }
    // The kind is asked again because a NULL may just have been replaced by a new value. From the
    // load call on, the operation belongs to the callback and must not be touched here.
    if (kind_of(op->value.get()) == ValueKind::Text)
        corvane_providers_contracts_value_string_load(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(op->value.get()),
                                                      filename, loaded, op);
    else
        corvane_providers_contracts_value_binary_load(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(op->value.get()),
                                                      filename, loaded, op);
}

void export_cell(CorvaneInterfaceDataGridCellViewerBase* self, const char* filename, gpointer source_tag,
                 GAsyncReadyCallback callback, gpointer user_data) {
    // An export always shows the wait cursor, whereas an import leaves that to its rules.
    CellOp* op = begin(self, source_tag, true, callback, user_data);
    if (!op) return;
    switch (kind_of(op->value.get())) {
    case ValueKind::Text:
        corvane_providers_contracts_value_string_save(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(op->value.get()),
                                                      filename, saved, op);
        break;
    case ValueKind::Binary:
        corvane_providers_contracts_value_binary_save(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(op->value.get()),
                                                      filename, saved, op);
        break;
    // NULL cells and other kinds of value have no file form here, so the task ends with an error
    // and nothing is written.
    default:
        op->finish(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "Not supported"));
        delete op;
        break;
    }
}

gboolean drop_files(CorvaneInterfaceDataGridCellViewerBase* self, const GValue* value) {
    GFile* file = nullptr;
    if (value && G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
        GSList* files = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
        // Only the first file of a drop is used; the others are ignored.
        file = files ? G_FILE(files->data) : nullptr;
        g_slist_free(files);  // the files belong to the list
    }
    CString path(file ? g_file_get_path(file) : nullptr);
    // A file without a local path, or one that no longer exists, is turned down before an import
    // starts. The log line shows the path if there is one, else the URI, else an empty text.
    if (!file || !path || !g_file_is_native(file) || !g_file_query_exists(file, nullptr)) {
        CString shown(path ? g_strdup(path.get()) : file ? g_file_get_uri(file) : g_strdup(""));
        CString line(g_strdup_printf("drop file is not exist: %s", shown.get()));
        corvane_brennic_foundation_logging_service_warning(nullptr, "%s", line.get());
        return FALSE;
    }
    // Runs on after this function has returned, so TRUE means the drop was accepted, not that the
    // import succeeded. A later failure is logged and shown by the callback.
    corvane_interface_data_grid_cell_viewer_base_import(
        self, path.get(),
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* viewer = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(source);
            Error error;
            if (corvane_interface_data_grid_cell_viewer_base_import_finish(viewer, result, error.out())) return;
            CString text(g_strdup_printf(_("Failed to import data from file: %s"), error->message));
            corvane_brennic_foundation_logging_service_error(nullptr, "%s", text.get());
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(viewer), text.get(), "");
        },
        nullptr);
    return TRUE;
}

gboolean finish_cell_op(CorvaneInterfaceDataGridCellViewerBase* self, GAsyncResult* result, gpointer source_tag,
                        GError** error) {
    // A result from another viewer or from the other operation, import against export, is a
    // programming error: it gives FALSE with no error set.
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == source_tag, FALSE);
    // Hands a stored error over to the caller, who then owns it. TRUE is also the answer when
    // there was no bound cell or no value to work on.
    return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace corvane::quillet::viewers
