#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/statement_runner.hpp"
#include "Brennic/Transform/patcher.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/Table/table_factory.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Interface/Shell/kapplication.hpp"

using corvane::adopt;
using corvane::CString;
using corvane::Error;
using corvane::Ref;
using corvane::StrV;
using corvane::str_or;

struct _CorvaneInterfaceObjectsTableView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    // Template children.
    CorvaneInterfaceWidgetsToolbar* toolbar;
    GtkWidget* button_save;
    GtkWidget* button_append;
    GtkWidget* button_insert;
    GtkWidget* button_delete;
    GtkWidget* button_move_up;
    GtkWidget* button_move_down;
    GtkNotebook* book_main;
    CorvaneInterfaceObjectsPreviewPage* preview;
};

struct CorvaneInterfaceObjectsTableViewPrivate {
    Ref<CorvaneBrennicMetaModelMetaTable> table;      // the edited table
    // A copy of the table as last read, untouched by the pages: a save is the difference between it
    // and the edited table, so that what others changed on the server since is not undone.
    Ref<CorvaneBrennicMetaModelMetaTable> read;
    Ref<CorvaneInterfaceObjectsWorkPage> current;     // the page of the tab showing
    bool readable = true;                             // the last load of an existing table succeeded
    bool loading = false;                             // reading or building: "loading"
    bool reading = false;                             // the catalogue is being read for the table
    bool insensitive = false;                         // the notebook is insensitive (reading)
    bool disposed = false;
    guint generation = 0;                             // the read whose result the view waits for
    guint building = 0;                               // the idle turn that makes the next tab
    guint next_tab = 0;                               // the tab it makes
    std::string vendor;                               // whose tabs
    std::vector<Ref<GTask>> waiting;                  // loads that end when loading ends
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsTableView, corvane_interface_objects_table_view,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsTableView, corvane_interface_objects_table_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_TABLE_VIEW(o)
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
#define PARENT_CLASS CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_table_view_parent_class)

namespace {

using Self = CorvaneInterfaceObjectsTableView;
using Page = CorvaneInterfaceObjectsWorkPage;
using Table = CorvaneBrennicMetaModelMetaTable;

enum { PROP_0, PROP_ACTIVE_PAGE, PROP_LOADING, N_PROPS };
GParamSpec* props[N_PROPS];

CorvaneBrennicContractsDatabaseIConnection* connection_of(Self* self) {
    return corvane_interface_objects_worksheet_get_connection(SHEET(self));
}

bool is_new_table(Self* self) { return str_or(corvane_interface_objects_worksheet_get_object(SHEET(self)))[0] == '\0'; }

void set_modified(Self* self, bool modified) { panel_widget_set_modified(PANEL_WIDGET(self), modified); }

void mark_changed(Self* self) {
    set_modified(self, true);
    g_signal_emit_by_name(self, "changed");
}

void set_cursor(Self* self, const char* name) {
    GApplication* app = g_application_get_default();
    if (CORVANE_INTERFACE_IS_KAPPLICATION(app))
        corvane_interface_kapplication_update_cursor(CORVANE_INTERFACE_KAPPLICATION(app), GTK_WIDGET(self), name);
}

// An error note on the main window, or on the table view itself while there is none (the
// application is closing its windows).
void show_main_error(Self* self, const char* text) {
    GtkWindow* main = corvane::ui::main_window();
    corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), text, "");
}

// The WorkPages of the notebook, in tab order.
std::vector<Page*> work_pages(Self* self) {
    std::vector<Page*> out;
    for (int i = 0; i < gtk_notebook_get_n_pages(self->book_main); i++) {
        GtkWidget* child = gtk_notebook_get_nth_page(self->book_main, i);
        if (CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(child)) out.push_back(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(child));
    }
    return out;
}

void page_changed(Page*, Self* self) { mark_changed(self); }

void page_initialized(GObject* source, GAsyncResult* result, gpointer) {
    corvane_interface_objects_work_page_initialize_finish(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source), result);
}

void update_row_buttons(Self* self, GtkWidget* child);
void update_preview(Self* self);

// Ends the loads that wait.
void complete_waiting(Self* self) {
    auto tasks = std::move(priv(self)->waiting);
    priv(self)->waiting.clear();
    for (auto& task : tasks) g_task_return_boolean(task.get(), TRUE);
}

// "loading" follows the read and the tabs still to make. While the table is read the tabs take no
// edits: the read replaces what they show.
void update_loading(Self* self) {
    auto* p = priv(self);
    bool insensitive = p->reading;
    if (insensitive != p->insensitive && self->book_main) {
        p->insensitive = insensitive;
        gtk_widget_set_sensitive(GTK_WIDGET(self->book_main), !insensitive);
    }
    bool loading = p->reading || p->building != 0;
    if (loading != p->loading) {
        p->loading = loading;
        if (self->book_main) update_row_buttons(self, corvane_interface_objects_table_view_get_active_page(self));
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LOADING]);
    }
    if (!loading) complete_waiting(self);
}

// The table is ready for the tabs: a new one, or an existing one read.
bool table_ready(Self* self) { return priv(self)->table && !priv(self)->reading && priv(self)->readable; }

// The table as read (`fresh`, or the read's failure) goes to every tab.
void table_loaded(Self* self, CorvaneBrennicMetaModelMetaTable* fresh, GError* error) {
    auto* p = priv(self);
    p->reading = false;
    if (error) {
        p->readable = false;
        CString text(g_strdup_printf(_("Failed to load table: %s"), error->message));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
    } else {
        if (fresh) p->table = corvane::retain(fresh);
        // Copied before any page holds its parts.
        p->read = fresh ? adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(corvane_brennic_meta_model_meta_object_clone(MO(fresh)))) : Ref<Table>();
        p->readable = true;
        for (Page* page : work_pages(self)) corvane_interface_objects_work_page_load(page, MO(p->table.get()));
        set_modified(self, false);
        update_preview(self);
    }
    update_loading(self);
}

struct Reading {
    GWeakRef view;
    guint generation;
    Ref<CorvaneBrennicMetaModelMetaTable> table;  // filled by the read
};

void table_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
    Error error;
    corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result,
                                                                        error.out());
    auto view = adopt(static_cast<Self*>(g_weak_ref_get(&reading->view)));
    g_weak_ref_clear(&reading->view);
    // A view closed meanwhile, or one that started another read, ignores it.
    if (!view || priv(view.get())->disposed || reading->generation != priv(view.get())->generation) return;
    table_loaded(view.get(), reading->table.get(), error.get());
}

// Reads the edited table (an existing table) from the catalogue on a worker thread into a new
// table, which then replaces it and loads every tab; a new table loads the tabs at once. `task` (may
// be NULL) ends when loading ends.
void load_table(Self* self, GTask* task) {
    auto* p = priv(self);
    if (task) p->waiting.push_back(corvane::retain(task));
    p->generation++;
    if (!p->table) {
        p->reading = false;
        update_loading(self);
        return;
    }
    auto* table = MO(p->table.get());
    const char* name = corvane_brennic_meta_model_meta_object_get_name(table);
    if (!name || !*name) {
        table_loaded(self, nullptr, nullptr);
        return;
    }
    auto* connection = connection_of(self);
    auto adapter = adopt(connection ? corvane_brennic_contracts_database_iconnection_adapter(connection) : nullptr);
    if (!adapter) {
        Error error;
        g_set_error_literal(error.out(), g_quark_from_static_string("UI"), -1, _("This database is not supported"));
        table_loaded(self, nullptr, error.get());
        return;
    }
    // The read fills a table of the same names (a fill keeps only those): the edited one, with its
    // rows, need not be copied for it.
    auto fresh = adopt(corvane_brennic_meta_model_meta_table_new_with_names(corvane_brennic_meta_model_meta_object_get_database(table),
                                                                            corvane_brennic_meta_model_meta_object_get_schema(table), name));
    corvane_brennic_meta_model_meta_object_set_comment(MO(fresh.get()), corvane_brennic_meta_model_meta_object_get_comment(table));
    corvane_brennic_meta_model_meta_object_set_version(MO(fresh.get()), corvane_brennic_meta_model_meta_object_get_version(table));
    // Until the read ends the table is not saved: the tabs do not hold it yet.
    p->readable = false;
    p->reading = true;
    update_loading(self);
    auto* reading = new Reading{{}, p->generation, fresh};
    g_weak_ref_init(&reading->view, self);
    corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), fresh.get(), TRUE, table_read, reading);
}

// A new tab joins: it is initialized, and loaded when the table is ready.
void add_page(Self* self, GtkWidget* child) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(child)) return;
    auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(child);
    auto* sheet = SHEET(self);
    corvane_interface_objects_work_page_initialize(page, connection_of(self), corvane_interface_objects_worksheet_get_database(sheet),
                                                   corvane_interface_objects_worksheet_get_schema(sheet), page_initialized, nullptr);
    g_signal_handlers_disconnect_by_func(page, reinterpret_cast<gpointer>(page_changed), self);
    g_signal_connect(page, "changed", G_CALLBACK(page_changed), self);
    if (table_ready(self)) {
        bool modified = panel_widget_get_modified(PANEL_WIDGET(self));
        corvane_interface_objects_work_page_load(page, MO(priv(self)->table.get()));
        set_modified(self, modified);
    }
}

// The tabs after the first are made one per idle turn, so that the window paints in between.
gboolean build_next_tab(gpointer data) {
    auto* self = SELF(data);
    auto* p = priv(self);
    GtkWidget* child = corvane_interface_objects_table_factory_build_page(self->book_main, p->vendor.c_str(), p->next_tab);
    if (child) {
        p->next_tab++;
        add_page(self, child);
        if (p->next_tab < corvane_interface_objects_table_factory_count_pages(p->vendor.c_str())) return G_SOURCE_CONTINUE;
    }
    p->building = 0;
    update_loading(self);
    return G_SOURCE_REMOVE;
}

void stop_building(Self* self) {
    auto* p = priv(self);
    if (p->building) g_source_remove(p->building);
    p->building = 0;
}

// The statements a save would run (a new list), or NULL with the error.
gchar** make_statements(Self* self, bool new_table, GError** error) {
    auto* p = priv(self);
    auto* connection = connection_of(self);
    auto builder = adopt(connection ? corvane_brennic_contracts_database_iconnection_builder(connection) : nullptr);
    if (!p->table || !builder) {
        g_set_error_literal(error, g_quark_from_static_string("UI"), -1, _("This database is not supported"));
        return nullptr;
    }
    if (new_table) return corvane_brennic_contracts_database_ibuildable_build_table(builder.get(), p->table.get(), TRUE);
    // Pages of a table still being read, or that could not be read, are empty: measured against
    // the server they would drop everything, so such a table is not altered from here.
    if (p->reading) {
        g_set_error(error, g_quark_from_static_string("UI"), -1, _("The table %s is still being read."),
                    corvane_brennic_meta_model_meta_object_get_name(MO(p->table.get())));
        return nullptr;
    }
    if (!p->readable || !p->read) {
        corvane::ui::editor::set_not_read_error(error, _("table"), corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(MO(p->table.get()))));
        return nullptr;
    }
    // What the user changed, measured against the table as read: the server is not asked.
    auto patcher = adopt(corvane_brennic_transform_patcher_new());
    CorvaneBrennicTransformTablePatch* raw = nullptr;
    gint same = corvane_brennic_transform_patcher_diff_meta_table(patcher.get(), p->read.get(), p->table.get(), TRUE, &raw);
    auto patch = adopt(raw);
    if (same == 1) return g_new0(gchar*, 1);
    return corvane_brennic_contracts_database_ibuildable_patch_table(builder.get(), patch.get(), error);
}

// What was changed on the server since the table was read where the user changed it too: one line
// each, none when the edits can be made as they stand (a new list). NULL with the error when the
// table cannot be read now (it was dropped or renamed, say).
gchar** server_conflicts(Self* self, GError** error) {
    auto* p = priv(self);
    auto* table = MO(p->read.get());
    auto now = adopt(corvane_brennic_meta_model_meta_table_new_with_names(corvane_brennic_meta_model_meta_object_get_database(table),
                                                                          corvane_brennic_meta_model_meta_object_get_schema(table),
                                                                          corvane_brennic_meta_model_meta_object_get_name(table)));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    if (!adapter || !corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), now.get(), FALSE, error)) {
        if (error && !*error) g_set_error_literal(error, g_quark_from_static_string("UI"), -1, _("This database is not supported"));
        return nullptr;
    }
    auto patcher = adopt(corvane_brennic_transform_patcher_new());
    return corvane_brennic_transform_patcher_table_conflicts(patcher.get(), p->read.get(), p->table.get(), now.get());
}

// Says that the save met changes made on the server and sent nothing; the user may read the table
// again (the edits then go) or keep editing.
void tell_conflicts(Self* self, gchar** lines) {
    std::string detail;
    for (gchar** l = lines; l && *l; l++) detail += std::string(*l) + "\n";
    detail += std::string("\n") + _("Nothing was saved. Reading the table again shows it as it is now, without the edits made here.");
    CString text(g_strdup_printf(_("Table %s was changed on the server since it was read"),
                                 corvane_brennic_meta_model_meta_object_get_name(MO(priv(self)->read.get()))));
    auto keep = corvane::retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), text.get(), detail.c_str(), {_("Keep editing"), _("Read the table again")}, [keep](int answer) {
        if (answer != 1 || priv(keep.get())->disposed) return;
        load_table(keep.get(), nullptr);
    });
}

// The object tree of the workspace the view belongs to: its selected row is read again.
void update_row_buttons(Self* self, GtkWidget* child) {
    bool rows = child && CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(child) && !priv(self)->insensitive;
    for (GtkWidget* b : {self->button_append, self->button_insert, self->button_delete, self->button_move_up, self->button_move_down})
        gtk_widget_set_sensitive(b, rows);
}

void book_main_switch_page_handler(GtkNotebook*, GtkWidget* child, guint, Self* self) {
    auto* p = priv(self);
    // The table always holds the edits of the tab just left.
    if (p->current && p->table) corvane_interface_objects_work_page_save(p->current.get(), MO(p->table.get()));
    p->current = CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(child) ? corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(child))
                                                                : Ref<Page>();
    if (p->current) corvane_interface_objects_work_page_activate(p->current.get());
    if (CORVANE_INTERFACE_OBJECTS_IS_PREVIEW_PAGE(child) && p->table && !p->reading) {
        CString script(corvane_interface_objects_table_view_make(self, is_new_table(self)));
        corvane_interface_objects_preview_page_update(CORVANE_INTERFACE_OBJECTS_PREVIEW_PAGE(child), str_or(script.get()));
    }
    update_row_buttons(self, child);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ACTIVE_PAGE]);
}

// ---- Worksheet ---------------------------------------------------------------------------------------

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const gchar* database, const gchar* schema, const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL && schema != NULL && object != NULL && extend != NULL);
    // Opened where no schema is chosen (New Table before the object list shows a schema), the table
    // is designed in the schema the server creates it in, so that it can be read back after Save.
    std::string where = schema;
    if (where.empty()) {
        auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection, "SELECT current_schema()", nullptr,
                                                                                              nullptr));
        if (value && !G_TYPE_CHECK_INSTANCE_TYPE(value.get(), CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_NULL))
            where = str_or(CString(corvane_providers_contracts_value_object_to_string(value.get())).get());
        schema = where.c_str();
    }
    PARENT_CLASS->initialize(sheet, connection, database, schema, object, extend);
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
    auto* self = SELF(sheet);
    auto* p = priv(self);
    p->current.reset();
    p->table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(corvane_interface_objects_worksheet_get_database(sheet),
                                                                          corvane_interface_objects_worksheet_get_schema(sheet),
                                                                          corvane_interface_objects_worksheet_get_object(sheet)));
    // A second initialize starts over with new pages.
    while (gtk_notebook_get_n_pages(self->book_main) > 1) {
        GtkWidget* child = gtk_notebook_get_nth_page(self->book_main, 0);
        if (child == GTK_WIDGET(self->preview)) break;
        gtk_notebook_remove_page(self->book_main, 0);
    }
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    stop_building(self);
    p->vendor = server ? str_or(corvane_providers_contracts_server_get_provider(server)) : "";
    // The first tab now, the others in idle turns, while the table is read on a worker thread.
    p->next_tab = 0;
    if (GtkWidget* child = corvane_interface_objects_table_factory_build_page(self->book_main, p->vendor.c_str(), 0)) {
        p->next_tab = 1;
        if (p->next_tab < corvane_interface_objects_table_factory_count_pages(p->vendor.c_str()))
            p->building = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, build_next_tab, self, nullptr);
        load_table(self, nullptr);
        add_page(self, child);
    } else {
        load_table(self, nullptr);
    }
    GtkWidget* first = gtk_notebook_get_nth_page(self->book_main, 0);
    p->current = CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(first) ? corvane::retain(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(first)) : Ref<Page>();
    update_row_buttons(self, gtk_notebook_get_nth_page(self->book_main, gtk_notebook_get_current_page(self->book_main)));
    set_modified(self, false);
}

// A preview on show follows the table.
void update_preview(Self* self) {
    GtkWidget* showing = corvane_interface_objects_table_view_get_active_page(self);
    if (!CORVANE_INTERFACE_OBJECTS_IS_PREVIEW_PAGE(showing)) return;
    CString script(corvane_interface_objects_table_view_make(self, is_new_table(self)));
    corvane_interface_objects_preview_page_update(CORVANE_INTERFACE_OBJECTS_PREVIEW_PAGE(showing), str_or(script.get()));
}

void real_load(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_load));
    load_table(self, task);
    g_object_unref(task);
}

// The save the toolbar and the workspace ask for: the page on show writes into the table, then the
// script runs; a new table is named first. The save ends with the script's outcome (a cancelled name
// prompt ends it as cancelled); a failure has been shown and keeps the edits and the mark.
void real_save(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    auto* p = priv(self);
    GtkWidget* child = corvane_interface_objects_table_view_get_active_page(self);
    if (CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(child) && p->table)
        corvane_interface_objects_work_page_save(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(child), MO(p->table.get()));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_save));
    auto end = [task](Self* self, bool saved) {
        if (saved) {
            corvane::ui::editor::complete_task(task);
            return;
        }
        Error error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, _("The table was not saved")));
        corvane::ui::editor::save_failed(task, error.get());
        (void)self;
    };
    if (!is_new_table(self)) {
        set_cursor(self, "wait");
        bool saved = corvane_interface_objects_table_view_save_schema(self, FALSE);
        set_cursor(self, "default");
        end(self, saved);
        return;
    }
    auto keep = corvane::retain(self);
    corvane::ui::editor::ask_name(GTK_WIDGET(self), _("Data table name"), _("Input new table name here"),
        [keep, end](const std::string& name) {
            auto* self = keep.get();
            auto* p = priv(self);
            corvane_brennic_meta_model_meta_object_set_name(MO(p->table.get()), name.c_str());
            set_cursor(self, "wait");
            bool saved = corvane_interface_objects_table_view_save_schema(self, TRUE);
            set_cursor(self, "default");
            if (!saved) corvane_brennic_meta_model_meta_object_set_name(MO(p->table.get()), "");
            end(self, saved);
        },
        [task] {
            Error cancelled(corvane::ui::editor::cancelled_error());
            corvane::ui::editor::save_failed(task, cancelled.get());
        },
        "Untitled");
}


}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_ACTIVE_PAGE: g_value_set_object(value, corvane_interface_objects_table_view_get_active_page(SELF(obj))); break;
    case PROP_LOADING: g_value_set_boolean(value, priv(SELF(obj))->loading); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    if (self->book_main) {
        for (Page* page : work_pages(self)) g_signal_handlers_disconnect_by_func(page, reinterpret_cast<gpointer>(page_changed), self);
        g_signal_handlers_disconnect_by_func(self->book_main, reinterpret_cast<gpointer>(book_main_switch_page_handler), self);
    }
    priv(self)->current.reset();
    // A read still running ends in nothing; loads waiting for it end now.
    priv(self)->disposed = true;
    priv(self)->generation++;
    stop_building(self);
    priv(self)->reading = false;
    priv(self)->loading = false;
    complete_waiting(self);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_table_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_table_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_table_view_class_init(CorvaneInterfaceObjectsTableViewClass* klass) {
    // It reads and writes the database it was opened on, wherever the object tree goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    props[PROP_ACTIVE_PAGE] = g_param_spec_object("active-page", nullptr, nullptr, GTK_TYPE_WIDGET,
                                                  GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(oc, PROP_ACTIVE_PAGE, props[PROP_ACTIVE_PAGE]);
    props[PROP_LOADING] = g_param_spec_boolean("loading", nullptr, nullptr, FALSE, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_property(oc, PROP_LOADING, props[PROP_LOADING]);

    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Table/table.ui");
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsTableView, name)
    CHILD(toolbar);
    CHILD(button_save);
    CHILD(button_append);
    CHILD(button_insert);
    CHILD(button_delete);
    CHILD(button_move_up);
    CHILD(button_move_down);
    CHILD(book_main);
    CHILD(preview);
#undef CHILD
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
}

static void corvane_interface_objects_table_view_init(Self* self) {
    corvane::priv_construct(priv(self));
    // The save button follows "dirty", which is the panel's "modified".
    g_signal_connect(self, "notify::modified", G_CALLBACK(+[](GObject* view, GParamSpec*) { g_object_notify(view, "dirty"); }), nullptr);
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(self->toolbar, FALSE);
    // The button also names "table.save", and a button with an action takes the action's enabled
    // state as its sensitivity once it finds the action in its window: that would leave Save
    // sensitive on an editor with nothing to save. The button keeps following "dirty" instead.
    g_signal_connect_object(self->button_save, "notify::sensitive", G_CALLBACK(+[](GtkWidget* button, GParamSpec*, Self* view) {
                                bool dirty = corvane_interface_objects_worksheet_get_dirty(SHEET(view));
                                if (bool(gtk_widget_get_sensitive(button)) != dirty) gtk_widget_set_sensitive(button, dirty);
                            }),
                            self, GConnectFlags(0));
}

CorvaneInterfaceObjectsTableView* corvane_interface_objects_table_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW));
}

GtkWidget* corvane_interface_objects_table_view_get_active_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(self), nullptr);
    if (!self->book_main) return nullptr;
    gint current = gtk_notebook_get_current_page(self->book_main);
    return current < 0 ? nullptr : gtk_notebook_get_nth_page(self->book_main, current);
}

gboolean corvane_interface_objects_table_view_get_loading(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(self), FALSE);
    return priv(self)->loading;
}

CorvaneBrennicMetaModelMetaTable* corvane_interface_objects_table_view_get_table(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(self), nullptr);
    return priv(self)->table.get();
}

gchar* corvane_interface_objects_table_view_make(Self* self, gboolean new_table) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(self), nullptr);
    Error error;
    StrV statements(make_statements(self, new_table, error.out()));
    if (!statements) {
        show_main_error(self, error ? error->message : "");
        return g_strdup("");
    }
    return corvane_brennic_contracts_database_ibuildable_join_statements(statements.get());
}

gboolean corvane_interface_objects_table_view_save_schema(Self* self, gboolean new_table) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TABLE_VIEW(self), FALSE);
    auto* p = priv(self);
    auto* connection = connection_of(self);
    Error error;
    StrV statements(make_statements(self, new_table, error.out()));
    // Nothing runs when the statements cannot be made: the view keeps its edits and stays modified.
    if (!statements) {
        show_main_error(self, error ? error->message : "");
        return FALSE;
    }
    const bool nothing = !new_table && !statements.get()[0];
    if (!new_table && !nothing) {
        // The server is read again for one thing: whether what the user changed was changed there too
        // (or is gone). Then nothing is sent.
        StrV conflicts(server_conflicts(self, error.out()));
        if (!conflicts) {
            CString text(g_strdup_printf(_("Failed to save table: %s"), error ? error->message : ""));
            show_main_error(self, text.get());
            return FALSE;
        }
        if (conflicts.get()[0]) {
            tell_conflicts(self, conflicts.get());
            return FALSE;
        }
    }
    // A save without a change sends nothing.
    if (!nothing && !corvane_brennic_helpers_statement_runner_run_in_transaction(connection, statements.get(), nullptr, error.out())) {
        // Rolled back: the edits stay and the view stays modified. The note says what failed; the
        // server's message is its body.
        if (error) {
            CString text(g_strdup_printf(_("Failed to save table: %s"), error->message));
            show_main_error(self, text.get());
        }
        return FALSE;
    }
    corvane_interface_objects_worksheet_set_object(SHEET(self), corvane_brennic_meta_model_meta_object_get_name(MO(p->table.get())));
    corvane::ui::editor::refresh_objects(GTK_WIDGET(self));
    // What the server has now is where the next change starts from: it is read on a worker
    // thread, and the pages (and a preview on show) take it when it comes.
    set_modified(self, false);
    load_table(self, nullptr);
    g_signal_emit_by_name(self, "changed");
    return TRUE;
}
