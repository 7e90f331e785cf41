/*
 * Runs a file import and then shows its outcome, on two pages of the import assistant.
 * Initializing the process page schedules a run; the run checks the setup, then hands the importer
 * a cancellable, a shared progress record and a reference on the page, while a 100 ms timer copies
 * the record onto the bar. The importer's callback stops the timer, turns the row count or the
 * error into a summary and passes it to finish_run. The summary page reads the "SUMMARY" option
 * when it is initialized, so the run has to end before that.
 */
#include "Interface/Assistants/Import/process_page.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Assistants/process_progress.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;

// ---------------------------------------------------------------- ProcessPage

using Self = CorvaneInterfaceAssistantsImportProcessPage;

// GObject hands out this block as raw zeroed memory, so the C++ members and their initializers
// come to life through priv_construct in the init function, and the destructor runs through
// priv_destroy in finalize. The two calls must stay paired.
struct CorvaneInterfaceAssistantsImportProcessPagePrivate {
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page; cleared when the window goes
    // The widgets and run state that the shared page helpers work on; its "disposed" flag is
    // tested here before a run starts and before its result is shown.
    pl::ProcessProgress process;
    // The import's job: cancelled when the window goes (or the page); the import is then rolled back.
    Ref<GCancellable> cancellable = adopt(g_cancellable_new());
    // What the import tells on the way: the rows it skipped under "Continue on error".
    CorvaneBrennicContractsThreadProgress* progress = corvane_brennic_contracts_thread_progress_new();
    guint watch = 0;  // the timer that shows the record on the bar while the import runs
    ~CorvaneInterfaceAssistantsImportProcessPagePrivate() { corvane_brennic_contracts_thread_progress_unref(progress); }
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsImportProcessPage, corvane_interface_assistants_import_process_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsImportProcessPage, corvane_interface_assistants_import_process_page)

namespace {

// Needs the assistant pointer to be set, so callers reached from a callback test it first.
GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant));
}

// The common end of a run for success, failure and refusal alike. The bar text is passed only for
// a failure; a null leaves the choice to finish_run.
void finish(Self* self, const std::string& summary, bool failed) {
    // The import is one transaction: a failed one imported nothing, which its bar says.
    pl::finish_run(priv(self)->process, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), options_of(self), summary, failed,
                   failed ? _("Nothing was imported") : nullptr);
}

// The summary of a failed run: the import is one transaction, so nothing of it was kept.
std::string failed(const std::string& message) {
    CString reason(corvane_brennic_helpers_string_helper_sentence(message.c_str()));
    return std::string("Import data failed: ") + reason.get() + " Nothing was imported: the table is as it was before the import.";
}

// `count` things of which `texts` names the first few: a head line, those texts one a line, and how
// many more the log holds.
std::string listed(guint64 count, const char* one, const char* many, const std::vector<std::string>& texts) {
    // A zero count gives an empty string, which the caller takes as "no such list" and leaves out.
    if (count == 0) return "";
    // The count picks the head line, not the number of texts: 1 takes `one`, 2 and above take
    // `many`. Both formats must hold exactly one %llu.
    CString head(g_strdup_printf(count == 1 ? one : many, static_cast<unsigned long long>(count)));
    std::string out = head.get();
    for (const auto& text : texts) out += "\n" + text;
    // The texts may be fewer than the count. With count 12 and 10 texts the last line reads "… and
    // 2 more, as the log says."; with 3 and 3 there is none.
    if (count > texts.size()) {
        CString more(g_strdup_printf("\n… and %llu more, as the log says.", static_cast<unsigned long long>(count - texts.size())));
        out += more.get();
    }
    return out;
}

// The summary of a run that went through: the rows imported; under "Continue on error" the rows it
// skipped with their reasons; and under "Insert inconvertible values as null" the values it set to
// NULL, each named (the first few; the log holds them all).
std::string succeeded(gint64 rows, CorvaneBrennicContractsThreadProgress* progress) {
    CString text(g_strdup_printf("Import %lld data rows successfully.", static_cast<long long>(rows)));
    std::string summary = text.get();
    // Limits how many reasons of each kind the summary quotes, so a file with thousands of bad
    // rows still gives a readable page.
    constexpr size_t kShown = 10;
    std::vector<std::string> skipped_rows, changed_values;
    // The record is shared with the running import, so counts and messages are taken under one
    // lock and belong together.
    corvane_brennic_contracts_thread_progress_lock(progress);
    const guint64 skipped = progress->error_count, changed = progress->changed_count;
    // The loop goes on until the queue is empty, also past the tenth message: the rest are taken
    // out and freed without being kept. The record's messages are therefore used up here, and a
    // second call would find counts but no texts.
    while (CString message{corvane_brennic_contracts_thread_progress_poll(progress)})
        if (skipped_rows.size() < kShown) skipped_rows.emplace_back(message.get());
    while (CString message{corvane_brennic_contracts_thread_progress_poll_change(progress)})
        if (changed_values.size() < kShown) changed_values.emplace_back(message.get());
    corvane_brennic_contracts_thread_progress_unlock(progress);
    // The first list follows the count of rows; a second one starts a line of its own.
    bool first = true;
    // The skipped rows come before the changed values, and each part is empty when its count is 0.
    for (const std::string& part : {listed(skipped, "%llu row was skipped:", "%llu rows were skipped:", skipped_rows),
                                    listed(changed, "%llu value was set to NULL, as its column cannot take it:",
                                           "%llu values were set to NULL, as their columns cannot take them:", changed_values)}) {
        if (part.empty()) continue;
        // The first part that is not empty follows the row count after a space, a later one after
        // a line break. With no skipped rows and 2 changed values, the changed list is the first
        // part and gets the space.
        summary += (std::exchange(first, false) ? " " : "\n") + part;
    }
    return summary;
}

// The bar while the import runs: the share of the file read, then of the rows gone through one by
// one, and the rows so far.
void show_progress(Self* self) {
    // Called by the timer and once more by imported(), so the bar also shows the last numbers of a
    // run that ended between two ticks.
    auto* p = priv(self);
    CorvaneBrennicContractsThreadProgress* r = p->progress;
    // The numbers are copied under the lock and the widgets are set after it, so the import is not
    // held up while GTK works.
    corvane_brennic_contracts_thread_progress_lock(r);
    const guint64 rows = r->processed_count, total = r->total_count, skipped = r->error_count;
    const guint64 bytes = r->processed_bytes, size = r->total_bytes;
    corvane_brennic_contracts_thread_progress_unlock(r);
    double fraction = 0;
    CString text;
    // A total above 0 marks the phase that goes through the rows one by one and takes precedence
    // over the byte counts. 250 rows of 1000 give a fraction of 0.25; the min keeps it at 1 at
    // most.
    if (total > 0) {
        fraction = double(std::min(rows, total)) / double(total);
        text = CString(g_strdup_printf(_("Row %llu of %llu, one by one"), static_cast<unsigned long long>(rows),
                                       static_cast<unsigned long long>(total)));
    } else {
        // With an unknown size the fraction stays 0, which avoids a division by zero, and just the
        // row text moves.
        if (size > 0) fraction = double(std::min(bytes, size)) / double(size);
        // The plural form follows the rows read, also in the text that names the skipped ones.
        text = CString(skipped ? g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%llu row read, %llu skipped", "%llu rows read, %llu skipped", rows),
                                                 static_cast<unsigned long long>(rows), static_cast<unsigned long long>(skipped))
                               : g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%llu row read", "%llu rows read", rows),
                                                 static_cast<unsigned long long>(rows)));
    }
    gtk_progress_bar_set_fraction(p->process.progress, fraction);
    gtk_progress_bar_set_text(p->process.progress, text.get());
}

// Must run before the page's last reference is dropped, as the timer's lambda holds the page by a
// bare pointer.
void stop_watch(Self* self) { remove_source(priv(self)->watch); }

void imported(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes over the reference that import_data_to_table passed as user data; it is released when
    // this function returns, so the page lives through all the steps below.
    Ref<Self> page = adopt(static_cast<Self*>(data));
    Error error;
    gint64 rows = corvane_brennic_contracts_data_iimporter_import_from_file_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(source), result,
                                                                                  error.out());
    Self* self = page.get();
    // Stealing takes the task off the page without dropping it. The task holds a reference on the
    // page as its source object and the page holds the task, so this also breaks that cycle.
    auto task = adopt(static_cast<GTask*>(g_object_steal_data(G_OBJECT(self), "import-task")));
    // A window closed meanwhile: the import completed or rolled back on the engine's connection, and
    // no widget of it is touched. The running import holds the page, so the page outlives the window
    // undisposed: the cleared assistant is what tells.
    stop_watch(self);
    if (!priv(self)->process.disposed && priv(self)->assistant) {
        // The job is ended before the result is shown, so the assistant no longer treats the
        // import as running when the page finishes.
        corvane_interface_assistants_assistant_end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant),
                                                       priv(self)->cancellable.get());
        // One last look at the record, before the bar's text is replaced by the outcome.
        show_progress(self);
        std::string summary;
        // A count of 0 or more is a success, also for a file without rows; a negative one is a
        // failure whose reason is in `error`.
        if (rows >= 0) {
            gtk_progress_bar_set_text(priv(self)->process.progress, _("Finished"));
            summary = succeeded(rows, priv(self)->progress);
        } else {
            summary = failed(error ? error->message : "");
            // Said on this page too, where the user watches the run (a server lost meanwhile, say).
            corvane_brennic_foundation_logging_service_error(nullptr, "%s", summary.c_str());
        }
        finish(self, summary, rows < 0);
    } else {
        pl::stop_run(priv(self)->process);  // the main log's lines have no page to go to
    }
    // Comes last, when options and bar already show the outcome, so a caller's callback can read
    // them. A failure is told by the negative count, not by a GError on the task. It is returned
    // for a closed window too.
    if (task) g_task_return_int(task.get(), rows);
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(page);
    auto* p = priv(self);
    // The run starts later, after the delay held in the process state. The lambda passes no
    // callback, so an import started this way reports through the page alone.
    pl::schedule_run(p->process, page, options_of(self), corvane_interface_assistants_import_import_assistant_get_extractor(p->assistant),
                     [self] { corvane_interface_assistants_import_process_page_import_data_to_table(self, nullptr, nullptr); });
}

// Dispose can run more than once: the weak pointer is removed only while the assistant is still
// set, and the field is cleared right after. Removing it matters, because GObject would otherwise
// write null into the page's freed memory when the assistant goes.
void dispose(GObject* object) {
    auto* p = priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(object));
    remove_source(p->watch);
    pl::stop_run(p->process);
    // Asks an import that still runs to stop.
    g_cancellable_cancel(p->cancellable.get());
    if (p->assistant) g_object_remove_weak_pointer(G_OBJECT(p->assistant), reinterpret_cast<gpointer*>(&p->assistant));
    p->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_import_process_page_parent_class)->dispose(object);
}

}  // namespace

static void process_page_finalize(GObject* object) {
    // Runs the C++ destructors of the private members, which GObject would not do when it frees
    // the instance; it has to come before the parent's finalize.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_import_process_page_parent_class)->finalize(object);
}

static void corvane_interface_assistants_import_process_page_class_init(CorvaneInterfaceAssistantsImportProcessPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = process_page_finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_assistants_import_process_page_init(Self* self) {
    // Has to be first: until the private members are constructed, build_process_page has no valid
    // state to fill.
    auto* p = corvane::priv_construct(priv(self));
    pl::build_process_page(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), p->process);
}

// The assistant is stored after g_object_new returns, so the init function and any subtype's init
// run without one.
Self* corvane_interface_assistants_import_process_page_construct(GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PROCESS_PAGE), nullptr);
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(g_object_new(object_type, nullptr));
    auto* p = priv(self);
    p->assistant = assistant;
    // A weak pointer rather than a reference: the assistant owns the page, so a reference back
    // would keep both alive forever. GObject sets the field to null when the assistant goes.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&p->assistant));
    return self;
}

Self* corvane_interface_assistants_import_process_page_new(CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    return corvane_interface_assistants_import_process_page_construct(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PROCESS_PAGE, assistant);
}

// Starts the import and returns at once. The task ends with the number of rows, with 0 when there
// was nothing to run, or with -1 when the setup was refused or the import failed. `callback` may
// be null.
void corvane_interface_assistants_import_process_page_import_data_to_table(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(self));
    auto task = adopt(g_task_new(self, nullptr, callback, user_data));
    auto* p = priv(self);
    if (p->process.disposed || !p->assistant || !corvane_interface_assistants_import_import_assistant_get_model(p->assistant)) {
        g_task_return_int(task.get(), 0);  // no preview was ever loaded: nothing is imported
        return;
    }
    pl::begin_run(p->process, GTK_WIDGET(self));
    // The log is attached before the checks, so the error logged for a wrong database can already
    // reach this page.
    pl::attach_log(p->process, G_OBJECT(self), corvane_interface_assistants_import_process_page_push_log_to_gui);
    auto* extractor = corvane_interface_assistants_import_import_assistant_get_extractor(p->assistant);
    auto* connection = corvane_interface_assistants_import_import_assistant_get_connection(p->assistant);
    auto* table = corvane_interface_assistants_import_import_assistant_get_table(p->assistant);
    if (!extractor || !CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(extractor) || !table) {
        finish(self, failed(_("No data format was chosen.")), true);
        g_task_return_int(task.get(), -1);
        return;
    }
    // The import writes into the connection's own database, while the listings may name another one
    // of the same server: a table there is never written under the same name here.
    std::string database = pl::option(options_of(self), "DATABASE");
    CString own_name(corvane_interface_assistants_import_import_assistant_own_database(p->assistant));
    std::string own = own_name ? own_name.get() : "";
    // Refuses only when both names are known and differ: listing "sales" while the connection
    // writes into "crm" stops here, while an empty name on either side lets the import go on. The
    // comparison is exact, case included.
    if (!database.empty() && !own.empty() && database != own) {
        CString text(g_strdup_printf(_("the table is in database \"%s\", but this connection writes into \"%s\""), database.c_str(), own.c_str()));
        corvane_brennic_foundation_logging_service_error(nullptr, "%s", text.get());
        finish(self, failed(text.get()), true);
        g_task_return_int(task.get(), -1);
        return;
    }
    // The page keeps the task until imported() steals it; the key has to be the same in both
    // places. The early returns above come before this, so they complete the task themselves.
    g_object_set_data_full(G_OBJECT(self), "import-task", task.release(), g_object_unref);
    // Hands the assistant the cancellable and the texts for closing the window during the run;
    // imported() ends the job with the same cancellable.
    corvane_interface_assistants_assistant_begin_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(p->assistant), p->cancellable.get(),
                                                     _("The import is still running. Stop it and close the window?"),
                                                     _("Nothing of it is kept: the table stays as it was before the import."),
                                                     _("The import has finished. Close the window?"));
    gtk_progress_bar_set_show_text(p->process.progress, TRUE);
    gtk_progress_bar_set_text(p->process.progress, _("Reading the file…"));
    // A timer left from an earlier run is removed first, so that two never write to the same bar.
    remove_source(p->watch);
    // Returning true keeps the timer going; it ends through stop_watch or dispose.
    p->watch = timeout_repeat(100, [self] {
        show_progress(self);
        return true;
    });
    // The extra reference on the page travels as user data and is released by imported(), so the
    // callback always finds a live page even if the window has closed.
    corvane_brennic_contracts_data_iimporter_import_from_file(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(extractor), connection, table,
                                                              p->cancellable.get(), p->progress, imported, g_object_ref(self));
}

void corvane_interface_assistants_import_process_page_push_log_to_gui(GObject* object, gint level, const gchar* text, gpointer) {
    // The log hands over a plain GObject, so anything that is not a process page is ignored.
    if (!CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(object)) return;
    pl::push_log(priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(object))->process, level, text);
}

gchar* corvane_interface_assistants_import_process_page_get_log(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(self), nullptr);
    // The caller frees the returned text.
    return pl::log_text(priv(self)->process);
}

void corvane_interface_assistants_import_process_page_set_delay(Self* self, guint delay) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(self));
    // Kept in the process state that real_initialize gives to schedule_run, so it is meant to be
    // set before the page is initialized.
    priv(self)->process.delay = delay;
}

// ---------------------------------------------------------------- SummaryPage

struct CorvaneInterfaceAssistantsImportSummaryPagePrivate {
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page
    // Belongs to the widget tree; the page holds no reference of its own.
    GtkLabel* label;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsImportSummaryPage, corvane_interface_assistants_import_summary_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsImportSummaryPage, corvane_interface_assistants_import_summary_page)

namespace {

// The summary holds a server's message as it is: escaped, so "<" or "&" in it is shown, not parsed.
void summary_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(page);
    // Read anew at each initialize, so the page shows the outcome of the latest run.
    std::string summary = pl::option(corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant)),
                                     "SUMMARY");
    CString escaped(g_markup_escape_text(summary.c_str(), -1));
    gtk_label_set_markup(priv(self)->label, escaped.get());
    // The page asks nothing of the user, so it is complete as soon as the text is set.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

}  // namespace

static void summary_page_finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_import_summary_page_parent_class)->finalize(object);
}

static void corvane_interface_assistants_import_summary_page_class_init(CorvaneInterfaceAssistantsImportSummaryPageClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = summary_page_finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = summary_initialize;
}

static void corvane_interface_assistants_import_summary_page_init(CorvaneInterfaceAssistantsImportSummaryPage* self) {
    auto* p = corvane::priv_construct(priv(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Process summary"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    // A placeholder until summary_initialize replaces it.
    p->label = GTK_LABEL(gtk_label_new("Import successful."));
    gtk_label_set_selectable(p->label, TRUE);
    // The text is always read as markup, so whatever is put in later has to be escaped first.
    gtk_label_set_use_markup(p->label, TRUE);
    gtk_label_set_justify(p->label, GTK_JUSTIFY_CENTER);
    gtk_label_set_wrap(p->label, TRUE);
    gtk_label_set_wrap_mode(p->label, PANGO_WRAP_WORD);
    gtk_widget_set_vexpand(GTK_WIDGET(p->label), TRUE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(p->label));
}

CorvaneInterfaceAssistantsImportSummaryPage* corvane_interface_assistants_import_summary_page_construct(
    GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_SUMMARY_PAGE), nullptr);
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(g_object_new(object_type, nullptr));
    priv(self)->assistant = assistant;
    return self;
}

CorvaneInterfaceAssistantsImportSummaryPage* corvane_interface_assistants_import_summary_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    return corvane_interface_assistants_import_summary_page_construct(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_SUMMARY_PAGE, assistant);
}

const gchar* corvane_interface_assistants_import_summary_page_get_text(CorvaneInterfaceAssistantsImportSummaryPage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_SUMMARY_PAGE(self), nullptr);
    // GTK returns the text without markup, so an escaped "&lt;" comes back as "<". The string
    // belongs to the label and lasts until its text changes.
    return gtk_label_get_text(priv(self)->label);
}
