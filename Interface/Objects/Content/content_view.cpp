#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/worksheet_session.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"
#include "Brennic/Supports/Data/data_format.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Import/format_page.hpp"
#include "Interface/Assistants/Import/import_assistant.hpp"
#include "Interface/Contracts/idata_sheet.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/clipboard_text.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Content/content_sql.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Providers/Contracts/iinteger.hpp"
#include "Providers/Contracts/value_null.hpp"

using corvane::CString;
using corvane::Error;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;
namespace content = corvane::quillet::content;

using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Table = CorvaneProvidersContractsTableModel;
using Row = CorvaneProvidersContractsRowModel;

namespace {
struct SaveRequest {
    bool transaction = false;
    GTask* task = nullptr;  // owned
    bool automatic = false;  // the live mode's save as the user leaves a row
};
}  // namespace

struct CorvaneInterfaceObjectsContentViewPrivate {
    Ref<Table> model;
    Ref<CorvaneBrennicMetaModelMetaTable> table;
    gint64 total_rows = 0;
    gint64 page_count = 0;
    gint rows_per_page = 0;  // the limit of the page shown
    // The labels of the table's enum columns in the type's order, by column name: the grid sorts
    // them so, as the server's ORDER BY does.
    std::vector<std::pair<std::string, std::vector<std::string>>> enum_labels;
    CorvaneProvidersContractsDBObject db_object = CorvaneProvidersContractsDBObject(0);
    guint64 load_serial = 0;           // the newest page load; older ones are dropped when they end
    bool saving = false;
    bool shows_view = false;  // the object read is a view (its rows take no import)
    std::deque<SaveRequest> saves;     // saves asked for while one runs
    // The statements whose save failed, by row: the live mode's saves as the user leaves a row do not
    // send one again while its row asks for the same (the failure was shown); a change to the row, or
    // a save the user asks for, sends it again.
    std::vector<std::pair<Ref<Row>, std::string>> failed;
    // A page on another database than the one the workspace's connection is on (a page the layout
    // brings back, say) works through a session of its own on its database (worksheet_session.hpp);
    // nothing runs while it opens, and nothing at all when it could not be opened.
    bool opening = false;
    bool no_connection = false;
    // The page left its workspace (its tab, its workspace or the program closed): its reads end
    // without a word; the connection may have gone with it, or the server before it.
    bool closed = false;
    std::string open_failure;          // why it could not be opened (the server's words)
    // Why the table's description could not be read, until its rows were read (or not): a table
    // that is gone (dropped or renamed since the page was saved, or since a search found it) fails
    // both, and that is told once; a description alone that fails is told once the rows show.
    std::string columns_failure;
    GtkLabel* notice = nullptr;        // template child: says so on the page
    // The page has been in a window. Its workspace hears that its tab closed only once the main loop
    // comes back to it, after reads that end meanwhile: a page that was in a window and is in none
    // when a read ends has been closed (a page moved to another frame or window is back in one
    // before anything else runs).
    bool placed = false;
};

namespace {
enum { PROP_0, PROP_DB_OBJECT, PROP_DATAGRID, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

static void idata_sheet_init(CorvaneInterfaceContractsIdeIDataSheetInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsContentView, corvane_interface_objects_content_view,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsContentView)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IDATA_SHEET, idata_sheet_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsContentView, corvane_interface_objects_content_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(o)
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define STORABLE(o) CORVANE_INTERFACE_DATA_GRID_ISTORABLE(o)
#define PARENT_CLASS CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_content_view_parent_class)

namespace {
using Self = CorvaneInterfaceObjectsContentView;

// The template's widgets are gone once the view is disposed; late completions then change nothing.
bool disposed(Self* self) { return self->gridview == nullptr; }

Connection* connection_of(Self* self) {
    auto* p = priv(self);
    if (p->opening || p->no_connection) return nullptr;
    return corvane_interface_objects_worksheet_get_connection(SHEET(self));
}
const char* database_of(Self* self) { return corvane_interface_objects_worksheet_get_database(SHEET(self)); }
const char* schema_of(Self* self) { return corvane_interface_objects_worksheet_get_schema(SHEET(self)); }
const char* object_of(Self* self) { return corvane_interface_objects_worksheet_get_object(SHEET(self)); }

Ref<CorvaneBrennicContractsSettingUserSetting> settings() { return corvane::adopt(corvane_brennic_helpers_service_helper_setting()); }

gint records_limit() {
    auto setting = settings();
    if (!setting) return 1000;
    return corvane_brennic_contracts_setting_data_grid_setting_get_records_limit(
        corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get()));
}

std::string printf_string(const char* format, ...) G_GNUC_PRINTF(1, 2);
std::string printf_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString text(g_strdup_vprintf(format, args));
    va_end(args);
    return text.get();
}

// Notes on the view itself, or on the main window (the view when there is no workbench).
void error_on_view(Self* self, const std::string& text, const std::string& detail = "") {
    main_log(LogLevel::Error, "%s%s%s", text.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.c_str(), detail.c_str());
}

void error_on_window(Self* self, const std::string& text) {
    main_log(LogLevel::Error, "%s", text.c_str());
    auto* app = corvane_interface_kapplication_get_singleton();
    GtkWidget* window = app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
    corvane_interface_dialogs_message_box_error(window ? window : GTK_WIDGET(self), text.c_str(), "");
}

void set_modified(Self* self, bool modified, bool announce) {
    panel_widget_set_modified(PANEL_WIDGET(self), modified);
    if (announce) g_signal_emit_by_name(self, "changed");
}

bool grid_dirty(Self* self) { return !disposed(self) && corvane_interface_data_grid_istorable_get_data_dirty(STORABLE(self->gridview)); }

// Before another page replaces the one with pending edits: the grid's own question; only "Yes" throws
// the edits away (and goes on), every other answer keeps them (and stops).
void unless_edits_kept(Self* self, std::function<void(bool)> go) {
    if (!grid_dirty(self)) {
        go(true);
        return;
    }
    auto keep = corvane::retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), _("Do you want to discard changes?"), _("All data will be lost"),
                             {_("Cancel"), _("No"), _("Yes")}, [keep, go = std::move(go)](int answer) {
                                            if (answer != 2 || disposed(keep.get())) {
                                                go(false);
                                                return;
                                            }
                                            corvane_interface_data_grid_istorable_discard(STORABLE(keep.get()->gridview));
                                            go(true);
                                        });
}

// --- Page loading -----------------------------------------------------------------------------------

struct Load {
    Ref<Self> self;
    GTask* task = nullptr;
    guint64 serial = 0;
    std::string columns, wheres, orders, page_sql;
    gint page = 1;
    gint limit = 0;
    ~Load() {
        if (!task) return;
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    }
};

// Whether the page is gone from the user's sight: disposed, or closed (see `closed` and `placed`).
bool gone(Self* self) {
    auto* p = priv(self);
    return disposed(self) || p->closed || (p->placed && !gtk_widget_get_root(GTK_WIDGET(self)));
}

bool superseded(const Load& load) { return gone(load.self.get()) || priv(load.self.get())->load_serial != load.serial; }

gint clamp_int(gint64 value) { return gint(std::clamp<gint64>(value, G_MININT, G_MAXINT)); }

// The model's enum columns take their labels' order.
void give_enum_labels(Self* self, Table* model) {
    GeeArrayList* columns = model ? corvane_providers_contracts_table_model_get_columns(model) : nullptr;
    for (gint c = 0, n = columns ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)) : 0; c < n; ++c) {
        auto column = corvane::adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), c)));
        const std::string name = corvane::str_or(corvane_providers_contracts_column_model_get_name(column.get()));
        for (const auto& [column_name, labels] : priv(self)->enum_labels)
            if (column_name == name) corvane::quillet::grid::set_column_labels(column.get(), labels);
    }
}

// The rows could not be read (`why`, the server's words). After a description that could not be read
// either, the table itself is not there for this page: told once, and the page says so on itself.
void rows_failed(Self* self, const char* why) {
    auto* p = priv(self);
    if (p->columns_failure.empty()) {
        error_on_window(self, printf_string(_("Failed to read the rows of “%s”: %s"), corvane::str_or(object_of(self)), why));
        return;
    }
    p->columns_failure.clear();
    const std::string table = std::string(corvane::str_or(schema_of(self))) + "." + corvane::str_or(object_of(self));
    const std::string heading = printf_string(_("The table “%s” could not be read"), table.c_str());
    const std::string said = printf_string(_("It is not in the database “%s” any more (dropped or renamed), or this session may not read "
                                             "it. The page shows no rows."),
                                           corvane::str_or(database_of(self)));
    gtk_label_set_text(p->notice, (heading + ". " + said + "\n" + why).c_str());
    gtk_widget_set_visible(GTK_WIDGET(p->notice), TRUE);
    error_on_view(self, heading, said + "\n\n" + why);
}

void page_loaded(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Load> load(static_cast<Load*>(data));
    Error error;
    auto model = corvane::adopt(
        corvane_brennic_contracts_database_iconnection_execute_as_model_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                               result, error.out()));
    if (superseded(*load)) return;
    Self* self = load->self.get();
    if (!model) {
        rows_failed(self, error ? error->message : "");
        return;
    }
    auto* p = priv(self);
    // The rows came, the description had not: that is said now, once.
    if (!p->columns_failure.empty()) {
        const std::string failure = std::move(p->columns_failure);
        p->columns_failure.clear();
        error_on_view(self, printf_string(_("Failed to load columns: %s"), failure.c_str()));
    }
    p->model = model;
    p->rows_per_page = load->limit;
    give_enum_labels(self, model.get());
    // The filter reads the amounts typed as the page's money columns are read.
    if (GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get())) {
        for (gint c = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)); c < n; ++c) {
            auto column = corvane::adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), c)));
            const auto money = corvane::quillet::grid::money_column(column.get());
            if (money.format.scale < 0 && money.format.group.empty()) continue;
            corvane::quillet::content::set_builder_money_format(self->builder, money.format);
            break;
        }
    }
    corvane_interface_editor_code_view_set_text(corvane_interface_objects_content_builder_get_editor(self->builder),
                                                load->page_sql.c_str());
    corvane_interface_data_grid_data_grid_view_load(self->gridview, model.get());
    corvane_interface_data_grid_data_grid_view_update_page_info(self->gridview, clamp_int(p->total_rows), load->limit,
                                                                clamp_int(p->page_count), load->page);
    corvane_interface_data_grid_data_grid_view_update_toolbar_classes(self->gridview, FALSE);
}

// The query of one page of the table.
std::string page_sql(Self* self, const std::string& columns, const std::string& wheres, const std::string& orders, gint page, gint limit) {
    Connection* connection = connection_of(self);
    if (!connection) return "";
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    CString sql(corvane_brennic_contracts_database_istatement_show_content(statement.get(), database_of(self), schema_of(self),
                                                                           object_of(self), columns.c_str(), wheres.c_str(), orders.c_str(),
                                                                           content::page_offset(page, limit), limit));
    return corvane::str_or(sql.get());
}

void count_done(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Load> load(static_cast<Load*>(data));
    auto* connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source);
    Error error;
    auto value = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(connection, result, error.out()));
    if (superseded(*load)) return;
    Self* self = load->self.get();
    auto* p = priv(self);
    if (error) {
        rows_failed(self, error->message);
        return;
    }
    if (value && !CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value.get())) {
        p->total_rows = CORVANE_PROVIDERS_CONTRACTS_IS_IINTEGER(value.get())
                            ? corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(value.get()))
                            : 0;
        main_log(LogLevel::Info, "SQL: table: %s, rows: %" G_GINT64_FORMAT, object_of(self), p->total_rows);
        p->page_count = content::page_count(p->total_rows, load->limit);
    }
    load->page_sql = page_sql(self, load->columns, load->wheres, load->orders, load->page, load->limit);
    // The status bar shows the page's query with the database it reads, as the history does.
    const std::string database = corvane::str_or(database_of(self));
    const std::string shown = database.empty() ? load->page_sql : "[" + database + "] " + load->page_sql;
    corvane_interface_objects_worksheet_set_message(SHEET(self), shown.c_str());
    Load* next = load.release();
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(connection, next->page_sql.c_str(), page_loaded, next);
}

// The note of a page whose database could not be opened.
void say_not_opened(Self* self) {
    error_on_view(self, printf_string(_("Failed to open database %s: %s"), corvane::str_or(database_of(self)), priv(self)->open_failure.c_str()));
}

void start_load(Self* self, const std::string& columns, const std::string& wheres, const std::string& orders, gint page, gint limit,
                GTask* task) {
    auto load = std::make_unique<Load>();
    load->self = corvane::retain(self);
    load->task = task;
    load->serial = ++priv(self)->load_serial;
    load->columns = columns;
    load->wheres = wheres;
    load->orders = orders;
    load->page = std::max(1, page);
    load->limit = limit;
    if (disposed(self)) return;
    // A page whose database could not be opened reads nothing, and a refresh says why again.
    if (priv(self)->no_connection) {
        say_not_opened(self);
        return;
    }
    Connection* connection = connection_of(self);
    if (!connection) return;
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    CString sql(corvane_brennic_contracts_database_istatement_show_effected(statement.get(), database_of(self), schema_of(self),
                                                                            object_of(self), wheres.c_str()));
    corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(connection, sql.get(), nullptr, count_done, load.release());
}

// A page of the builder's current texts and limit, once pending edits were dealt with.
void load_from_builder(Self* self, gint page, GTask* task) {
    auto keep = corvane::retain(self);
    unless_edits_kept(self, [keep, page, task](bool go) {
        Self* self = keep.get();
        if (!go || disposed(self)) {
            g_task_return_boolean(task, TRUE);
            g_object_unref(task);
            return;
        }
        auto* b = self->builder;
        const std::string wheres = corvane::str_or(corvane_interface_objects_content_builder_get_wheres(b));
        // A value the filter cannot compare as typed reads no page: the reason is said, the page
        // stays as it was.
        if (const std::string refusal = corvane::quillet::content::builder_refusal(b); !refusal.empty()) {
            error_on_view(self, printf_string(_("The filter was not applied: %s"), refusal.c_str()));
            g_task_return_boolean(task, TRUE);
            g_object_unref(task);
            return;
        }
        start_load(self, corvane_interface_objects_content_builder_get_columns(b), wheres.c_str(),
                   corvane_interface_objects_content_builder_get_orders(b), page, corvane_interface_objects_content_builder_get_limit(b),
                   task);
    });
}

// --- Saving -----------------------------------------------------------------------------------------

struct Step {
    Ref<Row> row;
    content::Change change = content::Change::None;
    std::string sql;
    std::string refusal;
    gint position = -1;  // in the page's model (1-based for the user); -1 for a deleted row
    Ref<Table> stored;   // an inserted or updated row as the server gave it back
};

// New and edited rows are read back as they were stored; a deleted row has nothing to show.
bool reads_back(const Step& step) { return step.change == content::Change::Insert || step.change == content::Change::Update; }

struct Save {
    Ref<Self> self;
    GTask* task = nullptr;
    bool transaction = false;
    std::vector<Step> steps;
    size_t next = 0;
};

void run_step(std::shared_ptr<Save> save);
void next_save(Self* self);

// The row as the user can find it: its place on the page, or, for a deleted row, its statement.
std::string row_name(const Step& step) {
    if (step.position >= 0) return printf_string(_("row %d of the page"), step.position + 1);
    return _("a deleted row");
}

// The row shows the values the server stored (a new row's defaults and sequence values included), so
// that its next edit names it by them and not by the placeholders it was appended with.
void take_stored(Self* self, const Step& step) {
    if (!step.stored || g_list_model_get_n_items(G_LIST_MODEL(step.stored.get())) == 0) return;
    Table* model = corvane_interface_data_grid_istorable_get_model(STORABLE(self->gridview));
    if (!model) return;
    corvane::quillet::grid::CellReader shown(model), stored(step.stored.get());
    GeeArrayList* values = corvane_providers_contracts_row_model_get_values(step.row.get());
    const guint n = std::min<guint>(shown.n_columns(), values ? guint(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(values))) : 0);
    for (guint c = 0; c < n; ++c) {
        gint from = stored.column_index(shown.column_name(c));
        if (from < 0) continue;
        auto value = corvane::adopt(corvane_providers_contracts_table_model_get_value_at(step.stored.get(), from, 0));
        if (value) corvane_providers_contracts_row_model_set_value_at(step.row.get(), gint(c), value.get());
    }
    gint index = corvane::quillet::grid::model_index_of(model, step.row.get());
    if (index >= 0) g_list_model_items_changed(G_LIST_MODEL(model), guint(index), 1, 1);
}

// A row the server added or removed: the pager counts it, on the page shown (the model is not read
// again).
void count_saved(Self* self, const Step& step) {
    auto* p = priv(self);
    if (step.sql.empty() || (step.change != content::Change::Insert && step.change != content::Change::Delete)) return;
    p->total_rows = std::max<gint64>(0, p->total_rows + (step.change == content::Change::Insert ? 1 : -1));
    p->page_count = content::page_count(p->total_rows, p->rows_per_page);
    corvane_interface_data_grid_data_grid_view_update_page_info(self->gridview, clamp_int(p->total_rows), p->rows_per_page,
                                                                clamp_int(p->page_count),
                                                                corvane_interface_data_grid_data_grid_view_get_page_active(self->gridview));
}

// A row written to the database: a stored row again, without pending edits.
void mark_saved(Self* self, const Step& step) {
    count_saved(self, step);
    auto& failed = priv(self)->failed;
    failed.erase(std::remove_if(failed.begin(), failed.end(), [&](const auto& f) { return f.first.get() == step.row.get(); }), failed.end());
    GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(STORABLE(self->gridview));
    if (step.change == content::Change::Delete) {
        if (cache) gee_abstract_collection_remove(GEE_ABSTRACT_COLLECTION(cache), step.row.get());
        return;
    }
    if (auto* copy = g_object_get_data(G_OBJECT(step.row.get()), "COLUMN.ROW"); copy && cache)
        gee_abstract_collection_remove(GEE_ABSTRACT_COLLECTION(cache), copy);
    corvane_interface_data_grid_istorable_forget_edits(step.row.get());
    take_stored(self, step);
}

void end_save(std::shared_ptr<Save> save, bool ok) {
    Self* self = save->self.get();
    priv(self)->saving = false;
    g_task_return_boolean(save->task, ok);
    g_object_unref(save->task);
    save->task = nullptr;
    next_save(self);
}

// The save stops: what failed (the row, as the user finds it) goes into the heading, the server's
// reason into the note's text.
void save_failed(std::shared_ptr<Save> save, const std::string& message, const std::string& detail = "") {
    Self* self = save->self.get();
    std::string text = printf_string(_("Failed to save data: %s"), message.c_str());
    if (save->transaction) {
        Error error;
        if (!corvane_brennic_contracts_database_iconnection_rollback(connection_of(self), error.out()))
            text = printf_string(_("Failed to rollback: %s"), error ? error->message : "");
    }
    if (!disposed(self)) error_on_view(self, text, detail);
    end_save(save, false);
}

// Whether the grid holds changes not written yet: deleted rows in its cache, new or edited rows on
// the page (edits made while a save ran are written by the next one).
bool has_pending(Self* self) {
    auto* storable = STORABLE(self->gridview);
    if (GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(storable)) {
        for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(cache)); i < n; ++i) {
            auto row = corvane::adopt(static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(cache), i)));
            if (corvane_providers_contracts_row_model_get_version(row.get()) == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE) return true;
        }
    }
    Table* model = corvane_interface_data_grid_istorable_get_model(storable);
    if (!model) return false;
    corvane::quillet::grid::CellReader reader(model);
    for (guint r = 0, n = reader.n_rows(); r < n; ++r) {
        auto row = reader.made_row(r);
        if (row && corvane_providers_contracts_row_model_get_version(row.get()) != CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL)
            return true;
    }
    return false;
}

void save_succeeded(std::shared_ptr<Save> save) {
    Self* self = save->self.get();
    if (!disposed(self)) {
        if (save->transaction)
            for (const auto& step : save->steps) mark_saved(self, step);
        if (!has_pending(self)) {
            corvane_interface_data_grid_istorable_discard(STORABLE(self->gridview));
            corvane_interface_data_grid_data_grid_view_update_toolbar_classes(self->gridview, FALSE);
            set_modified(self, false, false);
        }
    }
    end_save(save, true);
}

bool checks_count(const Step& step) { return step.change == content::Change::Update || step.change == content::Change::Delete; }

// What a step asks the server for (or why it cannot): the same again, it would fail again.
std::string step_request(const Step& step) { return step.sql + "\n" + step.refusal; }

void remember_failed(Self* self, const Step& step) {
    if (disposed(self)) return;
    priv(self)->failed.emplace_back(step.row, step_request(step));
}

bool failed_before(Self* self, const Step& step) {
    for (const auto& [row, request] : priv(self)->failed)
        if (row.get() == step.row.get() && request == step_request(step)) return true;
    return false;
}

void step_done(std::shared_ptr<Save> save, bool own_transaction, GAsyncResult* result) {
    Self* self = save->self.get();
    Connection* connection = connection_of(self);
    Step& step = save->steps[save->next];
    Error error;
    gint64 count = -1;
    if (reads_back(step)) {
        step.stored = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(connection, result, error.out()));
        if (step.stored) count = gint64(g_list_model_get_n_items(G_LIST_MODEL(step.stored.get())));
    } else {
        count = corvane_brennic_contracts_database_iconnection_execute_no_query_finish(connection, result, error.out());
    }
    std::string failure;
    if (error) {
        main_log(LogLevel::Error, "execute_no_query_async sql failed: %s", error->message);
        failure = error->message;
    } else if (checks_count(step) && count != 1) {
        failure = printf_string(_("The statement would change %" G_GINT64_FORMAT " rows instead of one, so it was undone: %s"), count,
                                step.sql.c_str());
    }
    if (!failure.empty()) {
        if (step.change == content::Change::Delete && error) failure += "\n" + step.sql;
        if (own_transaction) {
            Error undo;
            if (!corvane_brennic_contracts_database_iconnection_rollback(connection, undo.out()))
                failure += printf_string(" (%s)", printf_string(_("Failed to rollback: %s"), undo ? undo->message : "").c_str());
        }
        remember_failed(self, step);
        save_failed(save, row_name(step), failure);
        return;
    }
    if (own_transaction) {
        Error commit;
        if (!corvane_brennic_contracts_database_iconnection_commit(connection, commit.out())) {
            save_failed(save, row_name(step), commit ? commit->message : "");
            return;
        }
    }
    if (!save->transaction && !disposed(self)) mark_saved(self, step);
    save->next++;
    run_step(save);
}

void run_step(std::shared_ptr<Save> save) {
    Self* self = save->self.get();
    Connection* connection = connection_of(self);
    if (save->next >= save->steps.size()) {
        Error error;
        if (save->transaction && !save->steps.empty() && !corvane_brennic_contracts_database_iconnection_commit(connection, error.out())) {
            // A failed COMMIT has ended the transaction already.
            save->transaction = false;
            save_failed(save, error ? error->message : "");
            return;
        }
        save_succeeded(save);
        return;
    }
    const Step& step = save->steps[save->next];
    if (!step.refusal.empty()) {
        remember_failed(self, step);
        save_failed(save, row_name(step), step.refusal);
        return;
    }
    if (step.sql.empty()) {
        // An edited row none of whose cells the user changed: nothing to write.
        if (!save->transaction && !disposed(self)) mark_saved(self, step);
        save->next++;
        run_step(save);
        return;
    }
    // Outside the save's own transaction, a statement that must change exactly one row gets one of
    // its own, so that it can be undone when it would change another number of rows.
    bool own = !save->transaction && checks_count(step);
    if (own) {
        Error error;
        if (!corvane_brennic_contracts_database_iconnection_transaction(connection, error.out())) {
            save_failed(save, error ? error->message : "");
            return;
        }
    }
    struct Call {
        std::shared_ptr<Save> save;
        bool own;
    };
    auto done = [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        step_done(call->save, call->own, result);
    };
    if (reads_back(step))
        corvane_brennic_contracts_database_iconnection_execute_as_model_async(connection, content::with_returning(step.sql).c_str(), done,
                                                                              new Call{save, own});
    else
        corvane_brennic_contracts_database_iconnection_execute_no_query_async(connection, step.sql.c_str(), nullptr, done, new Call{save, own});
}

bool untouched(Row* row, guint columns) {
    for (guint c = 0; c < columns; ++c)
        if (corvane_interface_data_grid_istorable_get_cell_edited(row, gint(c))) return false;
    return true;
}

// The changes a save writes. In the live submit mode the grid asks for a save as soon as the user
// moves to another row, also to a new row it has just appended: a new row none of whose cells the
// user has set yet waits until the user leaves it.
std::vector<Step> pending_steps(Self* self) {
    auto* p = priv(self);
    std::vector<Step> steps;
    auto* storable = STORABLE(self->gridview);
    const bool live = g_strcmp0(corvane_interface_data_grid_data_grid_view_get_mode(self->gridview), "live") == 0;
    Table* model = corvane_interface_data_grid_istorable_get_model(storable);
    if (!model) return steps;
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection_of(self)));
    auto columns = content::save_columns(model, p->table.get());
    auto keys = content::table_keys(p->table.get());
    auto make = [&](Row* row, gint position) {
        auto made = content::row_statement(statement.get(), schema_of(self), object_of(self), columns, keys, model, row);
        if (made.change == content::Change::None) return;
        steps.push_back({corvane::retain(row), made.change, made.sql, made.refusal, position});
    };
    if (GeeArrayList* cache = corvane_interface_data_grid_istorable_get_cache(storable)) {
        for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(cache)); i < n; ++i) {
            auto row = corvane::adopt(static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(cache), i)));
            if (corvane_providers_contracts_row_model_get_version(row.get()) == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE)
                make(row.get(), -1);
        }
    }
    // Only rows that exist as objects can have been changed: rows still stored as text are skipped
    // without being made.
    corvane::quillet::grid::CellReader reader(model);
    for (guint r = 0, n = reader.n_rows(); r < n; ++r) {
        auto row = reader.made_row(r);
        if (!row) continue;
        auto version = corvane_providers_contracts_row_model_get_version(row.get());
        if (version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT && live && untouched(row.get(), reader.n_columns())) continue;
        if (version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT || version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE)
            make(row.get(), gint(r));
    }
    return steps;
}

void start_save(Self* self, bool transaction, GTask* task, bool automatic) {
    auto save = std::make_shared<Save>();
    save->self = corvane::retain(self);
    save->task = task;
    save->transaction = transaction;
    priv(self)->saving = true;
    if (disposed(self) || !connection_of(self)) {
        end_save(save, false);
        return;
    }
    // A cell still being edited holds what the user typed: it is saved with the rest.
    corvane_interface_data_grid_data_grid_view_commit_edit(self->gridview);
    save->steps = pending_steps(self);
    auto& failed = priv(self)->failed;
    if (automatic) {
        // A row whose save failed, unchanged since, waits for the user: leaving another row does not
        // send the same failing statement again.
        save->steps.erase(std::remove_if(save->steps.begin(), save->steps.end(), [&](const Step& step) { return failed_before(self, step); }),
                          save->steps.end());
    } else {
        failed.clear();
    }
    if (transaction && !save->steps.empty()) {
        Error error;
        if (!corvane_brennic_contracts_database_iconnection_transaction(connection_of(self), error.out())) {
            save->transaction = false;  // nothing to roll back
            save_failed(save, error ? error->message : "");
            return;
        }
    }
    run_step(save);
}

void next_save(Self* self) {
    auto* p = priv(self);
    if (p->saving || p->saves.empty()) return;
    SaveRequest request = p->saves.front();
    p->saves.pop_front();
    start_save(self, request.transaction, request.task, request.automatic);
}

// --- Worksheet slots and handlers -------------------------------------------------------------------

// Reading the table's description from the catalogue (a view's, when the object is a view).
struct Fill {
    Ref<Self> self;
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter;
    Ref<CorvaneBrennicMetaModelMetaTable> table;
    Ref<CorvaneBrennicMetaModelMetaView> view;
    std::string failure;
};

void fill_done(Fill* fill) {
    std::unique_ptr<Fill> owned(fill);
    Self* self = fill->self.get();
    if (gone(self) || priv(self)->table != fill->table) return;
    // Told once the rows were read, or could not be: a table that is gone fails both, in one note.
    priv(self)->columns_failure = fill->failure;
    corvane_interface_objects_content_builder_initialize(self->builder, fill->table.get());
    // The grid's lists of the table's columns, each a NULL-terminated list of names.
    auto give = [&](void (*set)(CorvaneInterfaceDataGridDataGridView*, const gchar* const*), const std::vector<std::string>& names) {
        std::vector<const gchar*> pointers;
        for (const auto& name : names) pointers.push_back(name.c_str());
        pointers.push_back(nullptr);
        set(self->gridview, pointers.data());
    };
    give(corvane_interface_data_grid_data_grid_view_set_keys, content::table_keys(fill->table.get()));
    // The grid's INSERT copies of a table with identity columns GENERATED ALWAYS override them, and
    // its cells and form fields of them take no typing.
    give(corvane_interface_data_grid_data_grid_view_set_identity, content::identity_always(fill->table.get()));
    // Its INSERT and UPDATE copies, clones and pastes leave stored generated columns to the server,
    // and its cells and form fields of them take no typing.
    give(corvane_interface_data_grid_data_grid_view_set_copy_generated, content::stored_generated(fill->table.get()));
    // A clone leaves the key columns the server fills itself (identity, a default of any kind) to it.
    give(corvane_interface_data_grid_data_grid_view_set_filled_keys, content::server_filled_keys(fill->table.get()));
    // Then the first page: rows that show take edits, and an edit is saved through the keys and
    // generated columns just given to the grid.
    start_load(self, "*", "", "", 1, records_limit(), nullptr);
}

void view_filled(GObject* source, GAsyncResult* result, gpointer data) {
    auto* fill = static_cast<Fill*>(data);
    Error error;
    if (corvane_brennic_contracts_database_iadaptable_fill_meta_view_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result,
                                                                            error.out())) {
        fill->failure.clear();
        if (priv(fill->self.get())->table == fill->table) priv(fill->self.get())->shows_view = true;
        GeeArrayList* from = corvane_brennic_meta_model_meta_view_get_columns(fill->view.get());
        GeeArrayList* to = corvane_brennic_meta_model_meta_table_get_columns(fill->table.get());
        gee_collection_add_all(GEE_COLLECTION(to), GEE_COLLECTION(from));
    }
    fill_done(fill);
}

void table_filled(GObject* source, GAsyncResult* result, gpointer data) {
    auto* fill = static_cast<Fill*>(data);
    auto* adapter = CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source);
    Error error;
    if (corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(adapter, result, error.out())) {
        fill_done(fill);
        return;
    }
    // A view shows its rows here too: its columns come from the view's description.
    fill->failure = error ? error->message : "";
    auto* object = CORVANE_BRENNIC_META_MODEL_META_OBJECT(fill->table.get());
    fill->view = corvane::adopt(corvane_brennic_meta_model_meta_view_new_with_names(corvane_brennic_meta_model_meta_object_get_database(object),
                                                                                  corvane_brennic_meta_model_meta_object_get_schema(object),
                                                                                  corvane_brennic_meta_model_meta_object_get_name(object)));
    corvane_brennic_contracts_database_iadaptable_fill_meta_view_async(adapter, fill->view.get(), view_filled, fill);
}

void enum_labels_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto self = corvane::adopt(static_cast<Self*>(data));
    Error error;
    auto rows = corvane::adopt(
        corvane_brennic_contracts_database_iconnection_execute_as_model_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result,
                                                                               error.out()));
    // Without them (a catalogue that could not be read) enum columns sort as texts.
    if (disposed(self.get()) || !rows) return;
    auto* p = priv(self.get());
    corvane::quillet::grid::CellReader reader(rows.get());
    if (reader.n_columns() < 2) return;
    for (guint r = 0, n = reader.n_rows(); r < n; ++r) {
        std::string name(reader.read(r, 0).text);
        std::string label(reader.read(r, 1).text);
        if (p->enum_labels.empty() || p->enum_labels.back().first != name) p->enum_labels.emplace_back(name, std::vector<std::string>());
        p->enum_labels.back().second.push_back(std::move(label));
    }
    // A page shown before the labels came is shown again with them.
    if (p->model && !p->enum_labels.empty()) {
        give_enum_labels(self.get(), p->model.get());
        corvane_interface_data_grid_data_grid_view_load(self->gridview, p->model.get());
    }
}

// The table's description, then its first page (fill_done), through the page's connection. The
// description is read on a thread of its own, one statement after another: a page requested
// meanwhile would run between them and show rows before the grid knows the table's keys.
void begin_reading(Self* self) {
    auto* p = priv(self);
    Connection* connection = connection_of(self);
    if (disposed(self) || !connection) return;
    auto adapter = corvane::adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    auto* fill = new Fill{corvane::retain(self), adapter, p->table, {}, {}};
    if (!adapter) {
        fill->failure = _("the connection cannot read the catalogue");
        fill_done(fill);
    } else {
        corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), p->table.get(), TRUE, table_filled, fill);
    }

    // The labels of its enum columns; a page shown before they come is shown again with them.
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(
        connection, content::enum_labels_sql(corvane::str_or(schema_of(self)), corvane::str_or(object_of(self))).c_str(), enum_labels_read,
        g_object_ref(self));
}

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, Connection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL && database != NULL && schema != NULL && object != NULL && extend != NULL);
    auto* self = SELF(sheet);
    auto* p = priv(self);
    PARENT_CLASS->initialize(sheet, connection, database, schema, object, extend);
    if (auto setting = settings()) corvane_interface_data_grid_data_grid_view_initialize(self->gridview, setting.get(), TRUE);
    p->table = corvane::adopt(corvane_brennic_meta_model_meta_table_new_with_names(database, schema, object));
    p->shows_view = false;
    // Made for another database than the workspace's connection is on, the page reads once its own
    // session is open; a session that could not be opened is said on the page, and nothing runs.
    p->opening = true;
    corvane::ui::worksheet_when_session_ready(sheet, [keep = corvane::retain(self)](const GError* error) {
        Self* self = keep.get();
        auto* p = priv(self);
        p->opening = false;
        if (disposed(self)) return;
        if (error) {
            p->no_connection = true;
            p->open_failure = error->message;
            // The page itself says so, for as long as it is open: the note goes, the page stays.
            gtk_label_set_text(p->notice, printf_string(_("The database “%s” of this page is not there: it could not be opened, so the "
                                                          "page shows no rows and saves nothing.\n%s"),
                                                        corvane::str_or(database_of(self)), error->message)
                                              .c_str());
            gtk_widget_set_visible(GTK_WIDGET(p->notice), TRUE);
            say_not_opened(self);
            return;
        }
        begin_reading(self);
    });
}

void real_save(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(sheet);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_save));
    const char* mode = disposed(self) ? "" : corvane_interface_data_grid_data_grid_view_get_mode(self->gridview);
    if (g_strcmp0(mode, "live") != 0 && g_strcmp0(mode, "cache") != 0 && g_strcmp0(mode, "transaction") != 0) {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    // The page is saved when its pending changes are: a failure (shown already) keeps them.
    corvane_interface_objects_content_view_save_data(
        self, g_strcmp0(mode, "transaction") == 0,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* task = static_cast<GTask*>(data);
            if (corvane_interface_objects_content_view_save_data_finish(SELF(source), result))
                g_task_return_boolean(task, TRUE);
            else
                g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", _("The changes were not saved"));
            g_object_unref(task);
        },
        task);
}

void data_changed_handler(CorvaneInterfaceDataGridDataGridView*, Self* self) {
    if (disposed(self)) return;
    set_modified(self, grid_dirty(self), true);
}

void page_request_handler(CorvaneInterfaceDataGridDataGridView*, gint page, Self* self) {
    if (disposed(self)) return;
    GTask* task = g_task_new(self, nullptr, nullptr, nullptr);
    load_from_builder(self, page, task);
}

// The live mode saves as the user leaves a row: what is pending, but a row whose save failed and
// that asks for the same since (see failed).
void save_request_handler(CorvaneInterfaceDataGridDataGridView*, Self* self) {
    if (disposed(self)) return;
    GTask* task = g_task_new(self, nullptr, nullptr, nullptr);
    priv(self)->saves.push_back({false, task, true});
    next_save(self);
}

void mode_request_handler(CorvaneInterfaceDataGridDataGridView*, const gchar*, Self*) {}

void sql_changed_handler(CorvaneInterfaceObjectsContentBuilder*, Self* self) {
    corvane_interface_objects_content_view_apply_sql_changed(self, nullptr, nullptr);
}

// The lines of `text` (a reason may span several).
std::vector<std::string> content_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The builder's Preview page shows the query that Execute would run now (its first page), made from
// the columns, conditions, order and limit as they stand, not the query of the page last loaded.
void preview_pending(Self* self) {
    if (disposed(self) || !self->builder || !self->builder->stack_customize || !connection_of(self)) return;
    GtkStack* stack = self->builder->stack_customize;
    if (!gtk_widget_get_visible(GTK_WIDGET(stack)) || g_strcmp0(gtk_stack_get_visible_child_name(stack), "Preview") != 0) return;
    auto* b = self->builder;
    std::string sql = page_sql(self, corvane_interface_objects_content_builder_get_columns(b), corvane_interface_objects_content_builder_get_wheres(b),
                               corvane_interface_objects_content_builder_get_orders(b), 1, corvane_interface_objects_content_builder_get_limit(b));
    // A filter Execute would refuse runs nothing: the preview says why instead of a query.
    if (const std::string refusal = corvane::quillet::content::builder_refusal(b); !refusal.empty()) {
        std::string comment;
        for (const auto& line : content_lines(printf_string(_("The filter was not applied: %s"), refusal.c_str()))) comment += "-- " + line + "\n";
        sql = comment;
    }
    corvane_interface_editor_code_view_set_text(corvane_interface_objects_content_builder_get_editor(b), sql.c_str());
}

// Exporting: the page on screen (its rows as the builder's filter and order loaded them) goes to a
// file or, with no file name, to the clipboard, through the exporter of the format.
// "tsv" writes tabs where "csv" writes commas; "sql" names the table in its INSERTs. Any other format
// has none.
// A table with identity columns GENERATED ALWAYS takes INSERTs that give them values only with
// OVERRIDING SYSTEM VALUE: the statements say so when the page shows such a column. Stored
// generated columns take no value at all: the statements leave them out.
Ref<CorvaneBrennicContractsDataIExporter> exporter_for(Self* self, const std::string& format) {
    if (format == "txt") return {};
    auto made = corvane::adopt(corvane_interface_assistants_export_export_assistant_exporter_for(format.c_str()));
    if (made && format == "tsv")
        gee_abstract_map_set(GEE_ABSTRACT_MAP(corvane_brennic_contracts_data_iexporter_get_options(made.get())), "FORMAT", "tsv");
    if (!made || format != "sql") return made;
    GeeAbstractMap* options = GEE_ABSTRACT_MAP(corvane_brennic_contracts_data_iexporter_get_options(made.get()));
    gee_abstract_map_set(options, "TABLENAME", corvane::str_or(object_of(self)));
    auto* p = priv(self);
    corvane::quillet::grid::CellReader shown(p->model.get());
    for (const auto& name : content::identity_always(p->table.get()))
        if (shown.column_index(name) >= 0) gee_abstract_map_set(options, "OVERRIDING_SYSTEM_VALUE", "true");
    const auto generated = content::stored_generated(p->table.get());
    if (!generated.empty())
        gee_abstract_map_set(options, "GENERATED_COLUMNS", corvane::brennic::data::generated_columns_option(generated).c_str());
    return made;
}

void update_cursor(Self* self, const char* name) {
    if (auto* app = corvane_interface_kapplication_get_singleton()) corvane_interface_kapplication_update_cursor(app, GTK_WIDGET(self), name);
}

void data_export_to_file(CorvaneInterfaceObjectsContentBuilder*, const gchar* format, const gchar* filename, Self* self) {
    auto* p = priv(self);
    if (disposed(self) || !p->model || g_list_model_get_n_items(G_LIST_MODEL(p->model.get())) == 0) return;
    update_cursor(self, "wait");
    auto exporter = exporter_for(self, corvane::str_or(format));
    if (exporter) {
        Error error;
        bool ok = true;
        if (!filename || !*filename) {
            CString text(corvane_brennic_contracts_data_iexporter_export_to_text(exporter.get(), p->model.get(), nullptr, nullptr, error.out()));
            ok = bool(text);
            if (ok && *text.get()) corvane::ui::clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(self)), text.get());
        } else {
            ok = corvane_brennic_contracts_data_iexporter_export_to_file(exporter.get(), p->model.get(), filename, nullptr, nullptr, error.out());
        }
        auto* app = corvane_interface_kapplication_get_singleton();
        GtkWidget* window = app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
        if (!ok) {
            std::string text = printf_string(_("Execute SQL failed: %s"), error ? error->message : "");
            main_log(LogLevel::Error, "%s", text.c_str());
            corvane_interface_dialogs_message_box_information(window ? window : GTK_WIDGET(self), text.c_str(), "");
        } else if (CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_IS_BASE_EXTRACTOR(exporter.get())) {
            // What the format could not keep of the rows is said, as the export assistant's summary says it.
            CString not_kept(corvane_brennic_supports_data_extractors_base_extractor_get_not_kept(exporter.get()));
            if (not_kept && *not_kept.get()) {
                main_log(LogLevel::Warning, "%s", not_kept.get());
                corvane_interface_dialogs_message_box_information(window ? window : GTK_WIDGET(self),
                                                                  _("The rows were written, but the format could not keep all of them"),
                                                                  not_kept.get());
            }
        }
    }
    update_cursor(self, "default");
}

// Importing opens the data-import assistant on the worksheet's database and schema, with the page's
// table as its target (a view takes no rows) and the builder's format and file as its source.
void data_import_from_file(CorvaneInterfaceObjectsContentBuilder*, const gchar* format, const gchar* filename, Self* self) {
    Connection* connection = connection_of(self);
    if (!connection || disposed(self)) return;
    const bool table = !priv(self)->shows_view;
    auto* assistant = corvane_interface_assistants_import_import_assistant_new(connection, corvane::str_or(database_of(self)),
                                                                               corvane::str_or(schema_of(self)),
                                                                               table ? corvane::str_or(object_of(self)) : "");
    if (!assistant) return;
    auto* source = CORVANE_INTERFACE_ASSISTANTS_IMPORT_FORMAT_PAGE(corvane_interface_assistants_import_import_assistant_get_format_page(assistant));
    if (format && *format) corvane_interface_assistants_import_format_page_set_format(source, format);
    if (filename && *filename) corvane_interface_assistants_import_format_page_set_path(source, filename);
    auto* window = GTK_WINDOW(g_object_ref_sink(assistant));
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    if (GTK_IS_WINDOW(root)) gtk_window_set_transient_for(window, GTK_WINDOW(root));
    gtk_window_present(window);
    g_object_unref(window);
}

}  // namespace

static void idata_sheet_init(CorvaneInterfaceContractsIdeIDataSheetInterface* iface) {
    iface->get_datagrid = [](CorvaneInterfaceContractsIdeIDataSheet* s) { return GTK_WIDGET(SELF(s)->gridview); };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_DB_OBJECT: g_value_set_enum(value, priv(self)->db_object); break;
    case PROP_DATAGRID: g_value_set_object(value, self->gridview); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_DB_OBJECT:
        corvane_interface_objects_content_view_set_db_object(SELF(obj), CorvaneProvidersContractsDBObject(g_value_get_enum(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    // Saves still waiting end unsaved.
    while (!p->saves.empty()) {
        GTask* task = p->saves.front().task;
        p->saves.pop_front();
        g_task_return_boolean(task, FALSE);
        g_object_unref(task);
    }
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_content_view_parent_class)->dispose(obj);
}

// Leaving the workspace: what the page still reads ends without a word.
static void real_closing(CorvaneInterfaceObjectsWorksheet* sheet) {
    priv(SELF(sheet))->closed = true;
    PARENT_CLASS->closing(sheet);
}

static void real_root(GtkWidget* widget) {
    GTK_WIDGET_CLASS(corvane_interface_objects_content_view_parent_class)->root(widget);
    priv(SELF(widget))->placed = true;
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_content_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_content_view_class_init(CorvaneInterfaceObjectsContentViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->save = real_save;
    sc->closing = real_closing;
    // Its rows come from its own database, wherever the workspace's connection goes.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);

    props[PROP_DB_OBJECT] = g_param_spec_enum("db-object", nullptr, nullptr, CORVANE_PROVIDERS_CONTRACTS_TYPE_DB_OBJECT, 0,
                                              GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_property(oc, PROP_DB_OBJECT, props[PROP_DB_OBJECT]);
    g_object_class_override_property(oc, PROP_DATAGRID, "datagrid");

    g_type_ensure(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_BUILDER);
    g_type_ensure(CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_VIEW);
    auto* wc = GTK_WIDGET_CLASS(klass);
    wc->root = real_root;
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Content/content.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsContentView, gridview);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsContentView, paned);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsContentView, builder);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsContentView, notice);
}

static void corvane_interface_objects_content_view_init(Self* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    // Labels on the toolbars when the user's minor toolbars show them.
    corvane_interface_widgets_toolbar_apply_user_setting(self->builder->toolbar, FALSE);
    GtkWidget* grid_toolbar = corvane_interface_data_grid_data_grid_view_get_toolbar(self->gridview);
    if (CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(grid_toolbar))
        corvane_interface_widgets_toolbar_apply_user_setting(CORVANE_INTERFACE_WIDGETS_TOOLBAR(grid_toolbar), FALSE);
    gtk_paned_set_position(self->paned, corvane_interface_objects_content_builder_get_toolbar_height(self->builder));
    corvane_interface_objects_content_builder_set_limit(self->builder, records_limit());

    g_signal_connect(self->builder, "sql-changed", G_CALLBACK(sql_changed_handler), self);
    g_signal_connect_swapped(self->builder->stack_customize, "notify::visible", G_CALLBACK(preview_pending), self);
    g_signal_connect_swapped(self->builder->stack_customize, "notify::visible-child-name", G_CALLBACK(preview_pending), self);
    g_signal_connect(self->builder, "data-export", G_CALLBACK(data_export_to_file), self);
    g_signal_connect(self->builder, "data-import", G_CALLBACK(data_import_from_file), self);
    g_signal_connect(self->gridview, "data-changed", G_CALLBACK(data_changed_handler), self);
    g_signal_connect(self->gridview, "page-request", G_CALLBACK(page_request_handler), self);
    g_signal_connect(self->gridview, "save-request", G_CALLBACK(save_request_handler), self);
    g_signal_connect(self->gridview, "mode-request", G_CALLBACK(mode_request_handler), self);
}

CorvaneInterfaceObjectsContentView* corvane_interface_objects_content_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW));
}

#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(self), v)

void corvane_interface_objects_content_view_build_content_view(Self* self, const gchar* columns, const gchar* wheres, const gchar* orders,
                                                                gint page, gint limit, GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    g_return_if_fail(columns != NULL);
    g_return_if_fail(wheres != NULL);
    g_return_if_fail(orders != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_objects_content_view_build_content_view));
    if (!connection_of(self) || disposed(self)) {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    start_load(self, columns, wheres, orders, page, limit, task);
}

void corvane_interface_objects_content_view_build_content_view_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void corvane_interface_objects_content_view_apply_sql_changed(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_objects_content_view_apply_sql_changed));
    if (!connection_of(self) || disposed(self)) {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    load_from_builder(self, 1, task);
}

void corvane_interface_objects_content_view_apply_sql_changed_finish(Self* self, GAsyncResult* result) {
    CHECK(self);
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void corvane_interface_objects_content_view_save_data(Self* self, gboolean transaction, GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_objects_content_view_save_data));
    auto* p = priv(self);
    // One save at a time: a later one starts when the running one ended, and writes what is still pending.
    p->saves.push_back({bool(transaction), task});
    next_save(self);
}

gboolean corvane_interface_objects_content_view_save_data_finish(Self* self, GAsyncResult* result) {
    CHECK_VAL(self, FALSE);
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}

gchar* corvane_interface_objects_content_view_build_sql_statement(Self* self, Row* row) {
    CHECK_VAL(self, nullptr);
    g_return_val_if_fail(row != NULL, nullptr);
    auto* p = priv(self);
    Connection* connection = connection_of(self);
    if (!connection || !p->model) return g_strdup("");
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    auto made = content::row_statement(statement.get(), schema_of(self), object_of(self), content::save_columns(p->model.get(), p->table.get()),
                                       content::table_keys(p->table.get()), p->model.get(), row);
    return g_strdup(made.sql.c_str());
}

CorvaneProvidersContractsDBObject corvane_interface_objects_content_view_get_db_object(Self* self) {
    CHECK_VAL(self, CorvaneProvidersContractsDBObject(0));
    return priv(self)->db_object;
}

void corvane_interface_objects_content_view_set_db_object(Self* self, CorvaneProvidersContractsDBObject value) {
    CHECK(self);
    if (priv(self)->db_object == value) return;
    priv(self)->db_object = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DB_OBJECT]);
}

gint64 corvane_interface_objects_content_view_get_total_rows(Self* self) {
    CHECK_VAL(self, 0);
    return priv(self)->total_rows;
}

gint64 corvane_interface_objects_content_view_get_page_count(Self* self) {
    CHECK_VAL(self, 0);
    return priv(self)->page_count;
}
