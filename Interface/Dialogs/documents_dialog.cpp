/*
 * Lets the user tick tables and views of a database and writes an HTML or Markdown document about
 * them. After construction, initialize stores the connection, prefills the form and starts an
 * asynchronous load that walks the schemas one by one and appends a row per table and view.
 * Generate builds a small catalogue from the ticked rows and hands it with copies of the form to a
 * worker thread, which reads the details and writes the file while a timer shows the progress.
 * Both jobs hold a reference to the dialog, so they can end after it was closed: the load
 * recognises this by `objects` being null, the generation by `disposed`.
 */
#include "Interface/Dialogs/documents_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Data/idocument.hpp"
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Data/Documents/html_document.hpp"
#include "Brennic/Supports/Data/Documents/markdown_document.hpp"
#include "Common/main_loop.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/db_object.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceDialogsDocumentsDialog;
using Row = CorvaneProvidersContractsRowModel;
using Connection = CorvaneBrennicContractsDatabaseIConnection;

// The widget and list pointers from datagrid to entry_row_website, like generate_button and
// progress, are borrowed: the window's widget tree owns what they point to. The references the
// dialog itself holds are `objects` and `connection`, released in dispose, and `job`, released in
// generated.
struct _CorvaneInterfaceDialogsDocumentsDialog {
    GtkWindow parent_instance;
    GtkColumnView* datagrid;
    GtkMultiSelection* selection;
    GtkSortListModel* collator;
    AdwComboRow* combo_row_format;
    AdwEntryRow* entry_row_filename;
    AdwEntryRow* entry_row_title;
    AdwEntryRow* entry_row_version;
    AdwEntryRow* entry_row_description;
    AdwEntryRow* entry_row_organization;
    AdwEntryRow* entry_row_website;
    // One row per table or view, in load order; the sorted order exists only in `collator`. Null
    // after dispose, which the load callbacks take as the sign that the dialog was closed.
    CorvaneProvidersContractsTableModel* objects;
    Connection* connection;
    // Turns TRUE after the last schema was read. It stays FALSE when the load fails or the
    // connection gives no adapter.
    gboolean loaded;
    GtkButton* generate_button;
    GtkProgressBar* progress;
    GCancellable* job;  // the generation under way (reading the catalogue, writing the file), or none
    // Source id of the 100 ms progress timer, 0 while none runs. The timer gets a bare pointer to
    // the dialog, so dispose has to remove it.
    guint job_timer;
    gboolean disposed;
};

static void igridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceDialogsDocumentsDialog, corvane_interface_dialogs_documents_dialog, GTK_TYPE_WINDOW,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, igridable_init))

namespace {

// Column positions in `objects`. The column list, the titles and the widths in the init function
// follow the same order, so a new column has to be added in all of these places.
enum { kSelection = 0, kType = 1, kSchema = 2, kName = 3 };
constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kColumnType = "COLUMN.TYPE";
constexpr const char* kRow = "COLUMN.ROW";
// Key under which a row keeps its object kind as a number. The visible type column holds
// translated text and so cannot be used to tell tables from views.
constexpr const char* kObject = "DBOBJECT";
constexpr const char* kWebsite = "https://corvane.app";

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_GRID, N_PROPS };

// A missing key reads as 0. That suits the column index: storing index 0 stores a null pointer,
// which also reads back as 0.
gint data_int(gpointer object, const char* key) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), key)); }

// Gives an empty string when there is no connection or the connection has no server, so callers
// can use the result without a check.
std::string database_name(Self* self) {
    if (!self->connection) return "";
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(self->connection);
    return server ? str_or(corvane_providers_contracts_server_get_initial(server)) : "";
}

// Position 0 of the format list is HTML and position 1 is Markdown. The order of the `types` array
// in the init function must agree with this and with the test in generate.
const char* suffix(Self* self) { return adw_combo_row_get_selected(self->combo_row_format) == 0 ? ".html" : ".md"; }

// Writes the tick straight into the row the cell shows at the moment. A cell that is bound to no
// row has nothing stored under the row key and is ignored.
void check_toggled(GtkCheckButton* button, Self*) {
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(button), kRow));
    if (row) pl::set_bool_at(row, data_int(button, kIndex), gtk_check_button_get_active(button));
}

// Creates the widget for one cell, a check button for boolean columns and a label for the others.
// The column's index and type are copied from the factory to the widget, since bind_cell and
// check_toggled look them up there.
void setup_cell(Self*, GtkSignalListItemFactory* factory, GtkListItem* item) {
    GtkWidget* cell;
    if (data_int(factory, kColumnType) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN) {
        cell = gtk_check_button_new();
        gtk_widget_set_halign(cell, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(cell, GTK_ALIGN_CENTER);
    } else {
        cell = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(cell), 0);
    }
    g_object_set_data(G_OBJECT(cell), kIndex, g_object_get_data(G_OBJECT(factory), kIndex));
    g_object_set_data(G_OBJECT(cell), kColumnType, g_object_get_data(G_OBJECT(factory), kColumnType));
    gtk_list_item_set_child(item, cell);
}

void bind_cell(Self* self, GtkSignalListItemFactory*, GtkListItem* item) {
    GtkWidget* cell = gtk_list_item_get_child(item);
    if (!cell) return;
    auto* object = G_OBJECT(gtk_list_item_get_item(item));
    Row* row = object && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(object) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(object) : nullptr;
    // The cell holds its own reference to the row, and storing a new row releases the previous
    // one. This has to come before the check button is set, because check_toggled finds its row
    // through this key.
    g_object_set_data_full(G_OBJECT(cell), kRow, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
    gint index = data_int(cell, kIndex);
    if (GTK_IS_CHECK_BUTTON(cell)) {
        // Column view cells are reused for other rows while scrolling. Without the disconnect each
        // new binding would add one more handler, and setting the button for the new row would
        // already call check_toggled.
        g_signal_handlers_disconnect_by_func(cell, reinterpret_cast<gpointer>(check_toggled), self);
        gtk_check_button_set_active(GTK_CHECK_BUTTON(cell), row && pl::bool_at(row, index));
        g_signal_connect(cell, "toggled", G_CALLBACK(check_toggled), self);
    } else if (GTK_IS_LABEL(cell)) {
        gtk_label_set_text(GTK_LABEL(cell), row ? pl::text_at(row, index).c_str() : "");
    }
}

// Ticks or clears the selection column of the rows in the grid. While the sort model has no list
// yet there is nothing to walk, so pressing A during the load ticks nothing.
void set_all(Self* self, bool value) {
    GListModel* rows = G_LIST_MODEL(self->selection);
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(rows, i)));
        if (row) pl::set_bool_at(row.get(), kSelection, value);
    }
    // The loop changes the rows and not the widgets. Cells read the value in bind_cell, so the
    // list is announced afterwards to have them show it.
    pl::announce_all(self->objects);
}

gboolean key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, Self* self) {
    if (keyval == GDK_KEY_a || keyval == GDK_KEY_A) set_all(self, true);
    else if (keyval == GDK_KEY_n || keyval == GDK_KEY_N) set_all(self, false);
    else corvane_brennic_foundation_logging_service_info(nullptr, "Start view key event: %s", str_or(gdk_keyval_name(keyval)));
    // FALSE lets the key travel on to other handlers, also after A or N was acted on.
    return FALSE;
}

// ---- Loading the objects

struct Load {
    Ref<Self> dialog;
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter;
    Ref<CorvaneBrennicMetaModelMetaDatabase> database;
    gint schema = 0;
};

// Ends the load for good: nothing starts it again, `loaded` stays FALSE, and the rows gathered so
// far are not attached to the sort model.
void load_failed(Self* self, GError* error) {
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error ? error->message : "", "");
}

// Appends the tables of one schema and then its views. A schema with 3 tables and 2 views adds 5
// rows, each starting as a blank row that gets type, schema and name.
void add_rows(Self* self, CorvaneBrennicMetaModelMetaSchema* schema) {
    const char* schema_name = str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(schema)));
    struct Kind {
        GeeArrayList* list;
        const char* type;
        gint code;
    } kinds[] = {{corvane_brennic_meta_model_meta_schema_get_tables(schema), _("Table"), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE},
                 {corvane_brennic_meta_model_meta_schema_get_views(schema), _("View"), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW}};
    for (const auto& kind : kinds) {
        gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(kind.list));
        for (gint i = 0; i < n; i++) {
            auto object = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(kind.list), i)));
            auto row = adopt(pl::blank_row(self->objects));
            pl::set_text_at(row.get(), kType, kind.type);
            pl::set_text_at(row.get(), kSchema, schema_name);
            pl::set_text_at(row.get(), kName, str_or(corvane_brennic_meta_model_meta_object_get_name(object.get())));
            // generate reads this number back to decide whether the row becomes a table or a view.
            g_object_set_data(G_OBJECT(row.get()), kObject, GINT_TO_POINTER(kind.code));
            corvane_providers_contracts_table_model_append(self->objects, row.get());
        }
    }
}

void next_schema(std::unique_ptr<Load> load);

void schema_filled(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Load> load(static_cast<Load*>(data));
    Error error;
    gboolean ok = corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                       result, error.out());
    Self* self = load->dialog.get();
    if (!self->objects) return;  // closed meanwhile
    if (!ok) return load_failed(self, error.get());
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(load->database.get());
    // `load->schema` still points at the schema that was just filled, so its rows are added before
    // the index moves on.
    auto schema = adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), load->schema)));
    add_rows(self, schema.get());
    load->schema++;
    next_schema(std::move(load));
}

// Starts reading the schema at `load->schema`, or finishes the load when the index has reached the
// end. With two schemas the index goes 0, 1, 2: two reads, each followed by add_rows, and the
// third call finishes. A database without schemas finishes at once with an empty list.
void next_schema(std::unique_ptr<Load> load) {
    Self* self = load->dialog.get();
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(load->database.get());
    if (load->schema >= gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(schemas))) {
        // The rows are attached in one step at the end, so the grid does not sort again for each
        // appended row.
        gtk_sort_list_model_set_model(self->collator, G_LIST_MODEL(self->objects));
        self->loaded = TRUE;
        return;
    }
    auto schema = adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), load->schema)));
    // Fetched before the call because load.release() empties `load`, and the order in which
    // arguments are evaluated is not fixed. The released Load keeps the adapter and the database
    // alive until schema_filled takes it over.
    auto* adapter = load->adapter.get();
    corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter, schema.get(), FALSE, schema_filled, load.release());
}

// Second step of the load: the database now knows its schemas, and reading their tables and views
// begins at index 0.
void database_filled(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Load> load(static_cast<Load*>(data));
    Error error;
    gboolean ok = corvane_brennic_contracts_database_iadaptable_fill_meta_database_finish(
        CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result, error.out());
    if (!load->dialog->objects) return;
    if (!ok) return load_failed(load->dialog.get(), error.get());
    next_schema(std::move(load));
}

// ---- The save dialog

void file_chosen(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the reference file_clicked added, so the dialog object lives at least as long as
    // its file dialog.
    auto self = adopt(static_cast<Self*>(data));
    Error error;
    auto file = adopt(corvane_interface_compat_file_dialog_save_finish(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result, error.out()));
    if (file) {
        CString path(g_file_get_path(file.get()));
        CString full(corvane_interface_dialogs_documents_dialog_with_suffix(self.get(), path.get()));
        if (self->objects) gtk_editable_set_text(GTK_EDITABLE(self->entry_row_filename), full.get());
        return;
    }
    // Only a real failure is shown to the user. Other errors end up in the debug log.
    if (error && g_error_matches(error.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED)) {
        corvane_brennic_foundation_logging_service_error(nullptr, "Failed to save the file: %s", error->message);
        CString text(g_strdup_printf(_("Failed to save the file: %s"), error->message));
        auto alert = adopt(corvane_interface_compat_alert_dialog_new(text.get()));
        corvane_interface_compat_alert_dialog_show(alert.get(), GTK_WINDOW(self.get()));
    } else if (error) {
        g_debug("save dialog: %s", error->message);
    }
}

// Opens the save dialog with one filter that fits the chosen format, for example `*.md` for
// Markdown, and a name made from the database. The result comes back in file_chosen, which puts
// the path into the file entry; nothing is written to disk here.
void file_clicked(GtkButton*, Self* self) {
    auto dialog = adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), _("Save file"));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), _("Save"));
    auto filter = adopt(gtk_file_filter_new());
    auto* item = GTK_STRING_OBJECT(adw_combo_row_get_selected_item(self->combo_row_format));
    gtk_file_filter_set_name(filter.get(), item ? gtk_string_object_get_string(item) : "");
    std::string pattern = std::string("*") + suffix(self);
    gtk_file_filter_add_pattern(filter.get(), pattern.c_str());
    auto filters = adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    g_list_store_append(filters.get(), filter.get());
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), filter.get());
    // GLib returns null when the system has no documents folder configured; the home folder is
    // used then.
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    auto folder = adopt(g_file_new_for_path(documents ? documents : g_get_home_dir()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());
    CString name(corvane_interface_dialogs_documents_dialog_proposed_name(self));
    corvane_interface_compat_file_dialog_set_initial_name(dialog.get(), name.get());
    corvane_interface_compat_file_dialog_save(dialog.get(), GTK_WINDOW(self), nullptr, file_chosen, g_object_ref(self));
}

// ---- Generate

struct Opened {
    std::string uri;
};

void answered(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Opened> opened(static_cast<Opened*>(data));
    // The answer is an index into the `answers` array in generated: 0 is No and 1 is Yes. Swapping
    // the labels there means changing this number.
    if (corvane_interface_dialogs_message_box_ask_confirm_finish(result) == 1)
        corvane_interface_helpers_action_helper_open_with_default_app(opened->uri.c_str());
}

// Fills every table (deep) and view of `database`, counting each into `done`; stops with a
// cancellation error once `cancellable` is cancelled. Runs on the generation's worker.
bool fill_all(Connection* connection, CorvaneBrennicMetaModelMetaDatabase* database, GCancellable* cancellable,
              std::atomic<gint>& done, GError** error) {
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    if (!adapter) {
        // An error is always set together with the false result here, so that generated has a text
        // to show.
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, _("The connection cannot read the catalogue."));
        return false;
    }
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(database);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(schemas));
    for (gint s = 0; s < n; s++) {
        auto schema = adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), s)));
        GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(schema.get());
        for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(tables)); i++) {
            // Checked before each object, because the fill calls take no cancellable. A Stop
            // therefore waits until the object being read is finished.
            if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
            auto table = adopt(static_cast<CorvaneBrennicMetaModelMetaTable*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(tables), i)));
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), TRUE, error)) return false;
            // Counted after the object was filled, so the counter equals the total only when
            // reading is over. job_tick relies on that to switch its text.
            ++done;
        }
        GeeArrayList* views = corvane_brennic_meta_model_meta_schema_get_views(schema.get());
        for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(views)); i++) {
            if (g_cancellable_set_error_if_cancelled(cancellable, error)) return false;
            auto view = adopt(static_cast<CorvaneBrennicMetaModelMetaView*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(views), i)));
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), view.get(), error)) return false;
            ++done;
        }
    }
    return true;
}

// Returns a copy the caller owns. The entry keeps its own text, which may change while the worker
// is still running.
gchar* entry_text(AdwEntryRow* row) { return g_strdup(gtk_editable_get_text(GTK_EDITABLE(row))); }

// A generation: what its worker reads and writes, and how far it got.
struct Job {
    Ref<Connection> connection;
    Ref<CorvaneBrennicMetaModelMetaDatabase> database;
    std::string path;
    CorvaneBrennicContractsDataConfiguration configuration{};
    bool markdown = false;
    gint total = 0;
    std::atomic<gint> done{0};
    ~Job() { corvane_brennic_contracts_data_configuration_destroy(&configuration); }
};

// The progress row shows how far the generation under way got.
gboolean job_tick(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* job = static_cast<Job*>(g_object_get_data(G_OBJECT(self->progress), "JOB"));
    if (!job) return G_SOURCE_CONTINUE;
    const gint done = job->done.load();
    gtk_progress_bar_set_fraction(self->progress, job->total > 0 ? double(done) / job->total : 0.0);
    CString text(done < job->total ? g_strdup_printf(_("Reading object %d of %d"), done + 1, job->total)
                                   : g_strdup(_("Writing the document")));
    gtk_progress_bar_set_text(self->progress, text.get());
    return G_SOURCE_CONTINUE;
}

// The dialog as it is while a generation runs (`running`) or not: Generate becomes Stop.
void show_running(Self* self, bool running) {
    gtk_button_set_label(self->generate_button, running ? _("Stop") : _("Generate"));
    gtk_widget_remove_css_class(GTK_WIDGET(self->generate_button), running ? "suggested-action" : "destructive-action");
    gtk_widget_add_css_class(GTK_WIDGET(self->generate_button), running ? "destructive-action" : "suggested-action");
    if (running) {
        gtk_progress_bar_set_fraction(self->progress, 0);
        // With no text of its own the bar shows a percentage until the first tick, 100 ms later.
        gtk_progress_bar_set_text(self->progress, nullptr);
        gtk_widget_set_visible(GTK_WIDGET(self->progress), TRUE);
        // A timer is started only while the id is 0, so the removal in the other branch must leave
        // it at 0 for the next run.
        if (!self->job_timer) self->job_timer = g_timeout_add(100, job_tick, self);
    } else {
        corvane::remove_source(self->job_timer);
        // The stored pointer does not own the job. It is cleared here, before the task frees the
        // job.
        g_object_set_data(G_OBJECT(self->progress), "JOB", nullptr);
    }
}

// Runs on the main thread when the worker has returned. The task holds a reference to its source
// object, so `self` is still valid even if the window was closed in between.
void generated(GObject* source, GAsyncResult* result, gpointer) {
    auto* self = CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(source);
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    const std::string path = job->path;
    Error error;
    const bool ok = g_task_propagate_boolean(G_TASK(result), error.out());
    // An empty `job` makes the button start a generation again. It is released before the test for
    // a closed dialog, so the cancellable is freed in that case too.
    g_clear_object(&self->job);
    if (self->disposed) return;  // the dialog is gone: nobody to tell
    show_running(self, false);
    // A stop is not treated as an error: no message box appears, and the progress bar stays
    // visible with the result until the next run resets it.
    if (!ok && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        gtk_progress_bar_set_text(self->progress, _("Stopped: no document was written."));
        return;
    }
    gtk_widget_set_visible(GTK_WIDGET(self->progress), FALSE);
    if (!ok) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error ? error->message : "", "");
        return;
    }
    auto* opened = new Opened;
    CString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    // g_filename_to_uri gives null for a path that is not absolute, such as `report.html`. The
    // text is then passed on as it was typed.
    opened->uri = uri ? uri.get() : path;
    const char* answers[] = {_("No"), _("Yes")};
    corvane_interface_dialogs_message_box_ask_confirm(GTK_WIDGET(self), _("do you want to open it?"), _("Generate document successfully"),
                                                      answers, 2, answered, opened);
}

// May run more than once, so every step tolerates fields that are already cleared. `job` is
// cancelled but not released, since generated still clears it when the worker ends.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(object);
    // A generation under way stops with the dialog; its end then finds the dialog gone.
    self->disposed = TRUE;
    if (self->job) g_cancellable_cancel(self->job);
    corvane::remove_source(self->job_timer);
    g_clear_object(&self->objects);
    g_clear_object(&self->connection);
    G_OBJECT_CLASS(corvane_interface_dialogs_documents_dialog_parent_class)->dispose(object);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_GRID) g_value_set_object(value, CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(object)->datagrid);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// The returned row has a floating reference, which the group or expander it is added to takes
// over.
AdwEntryRow* entry_row(const char* title, const char* icon) {
    auto* row = ADW_ENTRY_ROW(adw_entry_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_entry_row_add_prefix(row, gtk_image_new_from_icon_name(icon));
    return row;
}

GtkWidget* button(const char* label, const char* style) {
    GtkWidget* b = gtk_button_new_with_label(label);
    gtk_widget_set_size_request(b, 80, -1);
    gtk_widget_add_css_class(b, style);
    return b;
}

}  // namespace

// Connects the grid interface with this dialog: it hands out the column view and forwards the cell
// callbacks to setup_cell and bind_cell. The lambdas capture nothing, which is what lets them be
// stored as plain C function pointers.
static void igridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = [](CorvaneInterfaceDataGridIGridable* g) { return CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(g)->datagrid; };
    iface->column_setup_handler = [](CorvaneInterfaceDataGridIGridable* g, GtkSignalListItemFactory* f, GtkListItem* i) {
        setup_cell(CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(g), f, i);
    };
    iface->column_bind_handler = [](CorvaneInterfaceDataGridIGridable* g, GtkSignalListItemFactory* f, GtkListItem* i) {
        bind_cell(CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(g), f, i);
    };
}

static void corvane_interface_dialogs_documents_dialog_class_init(CorvaneInterfaceDialogsDocumentsDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->get_property = get_property;
    g_object_class_install_property(oc, PROP_GRID,
                                    g_param_spec_object("grid", nullptr, nullptr, GTK_TYPE_COLUMN_VIEW, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

// Builds the window from the inside out: the row model, the sorted and selectable grid above, the
// settings below, then progress bar and buttons. It needs no connection; texts and rows arrive
// with initialize.
static void corvane_interface_dialogs_documents_dialog_init(Self* self) {
    auto* window = GTK_WINDOW(self);
    gtk_widget_set_size_request(GTK_WIDGET(self), 600, 500);
    gtk_window_set_title(window, _("Generate document"));
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_deletable(window, TRUE);
    gtk_window_set_resizable(window, TRUE);
    // The order here defines the positions named by kSelection to kName. The boolean type of the
    // first column is what makes setup_cell create check buttons for it.
    self->objects = pl::new_list({{"selection", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN},
                                  {"type", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                  {"schema", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                  {"name", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});
    {
        GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(self->objects);
        const char* titles[] = {_("Selection"), _("Type"), _("Schema"), _("Name")};
        for (gint i = 0; i < 4; i++) {
            auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
            corvane_providers_contracts_column_model_set_title(column.get(), titles[i]);
        }
    }

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    for (auto side : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom})
        side(box, 5);
    gtk_window_set_child(window, box);
    GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
    gtk_paned_set_position(GTK_PANED(paned), 220);
    gtk_widget_set_vexpand(paned, TRUE);
    gtk_box_append(GTK_BOX(box), paned);

    // The sort model starts without a list and gets `objects` when the load is complete. Sort
    // model, selection and column view each take over the object they wrap, so no reference is
    // left to release here.
    self->collator = gtk_sort_list_model_new(nullptr, nullptr);
    self->selection = gtk_multi_selection_new(G_LIST_MODEL(self->collator));
    self->datagrid = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(self->selection)));
    // The sorter belongs to the column view and follows clicks on its headers. It can be set only
    // now, because the view had to be built on top of the sort model first.
    gtk_sort_list_model_set_sorter(self->collator, gtk_column_view_get_sorter(self->datagrid));
    gtk_column_view_set_show_column_separators(self->datagrid, TRUE);
    gtk_column_view_set_show_row_separators(self->datagrid, TRUE);
    gtk_column_view_set_enable_rubberband(self->datagrid, FALSE);
    gtk_column_view_set_reorderable(self->datagrid, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(self->datagrid), "list");
    gtk_widget_set_tooltip_text(GTK_WIDGET(self->datagrid), _("Press character A/a to select all, N/n to select none"));
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(key_pressed), self);
    gtk_widget_add_controller(GTK_WIDGET(self->datagrid), keys);
    GtkWidget* top = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(top), GTK_WIDGET(self->datagrid));
    gtk_paned_set_start_child(GTK_PANED(paned), top);

    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    adw_preferences_group_set_title(group, _("Document setting"));
    self->combo_row_format = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->combo_row_format), _("File type"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->combo_row_format), "x-office-document-symbolic");
    const char* types[] = {_("W3C HTML Format"), _("Markdown Format"), nullptr};
    auto* type_list = gtk_string_list_new(types);
    adw_combo_row_set_model(self->combo_row_format, G_LIST_MODEL(type_list));
    // The combo row keeps its own reference to the list, so the one from creation is given up.
    g_object_unref(type_list);
    adw_preferences_group_add(group, GTK_WIDGET(self->combo_row_format));
    self->entry_row_filename = entry_row(_("File path"), "emblem-documents-symbolic");
    GtkWidget* choose = gtk_button_new_from_icon_name("mail-attachment-symbolic");
    gtk_widget_add_css_class(choose, "flat");
    gtk_widget_set_valign(choose, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(choose, _("Save file"));
    g_signal_connect(choose, "clicked", G_CALLBACK(file_clicked), self);
    adw_entry_row_add_suffix(self->entry_row_filename, choose);
    adw_preferences_group_add(group, GTK_WIDGET(self->entry_row_filename));
    GtkWidget* info = adw_expander_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(info), _("Document information"));
    adw_expander_row_set_icon_name(ADW_EXPANDER_ROW(info), "x-office-document-symbolic");
    const char* icon = "accessories-text-editor-symbolic";
    self->entry_row_title = entry_row(_("Title"), icon);
    self->entry_row_version = entry_row(_("Version"), icon);
    self->entry_row_description = entry_row(_("Description"), icon);
    self->entry_row_organization = entry_row(_("Organization"), icon);
    self->entry_row_website = entry_row(_("Website"), icon);
    for (auto* row : {self->entry_row_title, self->entry_row_version, self->entry_row_description, self->entry_row_organization,
                      self->entry_row_website})
        adw_expander_row_add_row(ADW_EXPANDER_ROW(info), GTK_WIDGET(row));
    adw_preferences_group_add(group, info);
    GtkWidget* bottom = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(bottom), GTK_WIDGET(group));
    gtk_paned_set_end_child(GTK_PANED(paned), bottom);

    // How far a generation got: shown while it runs, and what a stopped one left.
    self->progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_progress_bar_set_show_text(self->progress, TRUE);
    gtk_widget_set_visible(GTK_WIDGET(self->progress), FALSE);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(self->progress));

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    GtkWidget* cancel = button(_("Cancel"), "destructive-action");
    // The swapped connection passes the dialog as first argument, so gtk_window_destroy closes the
    // window and not the button. The generate button below works the same way.
    g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(gtk_window_destroy), self);
    GtkWidget* generate = button(_("Generate"), "suggested-action");
    self->generate_button = GTK_BUTTON(generate);
    g_signal_connect_swapped(generate, "clicked", G_CALLBACK(corvane_interface_dialogs_documents_dialog_generate), self);
    gtk_box_append(GTK_BOX(buttons), cancel);
    gtk_box_append(GTK_BOX(buttons), generate);
    gtk_box_append(GTK_BOX(box), buttons);

    const gint widths[] = {80, 80, 80, -1};
    // Comes last because the interface reaches the column view through get_grid, which must
    // already return it. The widths follow the column order: 80 for the first three, and -1 leaves
    // the name column without a fixed width.
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), self->objects, widths, 4);
}

Self* corvane_interface_dialogs_documents_dialog_new(void) {
    return CORVANE_INTERFACE_DIALOGS_DOCUMENTS_DIALOG(g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_DOCUMENTS_DIALOG, nullptr));
}

// Call it once per dialog: each call starts a load that appends to the same rows. Without a
// connection it only logs a warning and leaves the form empty. Without an adapter the form is
// filled, but no rows arrive and `loaded` stays FALSE.
void corvane_interface_dialogs_documents_dialog_initialize(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self));
    if (!connection) {
        corvane::ui::main_log(corvane::ui::LogLevel::Warning, "The schema document dialog has no connection.");
        return;
    }
    g_set_object(&self->connection, connection);
    std::string database = database_name(self);
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_title), database.c_str());
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_version), "1.0");
    CString description(g_strdup_printf(_("%s schema document"), database.c_str()));
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_description), description.get());
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_organization), "");
    gtk_editable_set_text(GTK_EDITABLE(self->entry_row_website), kWebsite);
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    if (!adapter) return;
    // The Load takes its own references to dialog and adapter. The raw pointer given to the call
    // is freed by database_filled or a later callback of the chain.
    auto* load = new Load{retain(self), adapter, adopt(corvane_brennic_meta_model_meta_database_new_with_name(database.c_str())), 0};
    corvane_brennic_contracts_database_iadaptable_fill_meta_database_async(adapter.get(), load->database.get(), FALSE, database_filled, load);
}

// The model stays owned by the dialog, so a caller that wants to keep it takes its own reference.
// The result is null once the dialog was disposed.
CorvaneProvidersContractsTableModel* corvane_interface_dialogs_documents_dialog_get_objects(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self), nullptr);
    return self->objects;
}

gboolean corvane_interface_dialogs_documents_dialog_get_loaded(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self), FALSE);
    return self->loaded;
}

// Takes a position in the format list, 0 for HTML or 1 for Markdown. A path already in the file
// entry keeps its ending.
void corvane_interface_dialogs_documents_dialog_set_format(Self* self, guint format) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self));
    adw_combo_row_set_selected(self->combo_row_format, format);
}

// For a database named `shop` this gives `shop.html` or `shop.md`. Without a connection only the
// suffix is left. The caller frees the string.
gchar* corvane_interface_dialogs_documents_dialog_proposed_name(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self), nullptr);
    return g_strconcat(database_name(self).c_str(), suffix(self), nullptr);
}

// Appends the suffix of the chosen format unless the path already ends with it. With HTML chosen,
// `shop` and `shop.html` both give `shop.html`, while `shop.md` becomes `shop.md.html`. The
// comparison is case-sensitive, and a null path gives the suffix alone. The caller frees the
// string.
gchar* corvane_interface_dialogs_documents_dialog_with_suffix(Self* self, const gchar* path) {
    g_return_val_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self), nullptr);
    const char* end = suffix(self);
    if (!path) return g_strdup(end);
    return g_str_has_suffix(path, end) ? g_strdup(path) : g_strconcat(path, end, nullptr);
}

// Starts a generation, or stops the one under way. `job` stays set until generated has run, so
// further clicks after a stop only cancel again and two workers cannot run at once for one dialog.
void corvane_interface_dialogs_documents_dialog_generate(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_DOCUMENTS_DIALOG(self));
    // While a generation runs the button is Stop.
    if (self->job) {
        g_cancellable_cancel(self->job);
        return;
    }
    if (!self->connection) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), _("There is no connection to read the objects from."), "");
        return;
    }
    // The checked rows go to the producer as objects, grouped by schema in list order.
    auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name(database_name(self).c_str()));
    gint total = 0;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->objects));
    for (guint i = 0; i < n; i++) {
        // Reads `objects` directly and not the grid's model, so sorting the grid does not change
        // the order in the document.
        auto row = adopt(pl::row_at(self->objects, i));
        if (!pl::bool_at(row.get(), kSelection)) continue;
        ++total;
        std::string schema_name = pl::text_at(row.get(), kSchema), name = pl::text_at(row.get(), kName);
        auto owned = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), schema_name.c_str()));
        auto* schema = owned.get();
        std::string db = database_name(self);
        if (data_int(row.get(), kObject) == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE) {
            auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(db.c_str(), schema_name.c_str(), name.c_str()));
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema)), table.get());
        } else {
            auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names(db.c_str(), schema_name.c_str(), name.c_str()));
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_views(schema)), view.get());
        }
    }
    // The catalogue is read and the file written by a worker: the dialog answers meanwhile, and Stop
    // ends the generation before the file is replaced.
    auto* job = new Job;
    job->connection = retain(self->connection);
    job->database = database;
    // The path is taken as it stands in the entry. A suffix is added only when a file is picked in
    // the save dialog.
    job->path = gtk_editable_get_text(GTK_EDITABLE(self->entry_row_filename));
    job->configuration = {entry_text(self->entry_row_title), entry_text(self->entry_row_version), entry_text(self->entry_row_description),
                          entry_text(self->entry_row_organization), entry_text(self->entry_row_website)};
    job->markdown = adw_combo_row_get_selected(self->combo_row_format) == 1;
    job->total = total;
    // The dialog and the task each hold a reference to the cancellable, so Stop and dispose can
    // use it as long as `job` is set.
    self->job = g_cancellable_new();
    GTask* task = g_task_new(self, self->job, generated, nullptr);
    g_task_set_task_data(task, job, [](gpointer d) { delete static_cast<Job*>(d); });
    g_object_set_data(G_OBJECT(self->progress), "JOB", job);
    show_running(self, true);
    g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable* cancellable) {
        auto* job = static_cast<Job*>(data);
        Error error;
        bool ok = fill_all(job->connection.get(), job->database.get(), cancellable, job->done, error.out());
        // Looks for a Stop that came during the last object, before anything is written. The check
        // also fills `error`, so the task reports a cancellation.
        if (ok && !g_cancellable_set_error_if_cancelled(cancellable, error.out())) {
            auto document = adopt(job->markdown ? corvane_brennic_supports_data_documents_markdown_document_new()
                                                : corvane_brennic_supports_data_documents_html_document_new());
            ok = corvane_brennic_contracts_data_idocument_produce(document.get(), job->database.get(), job->path.c_str(), &job->configuration,
                                                                  cancellable, nullptr, error.out());
        } else {
            ok = false;
        }
        // A task must return exactly once, so the three cases exclude each other. A failure
        // without details gets a general message, which spares generated an empty error box.
        if (ok) g_task_return_boolean(task, TRUE);
        else if (error) g_task_return_error(task, error.release());
        else g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", _("The document could not be written."));
    });
    // The running thread keeps its own reference to the task, so the one from creation can go now.
    g_object_unref(task);
}
