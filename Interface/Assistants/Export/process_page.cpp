#include "Interface/Assistants/Export/process_page.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Log/ilog_handler.hpp"
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Supports/Log/delegate_handler.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Widgets/plain_text_view.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportProcessPage;

struct _CorvaneInterfaceAssistantsExportProcessPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;  // owns the page
    GtkProgressBar* progress;
    CorvaneInterfaceWidgetsPlainTextView* log_view;
    CorvaneBrennicContractsLogILogHandler* handler;
    GCancellable* cancellable;  // cancelled when the page goes, so a run stops and keeps every file whole
    guint start_source;
    guint delay;
    gboolean disposed;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportProcessPage, corvane_interface_assistants_export_process_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant));
}

void set_cursor(Self* self, const char* name) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    if (root) gtk_widget_set_cursor_from_name(GTK_WIDGET(root), name);
}

struct Item {
    std::string name, path;
};

struct Run {
    Ref<Self> page;
    Ref<CorvaneBrennicContractsDataIExporter> exporter;
    Ref<CorvaneBrennicContractsDatabaseIConnection> connection;
    std::vector<Item> items;
    std::vector<std::string> columns;  // COLUMNS entries, still escaped
    std::string database, schema, report;
    size_t index = 0;
};

// Whether the object has a COLUMNS entry that chooses no column at all (nothing is written for it).
bool no_column_chosen(const Run& run, const std::string& name) {
    for (const auto& entry : run.columns) {
        auto parts = pl::split(entry, '#');
        if (parts.empty() || pl::unescape(parts[0]) != name) continue;
        return parts.size() < 2 || parts[1].empty();
    }
    return false;
}

// The SELECT list of an object: its COLUMNS entry's columns under their titles, each quoted; empty
// (every column) without an entry.
std::string column_list(Run& run, CorvaneBrennicContractsDatabaseIStatement* statement, const std::string& name) {
    for (const auto& entry : run.columns) {
        auto parts = pl::split(entry, '#');
        if (parts.empty() || pl::unescape(parts[0]) != name) continue;
        std::string list;
        for (const auto& item : pl::split(parts.size() > 1 ? parts[1] : "", ',')) {
            auto pair = pl::split(item, '=');
            if (pair.empty()) continue;
            std::string column = pl::unescape(pair[0]);
            std::string title = pair.size() > 1 ? pl::unescape(pair[1]) : column;
            if (column.empty()) continue;
            CString quoted(corvane_brennic_contracts_database_istatement_quote_identifier(statement, column.c_str(), nullptr));
            list += quoted.get();
            if (!title.empty() && title != column) {
                CString alias(corvane_brennic_contracts_database_istatement_quote_identifier(statement, title.c_str(), nullptr));
                list += std::string(" AS ") + alias.get();
            }
            list += ", ";
        }
        if (list.size() >= 2) list.resize(list.size() - 2);
        return list;
    }
    return "";
}

std::string select_of(Run& run, const std::string& name) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(run.connection.get()));
    if (!statement) return "";
    CString sql(corvane_brennic_contracts_database_istatement_show_content(statement.get(), run.database.c_str(), run.schema.c_str(),
                                                                           name.c_str(), "*", "", "", 0, -1));
    std::string text = sql ? sql.get() : "";
    std::string list = column_list(run, statement.get(), name);
    const std::string star = "SELECT *";
    if (!list.empty() && text.compare(0, star.size(), star) == 0) text = "SELECT " + list + text.substr(star.size());
    return text;
}

void next_object(std::unique_ptr<Run> run);

void finish(std::unique_ptr<Run> run) {
    Self* self = run->page.get();
    if (self->disposed) return;  // the assistant and its options are gone
    pl::set_option(options_of(self), "SUMMARY", run->report);
    gtk_progress_bar_set_fraction(self->progress, 1.0);
    set_cursor(self, "default");
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

void object_written(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Run> run(static_cast<Run*>(data));
    Error error;
    gint64 rows = corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result,
                                                                                error.out());
    const Item& item = run->items[run->index];
    if (rows >= 0) {
        run->report += "exportint " + item.name + " to file " + item.path + " successfully.\n";
        corvane_brennic_foundation_logging_service_info(nullptr, "exportint %s to file %s successfully.", item.name.c_str(), item.path.c_str());
    } else {
        const char* message = error ? error->message : "";
        run->report += "exportint " + item.name + " to file " + item.path + " failed:\n\t===>" + message + "\n";
        corvane_brennic_foundation_logging_service_error(nullptr, "exportint %s to file %s failed: %s", item.name.c_str(), item.path.c_str(),
                                                         message);
    }
    run->index++;
    Self* self = run->page.get();
    if (self->disposed) return;  // the window closed: nothing more is started
    gtk_progress_bar_set_fraction(self->progress, double(run->index) / double(run->items.size()));
    next_object(std::move(run));
}

void next_object(std::unique_ptr<Run> run) {
    if (run->index >= run->items.size()) {
        finish(std::move(run));
        return;
    }
    const Item& item = run->items[run->index];
    if (no_column_chosen(*run, item.name)) {
        run->report += "exportint " + item.name + " to file " + item.path + " failed:\n\t===>" + _("No column was chosen.") + "\n";
        run->index++;
        Self* self = run->page.get();
        if (!self->disposed) gtk_progress_bar_set_fraction(self->progress, double(run->index) / double(run->items.size()));
        next_object(std::move(run));
        return;
    }
    std::string sql = select_of(*run, item.name);
    GeeHashMap* options = corvane_brennic_contracts_data_iexporter_get_options(run->exporter.get());
    pl::set_option(options, "TABLENAME", item.name);
    Self* self = run->page.get();
    auto* exporter = run->exporter.get();
    auto* connection = run->connection.get();
    corvane_brennic_contracts_data_iexporter_export_query_async(exporter, connection, sql.c_str(), item.path.c_str(), self->cancellable, nullptr,
                                                                object_written, run.release());
}

void attach_log(Self* self) {
    if (self->handler) return;
    self->handler = CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_HANDLER(
        corvane_brennic_supports_log_delegate_handler_new(corvane_interface_assistants_export_process_page_push_log_to_gui, nullptr, self));
    corvane_brennic_contracts_log_ilog_handler_set_threshold(self->handler, 2);
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    if (manager)
        corvane_brennic_contracts_log_ilogger_append_handler(corvane_brennic_contracts_log_ilog_manager_get_main(manager), self->handler);
    corvane_brennic_foundation_logging_service_info(nullptr, "register GUI log handler.");
}

void start_run(Self* self) {
    set_cursor(self, "wait");
    attach_log(self);
    gtk_progress_bar_set_fraction(self->progress, 0);
    auto run = std::make_unique<Run>();
    run->page = retain(self);
    GeeHashMap* options = options_of(self);
    run->database = pl::option(options, "DATABASE");
    run->schema = pl::option(options, "SCHEMA");
    for (const auto& entry : pl::split(pl::option(options, "TABLESMAP"), ';')) {
        auto parts = pl::split(entry, '=');
        run->items.push_back({pl::unescape(parts.empty() ? "" : parts[0]), pl::unescape(parts.size() > 1 ? parts[1] : "")});
    }
    run->columns = pl::split(pl::option(options, "COLUMNS"), ';');
    run->exporter = retain(corvane_interface_assistants_export_export_assistant_get_extractor(self->assistant));
    run->connection = retain(corvane_interface_assistants_export_export_assistant_get_connection(self->assistant));
    if (!run->exporter) {
        // Without an exporter nothing can be written: every object says so.
        for (const auto& item : run->items)
            run->report += "exportint " + item.name + " to file " + item.path + " failed:\n\t===>" + _("No data format was chosen.") + "\n";
        run->items.clear();
    }
    next_object(std::move(run));
}

gboolean start_timeout(gpointer data) {
    auto* self = static_cast<Self*>(data);
    self->start_source = 0;
    start_run(self);
    return G_SOURCE_REMOVE;
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(page);
    auto* exporter = corvane_interface_assistants_export_export_assistant_get_extractor(self->assistant);
    if (exporter) {
        GeeHashMap* target = corvane_brennic_contracts_data_iexporter_get_options(exporter);
        GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(options_of(self)));
        while (gee_map_iterator_next(it)) {
            auto* key = static_cast<gchar*>(gee_map_iterator_get_key(it));
            auto* value = static_cast<gchar*>(gee_map_iterator_get_value(it));
            gee_abstract_map_set(GEE_ABSTRACT_MAP(target), key, value);
            g_free(key);
            g_free(value);
        }
        g_object_unref(it);
    }
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
    // The pending start belongs to the page: dispose removes it, so it never runs on a page that is gone.
    self->start_source = g_timeout_add(self->delay, start_timeout, self);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(object);
    self->disposed = TRUE;
    if (self->start_source) g_source_remove(self->start_source);
    self->start_source = 0;
    if (self->cancellable) g_cancellable_cancel(self->cancellable);
    if (self->handler) {
        auto* manager = corvane_brennic_foundation_logging_service_get_manager();
        if (manager)
            corvane_brennic_contracts_log_ilogger_delete_handler(corvane_brennic_contracts_log_ilog_manager_get_main(manager), self->handler);
        g_clear_object(&self->handler);
    }
    G_OBJECT_CLASS(corvane_interface_assistants_export_process_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    g_clear_object(&CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(object)->cancellable);
    G_OBJECT_CLASS(corvane_interface_assistants_export_process_page_parent_class)->finalize(object);
}

GtkWidget* start_label(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    return label;
}

}  // namespace

static void corvane_interface_assistants_export_process_page_class_init(CorvaneInterfaceAssistantsExportProcessPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_assistants_export_process_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Process progress"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    self->delay = 3000;
    self->cancellable = g_cancellable_new();
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_box_append(GTK_BOX(top), start_label(_("Data process progress")));
    self->progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_progress_bar_set_fraction(self->progress, 0);
    gtk_box_append(GTK_BOX(top), GTK_WIDGET(self->progress));
    gtk_box_append(GTK_BOX(self), top);
    GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_widget_set_vexpand(bottom, TRUE);
    GtkWidget* label = start_label(_("Data process log"));
    gtk_widget_set_vexpand(label, FALSE);
    gtk_box_append(GTK_BOX(bottom), label);
    self->log_view = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(corvane_interface_widgets_plain_text_view_new());
    gtk_widget_set_vexpand(GTK_WIDGET(self->log_view), TRUE);
    gtk_box_append(GTK_BOX(bottom), GTK_WIDGET(self->log_view));
    gtk_box_append(GTK_BOX(self), bottom);
}

Self* corvane_interface_assistants_export_process_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_PROCESS_PAGE, nullptr));
    self->assistant = assistant;
    return self;
}

void corvane_interface_assistants_export_process_page_append_log(GtkTextView* view, gint level, const gchar* text) {
    g_return_if_fail(GTK_IS_TEXT_VIEW(view));
    CString color(corvane_brennic_contracts_log_log_level_to_color(level));
    CString time(corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%H:%M:%S", "%03lli"));
    // The line is the log's text, shown as text: a name or message holding "<" or "&" stays as it is.
    CString markup(g_markup_printf_escaped("<span foreground=\"%s\">%s   %s\n</span>", color ? color.get() : "black", time ? time.get() : "",
                                           text ? text : ""));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert_markup(buffer, &end, markup.get(), -1);
    gtk_text_buffer_get_end_iter(buffer, &end);
    GtkTextMark* mark = gtk_text_buffer_get_insert(buffer);
    gtk_text_buffer_place_cursor(buffer, &end);
    gtk_text_view_scroll_to_mark(view, mark, 0, TRUE, 0, 0);
}

void corvane_interface_assistants_export_process_page_push_log_to_gui(GObject* object, gint level, const gchar* text, gpointer) {
    if (!CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(object)) return;
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(object);
    if (self->disposed) return;
    corvane_interface_assistants_export_process_page_append_log(corvane_interface_widgets_plain_text_view_get_view(self->log_view), level, text);
}

gdouble corvane_interface_assistants_export_process_page_get_fraction(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(self), 0);
    return gtk_progress_bar_get_fraction(self->progress);
}

gchar* corvane_interface_assistants_export_process_page_get_log(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(self), nullptr);
    return corvane_interface_widgets_plain_text_view_get_text(self->log_view);
}

void corvane_interface_assistants_export_process_page_set_delay(Self* self, guint delay) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(self));
    self->delay = delay;
}
