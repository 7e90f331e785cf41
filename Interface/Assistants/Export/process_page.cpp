/*
 * Runs the export itself: it turns the options left by the earlier pages into a list of objects
 * and writes them one at a time. A single heap-allocated Run carries the state and passes from
 * next_object through the asynchronous export to object_written and back, until finish hands the
 * report to the shared progress code. Since the window may close while an export is under way, the
 * run holds a reference to the page, and window_gone must be asked after each wait before the
 * assistant or the widgets are touched. A failed object is counted and reported, and the run goes
 * on with the next one.
 */
#include "Interface/Assistants/Export/process_page.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Assistants/process_progress.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportProcessPage;

struct _CorvaneInterfaceAssistantsExportProcessPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    // Owns the page; cleared when the window goes (a running export holds the page, which then
    // outlives the window undisposed: the cleared assistant is what tells).
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;
    pl::ProcessProgress process;
    // The run's job: cancelled when the window goes (or the page), so the export stops and every
    // file keeps what it held.
    GCancellable* cancellable;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportProcessPage, corvane_interface_assistants_export_process_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// Needs a live assistant, so callers that run after a wait check window_gone first.
GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant));
}

// Whether the page is still in its window: a run that outlived the window touches nothing more of
// it, and lets the main log go.
bool window_gone(Self* self) {
    // Two signs are checked because either can come alone: the page may be disposed itself, or the
    // assistant may go while the run still holds the page.
    if (!self->process.disposed && self->assistant) return false;
    pl::stop_run(self->process);
    return true;
}

struct Item {
    std::string name, path;
};

// State of one pass over the objects. It has one owner at a time: a unique_ptr while code here
// runs, and the export's user data while a file is being written.
struct Run {
    // Keeps the page in memory until the run ends, even if the window is closed before that.
    Ref<Self> page;
    Ref<CorvaneBrennicContractsDataIExporter> exporter;
    Ref<CorvaneBrennicContractsDatabaseIConnection> connection;
    std::vector<Item> items;
    // Split only at the outer separator; names and titles are unescaped where they are used, after
    // the inner splits, so that an escaped separator inside a name is not taken for a real one.
    std::vector<std::string> columns;  // COLUMNS entries, still escaped
    std::string database, schema, report;
    // The object being worked on; it is advanced once per object, whether that was written, failed
    // or skipped.
    size_t index = 0;
    size_t failures = 0;  // the objects that could not be written
};

// The report's line of an object written, and of one that could not be (with why), also in the log.
void report_written(Run& run, const Item& item) {
    run.report += "Exported " + item.name + " to file " + item.path + " successfully.\n";
    corvane_brennic_foundation_logging_service_info(nullptr, "Exported %s to file %s successfully.", item.name.c_str(), item.path.c_str());
}

// Pass false for `logged` when the run itself turns an object down before starting its export; the
// failure then appears in the report and the count, but not in the log.
void report_failed(Run& run, const Item& item, const char* message, bool logged = true) {
    run.failures++;
    run.report += "Exporting " + item.name + " to file " + item.path + " failed:\n\t===>" + message + "\n";
    if (logged)
        corvane_brennic_foundation_logging_service_error(nullptr, "Exporting %s to file %s failed: %s", item.name.c_str(), item.path.c_str(),
                                                         message);
}

// Whether the object has a COLUMNS entry that chooses no column at all (nothing is written for it).
bool no_column_chosen(const Run& run, const std::string& name) {
    // The first entry with the object's name decides. "users#" chooses nothing and gives true,
    // "users#id=id" gives false, and an object without an entry gives false because all its
    // columns are exported.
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
    // With double quotes as the quoting style, the entry "users#id=ID,name=name" becomes "id" AS
    // "ID", "name": a title equal to its column, or an empty one, adds no alias. Quoting comes
    // after unescaping, so the statement sees the real names.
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
        // Drops the ", " left behind the last column; the size test protects a list that stayed
        // empty.
        if (list.size() >= 2) list.resize(list.size() - 2);
        return list;
    }
    return "";
}

// Lets the connection's own statement build the query for the whole object, then swaps the star
// for the chosen columns, so the rest of the text stays as the statement wrote it.
std::string select_of(Run& run, const std::string& name) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(run.connection.get()));
    if (!statement) return "";
    CString sql(corvane_brennic_contracts_database_istatement_show_content(statement.get(), run.database.c_str(), run.schema.c_str(),
                                                                           name.c_str(), "*", "", "", 0, -1));
    std::string text = sql ? sql.get() : "";
    std::string list = column_list(run, statement.get(), name);
    const std::string star = "SELECT *";
    // The swap happens only if the text starts with exactly "SELECT *"; otherwise, or with an
    // empty list, the query is used unchanged. With the list "id", SELECT * FROM t becomes SELECT
    // "id" FROM t.
    if (!list.empty() && text.compare(0, star.size(), star) == 0) text = "SELECT " + list + text.substr(star.size());
    return text;
}

// Declared ahead because object_written and next_object call each other.
void next_object(std::unique_ptr<Run> run);

void finish(std::unique_ptr<Run> run) {
    Self* self = run->page.get();
    if (window_gone(self)) return;  // the assistant and its options are gone
    // Closes the job that start_run opened, named by the same cancellable.
    corvane_interface_assistants_assistant_end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant), self->cancellable);
    // A bar stands full only for a run that wrote every object; one that could not write some says so.
    CString ended(run->failures ? g_strdup_printf(g_dngettext("corvane", "%zu of %zu objects could not be written",
                                                              "%zu of %zu objects could not be written", gulong(run->items.size())),
                                                  run->failures, std::max<size_t>(run->items.size(), run->failures))
                                : nullptr);
    // With two failures among five objects the text reads "2 of 5 objects could not be written".
    // The larger of the two counts is taken as the total because start_run empties the list when
    // there is no exporter: three objects then give "3 of 3", not "3 of 0".
    pl::finish_run(self->process, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), options_of(self), run->report, run->failures > 0, ended.get());
}

void object_written(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the Run released by next_object, so it is freed here unless it is passed on
    // below.
    std::unique_ptr<Run> run(static_cast<Run*>(data));
    Error error;
    gint64 rows = corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result,
                                                                                error.out());
    const Item& item = run->items[run->index];
    // Zero rows is a success, for instance an empty table; only a negative count means failure.
    if (rows >= 0) {
        report_written(*run, item);
        // What the format could not keep of the rows is said under the line that names the file.
        CString not_kept(CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_IS_BASE_EXTRACTOR(source)
                             ? corvane_brennic_supports_data_extractors_base_extractor_get_not_kept(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source))
                             : nullptr);
        if (not_kept && *not_kept.get()) {
            run->report += std::string("\t") + not_kept.get() + "\n";
            corvane_brennic_foundation_logging_service_warning(nullptr, "%s: %s", item.path.c_str(), not_kept.get());
        }
    } else {
        report_failed(*run, item, error ? error->message : "");
    }
    run->index++;
    Self* self = run->page.get();
    if (window_gone(self)) return;  // the window closed: nothing more is started
    // Counts finished objects, not rows: after the second of four the bar stands at 0.5. The list
    // cannot be empty here, since an object from it was just handled.
    gtk_progress_bar_set_fraction(self->process.progress, double(run->index) / double(run->items.size()));
    next_object(std::move(run));
}

void next_object(std::unique_ptr<Run> run) {
    // Checked before anything else, so an empty list goes straight to finish and never reaches the
    // divisions below.
    if (run->index >= run->items.size()) {
        finish(std::move(run));
        return;
    }
    const Item& item = run->items[run->index];
    // An object without chosen columns has to be stopped here: column_list would return an empty
    // list for it, which select_of treats as every column.
    if (no_column_chosen(*run, item.name)) {
        report_failed(*run, item, _("No column was chosen."), false);
        run->index++;
        Self* self = run->page.get();
        if (window_gone(self)) return;
        gtk_progress_bar_set_fraction(self->process.progress, double(run->index) / double(run->items.size()));
        next_object(std::move(run));
        return;
    }
    std::string sql = select_of(*run, item.name);
    GeeHashMap* options = corvane_brennic_contracts_data_iexporter_get_options(run->exporter.get());
    // The one exporter serves all objects, so the name must be set anew before each export.
    pl::set_option(options, "TABLENAME", item.name);
    Self* self = run->page.get();
    // Taken out of the run beforehand because the order in which arguments are evaluated is not
    // fixed: run.release() may come first and leave `run` empty. `item` stays valid, as releasing
    // does not destroy the Run.
    auto* exporter = run->exporter.get();
    auto* connection = run->connection.get();
    corvane_brennic_contracts_data_iexporter_export_query_async(exporter, connection, sql.c_str(), item.path.c_str(), self->cancellable, nullptr,
                                                                object_written, run.release());
}

void start_run(Self* self) {
    // The start is delayed, so the window may have closed in the meantime.
    if (window_gone(self)) return;
    corvane_interface_assistants_assistant_begin_job(
        CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant), self->cancellable, _("The export is still running. Stop it and close the window?"),
        _("The file it is writing keeps what it held before; the files it has finished stay written."),
        _("The export has finished. Close the window?"));
    pl::begin_run(self->process, GTK_WIDGET(self));
    // Attached only if no handler is there yet, so that log lines are not shown twice.
    if (!self->process.handler) pl::attach_log(self->process, G_OBJECT(self), corvane_interface_assistants_export_process_page_push_log_to_gui);
    auto run = std::make_unique<Run>();
    run->page = retain(self);
    GeeHashMap* options = options_of(self);
    run->database = pl::option(options, "DATABASE");
    run->schema = pl::option(options, "SCHEMA");
    // "users=/tmp/users.csv;orders=/tmp/orders.csv" gives two items in that order, which is also
    // the order of writing. An entry without "=" gets an empty path.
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
            report_failed(*run, item, _("No data format was chosen."), false);
        // Emptied so that next_object goes straight to finish; the failures are already counted
        // and in the report.
        run->items.clear();
    }
    next_object(std::move(run));
}

// Only schedules the run; start_run does the work once the delay is over.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(page);
    pl::schedule_run(self->process, page, options_of(self), corvane_interface_assistants_export_export_assistant_get_extractor(self->assistant),
                     [self] { start_run(self); });
}

// May run more than once, so each step tolerates being repeated. The weak pointer has to be
// removed while the assistant is still known, otherwise GObject would later write NULL into a page
// that has been freed.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(object);
    pl::stop_run(self->process);
    if (self->cancellable) g_cancellable_cancel(self->cancellable);
    if (self->assistant) g_object_remove_weak_pointer(G_OBJECT(self->assistant), reinterpret_cast<gpointer*>(&self->assistant));
    self->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_export_process_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    // Released here and not in dispose, so that a run still holding the page finds a valid
    // cancellable, by then cancelled.
    g_clear_object(&CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(object)->cancellable);
    G_OBJECT_CLASS(corvane_interface_assistants_export_process_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_export_process_page_class_init(CorvaneInterfaceAssistantsExportProcessPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_assistants_export_process_page_init(Self* self) {
    pl::build_process_page(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), self->process);
    self->cancellable = g_cancellable_new();
}

Self* corvane_interface_assistants_export_process_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_PROCESS_PAGE, nullptr));
    self->assistant = assistant;
    // GObject sets the field to NULL when the assistant goes, which is what window_gone looks for.
    // The registration is tied to the field's address and is undone in dispose.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&self->assistant));
    return self;
}

void corvane_interface_assistants_export_process_page_append_log(GtkTextView* view, gint level, const gchar* text) {
    g_return_if_fail(GTK_IS_TEXT_VIEW(view));
    pl::append_log(view, level, text);
}

void corvane_interface_assistants_export_process_page_push_log_to_gui(GObject* object, gint level, const gchar* text, gpointer) {
    // Returns quietly for an object of another type, unlike the public functions below, which log
    // a critical warning.
    if (!CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(object)) return;
    pl::push_log(CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(object)->process, level, text);
}

// Reads the bar itself, so the value is the one on screen; 0 if `self` is not a process page.
gdouble corvane_interface_assistants_export_process_page_get_fraction(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(self), 0);
    return gtk_progress_bar_get_fraction(self->process.progress);
}

gchar* corvane_interface_assistants_export_process_page_get_log(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(self), nullptr);
    return pl::log_text(self->process);
}

void corvane_interface_assistants_export_process_page_set_delay(Self* self, guint delay) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(self));
    // Only stores the value; a run that is already scheduled is not rescheduled here.
    self->process.delay = delay;
}
