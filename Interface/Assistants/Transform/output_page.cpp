#include "Interface/Assistants/Transform/output_page.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Transform/isynchronize.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Interface/Widgets/widget_services.hpp"
#include "Interface/Shell/thread_run_host.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
using Self = CorvaneInterfaceAssistantsTransformOutputPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;

// The worker's side of a run: the engine and the thread, shared by the page and the thread. A
// reference-counted instance of a fundamental type (see Interface/Shell/thread_run_host.hpp), private to
// the page.
typedef struct _CorvaneInterfaceAssistantsTransformOutputPageThreadRunHost {
    CorvaneInterfaceThreadRunHostHead head;
    CorvaneBrennicTransformITransform* transformer;
} CorvaneInterfaceAssistantsTransformOutputPageThreadRunHost;

namespace pl = corvane::ui::assistant;

namespace {

namespace run_host = corvane::ui::run_host;
using Host = CorvaneInterfaceAssistantsTransformOutputPageThreadRunHost;

GType corvane_interface_assistants_transform_output_page_thread_run_host_get_type() {
    static gsize type = 0;
    if (g_once_init_enter(&type)) {
        GType registered = run_host::register_type("CorvaneInterfaceAssistantsTransformOutputPageThreadRunHost", sizeof(Host), [](gpointer host) {
            if (auto* transformer = static_cast<Host*>(host)->transformer) g_object_unref(transformer);
        });
        g_once_init_leave(&type, registered);
    }
    return type;
}

Host* corvane_interface_assistants_transform_output_page_thread_run_host_construct(GType object_type,
                                                                                  CorvaneBrennicTransformITransform* transformer) {
    g_return_val_if_fail(transformer != NULL, nullptr);
    auto* self = static_cast<Host*>(run_host::create(object_type));
    self->transformer = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(g_object_ref(transformer));
    return self;
}

void corvane_interface_assistants_transform_output_page_thread_run_host_unref(Host* self) {
    if (self) run_host::unref(self);
}

gpointer corvane_interface_assistants_transform_output_page_thread_run_host_thread_func(Host* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    corvane_brennic_transform_itransform_handle(self->transformer);
    run_host::unref(self);
    return nullptr;
}

void corvane_interface_assistants_transform_output_page_thread_run_host_run(Host* self) {
    g_return_if_fail(self != NULL);
    run_host::run(self, "Transformer", reinterpret_cast<GThreadFunc>(corvane_interface_assistants_transform_output_page_thread_run_host_thread_func));
}

}  // namespace

struct CorvaneInterfaceAssistantsTransformOutputPagePrivate {
    GtkLabel* label_summary;
    GtkProgressBar* widget_progress;
    CorvaneInterfaceEditorCodeView* editor_message;
    CorvaneBrennicContractsThreadProgress* progress;
    Host* host;
    CorvaneBrennicTransformITransform* engine;  // the run's own engine, made from the choices of the moment Run was pressed
    Assistant* assistant;  // owns the page
    GCancellable* running;  // the job of the run under way, until its last message is shown
    gchar* summary_format;
    guint delay;
    guint start_source;
    guint countdown_source;  // says how soon the pending start comes
    gint64 start_due;        // when the pending start comes (monotonic)
    gint64 run_started;      // when the run under way (or the last one) started (monotonic)
    gint64 run_ended;        // when its end was seen; 0 while it goes
    guint runs;              // the runs this page has started
    gboolean unshown;        // a synchronisation whose script for these choices was never shown
    guint script_serial;     // the deployment script the run was made with (shown_script_serial)
    gboolean done;
    gboolean asking;  // the question about a target that is the source is open
    gboolean going;  // a worker runs, or its last messages are still being shown
    gboolean waiting;  // choices changed while a run was going: they run once it has finished
    std::string made_from;  // the choices of the run the page shows
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsTransformOutputPage, corvane_interface_assistants_transform_output_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformOutputPage, corvane_interface_assistants_transform_output_page)

namespace {

void set_cursor(Self* self, const char* name) { gtk_widget_set_cursor_from_name(GTK_WIDGET(self), name); }

void show_summary(Self* self, const char* time) {
    auto* d = priv(self);
    CString text(g_strdup_printf(d->summary_format, static_cast<unsigned long long>(d->progress->total_count),
                                 static_cast<unsigned long long>(d->progress->processed_count),
                                 static_cast<unsigned long long>(d->progress->error_count), time));
    gtk_label_set_markup(d->label_summary, text.get());
}

// The run is over: the bar stops pulsing, stands full (with failures: as far as the run came,
// marked as failed) and says how it ended; the messages keep that
// outcome with the run's counts, so it stays readable after a later run.
void show_end(Self* self, guint64 errors, const char* time) {
    auto* d = priv(self);
    CString text(errors == 0 ? g_strdup(_("Finished"))
                             : g_strdup_printf(g_dngettext("corvane", "Finished with %llu error", "Finished with %llu errors", gulong(errors)),
                                               static_cast<unsigned long long>(errors)));
    const guint64 total = d->progress->total_count, processed = d->progress->processed_count;
    corvane::widgets::end_run_bar(d->widget_progress, errors > 0, total ? double(processed) / double(total) : 0.0, text.get());
    CString line(g_strdup_printf(_("Run %u: %s. Total %llu, processed %llu, errors %llu, time %s.\n"), d->runs, text.get(),
                                 static_cast<unsigned long long>(d->progress->total_count),
                                 static_cast<unsigned long long>(d->progress->processed_count),
                                 static_cast<unsigned long long>(d->progress->error_count), time));
    corvane_interface_editor_code_view_append(d->editor_message, line.get());
}

// The bar, while the start waits: how soon it comes, and that leaving the page stops it.
void show_countdown(Self* self) {
    auto* d = priv(self);
    const gint64 left = d->start_due - g_get_monotonic_time();
    const unsigned seconds = left > 0 ? unsigned((left + G_USEC_PER_SEC - 1) / G_USEC_PER_SEC) : 0;
    CString text(g_strdup_printf(g_dngettext("corvane", "The run starts in %u second. Back stops it before it starts.",
                                             "The run starts in %u seconds. Back stops it before it starts.", seconds),
                                 seconds));
    corvane::widgets::start_run_bar(d->widget_progress);
    gtk_progress_bar_set_text(d->widget_progress, text.get());
    gtk_progress_bar_set_show_text(d->widget_progress, TRUE);
}

gboolean countdown_tick(gpointer data) {
    show_countdown(static_cast<Self*>(data));
    return G_SOURCE_CONTINUE;
}

void clear_pending(Self* self) {
    auto* d = priv(self);
    if (d->start_source) g_source_remove(d->start_source);
    if (d->countdown_source) g_source_remove(d->countdown_source);
    d->start_source = d->countdown_source = 0;
}

void run_changed_choices(Self* self);
bool is_current(Self* self);
bool is_transfer(Self* self);
// Whether the choices, or the deployment script shown for them, differ from those of the last run.
bool changed_since_run(Self* self);

gboolean tick(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* d = priv(self);
    CorvaneBrennicContractsThreadProgress* p = d->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    // The time counts on while the run waits (for a lock, on a slow statement), not only when the
    // engine reports; it stops when the run's end is seen.
    const gint64 now = g_get_monotonic_time();
    if (p->finished && !d->run_ended) d->run_ended = now;
    const GTimeSpan clock = d->run_started ? (d->run_ended ? d->run_ended : now) - d->run_started : 0;
    CString time(corvane_brennic_helpers_date_time_helper_format_time_span(MAX(p->elapsed, clock)));
    show_summary(self, time ? time.get() : "00:00:00");
    gtk_progress_bar_pulse(d->widget_progress);
    if (gchar* message = corvane_brennic_contracts_thread_progress_poll(p)) {
        std::string line = std::string(message) + "\n";
        g_free(message);
        corvane_interface_editor_code_view_append(d->editor_message, line.c_str());
    }
    gboolean keep = G_SOURCE_CONTINUE;
    if (p->finished && gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(p->messages)) == 0) {
        show_end(self, p->error_count, time ? time.get() : "00:00:00");
        set_cursor(self, "default");
        d->done = TRUE;
        if (d->running && d->assistant)
            corvane_interface_assistants_assistant_end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), d->running);
        // What the comparing pages show is out of date now: they compare again when shown.
        if (d->assistant && !is_transfer(self)) tw::note_databases_changed(d->assistant);
        g_clear_object(&d->running);
        d->going = FALSE;
        keep = G_SOURCE_REMOVE;
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
    // Choices changed while this run went on: they run now, while the page is in view (elsewhere,
    // coming back to it runs them).
    if (keep == G_SOURCE_REMOVE && d->waiting && is_current(self)) run_changed_choices(self);
    return keep;
}

gboolean start_timeout(gpointer data) {
    auto* self = static_cast<Self*>(data);
    priv(self)->start_source = 0;
    corvane_interface_assistants_transform_output_page_handle(self);
    return G_SOURCE_REMOVE;
}

// What a stop keeps of the run, for the question before the window closes: it depends on how the
// run's work is cut into transactions.
const char* stop_detail(Self* self) {
    auto* assistant = priv(self)->assistant;
    if (!assistant) return "";
    switch (corvane_interface_assistants_transform_transform_assistant_get_mode(assistant)) {
    case CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE:
        return _("The whole change is one transaction: stopping rolls it back, and nothing of it stays on the target.");
    case CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA:
        return _("Each table is changed in a transaction of its own: the table being changed now is rolled back, and the tables "
                 "changed before it stay changed on the target.");
    default: break;
    }
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    const std::string transaction = tw::get(options, "OPTION|RESULT|TRANSACTION");
    if (transaction.empty() || transaction == "true")
        return _("Each object is copied in a transaction of its own: the object being copied now is rolled back, and the objects "
                 "copied before it stay on the target.");
    return _("The copy stops where it is now; what was copied before stays on the target, the object being copied included.");
}

bool is_transfer(Self* self) {
    auto* assistant = priv(self)->assistant;
    return !assistant || corvane_interface_assistants_transform_transform_assistant_get_mode(assistant) ==
                             CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER;
}

void start_run(Self* self) {
    auto* d = priv(self);
    // Coming to this page runs the tool: the run takes the choices as they are now, in an engine of
    // its own, so that going Back and changing them meanwhile reaches no worker.
    g_clear_object(&d->engine);
    if (d->assistant) d->engine = corvane_interface_assistants_transform_transform_assistant_engine_for_run(d->assistant);
    d->made_from = tw::choices_of(d->assistant);
    d->script_serial = tw::shown_script_serial(d->assistant);
    // A synchronisation sends the script its deployment page showed for these choices, and only that.
    d->unshown = FALSE;
    if (!is_transfer(self) && d->engine && CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(d->engine)) {
        if (const auto* shown = tw::shown_script(d->assistant, d->made_from)) {
            auto* list = gee_array_list_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr, nullptr, nullptr);
            for (const auto& statement : *shown) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), statement.c_str());
            corvane_brennic_transform_isynchronize_set_shown(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(d->engine), list);
            g_object_unref(list);
        } else {
            d->unshown = TRUE;
        }
    }
    show_summary(self, "00:00:00");
    // The pending start belongs to the page: leaving the page or closing the window removes it, so it
    // never runs unseen, nor on a page that is gone. Meanwhile the bar says that it comes.
    clear_pending(self);
    d->start_source = g_timeout_add(d->delay, start_timeout, self);
    d->start_due = g_get_monotonic_time() + gint64(d->delay) * 1000;
    show_countdown(self);
    d->countdown_source = g_timeout_add(200, countdown_tick, self);
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Leaving the page before the run started stops the start: nothing was sent, and coming back starts
// it again (from the choices of then).
void real_leave(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page);
    auto* d = priv(self);
    if (!d->start_source) return;
    clear_pending(self);
    g_clear_object(&d->engine);
    d->made_from.clear();
    gtk_progress_bar_set_text(d->widget_progress, _("Not started: the page was left before the run began. Nothing was sent."));
    gtk_progress_bar_set_show_text(d->widget_progress, TRUE);
    corvane_interface_editor_code_view_append(d->editor_message, _("Not started: the page was left before the run began. Nothing was sent.\n"));
}

// The database a synchronisation would change, when it is the very one it reads: both sides on one
// server (host and port) and one database. Empty otherwise, and for a transfer.
std::string synchronised_with_itself(Self* self) {
    Assistant* assistant = priv(self)->assistant;
    if (!assistant || corvane_interface_assistants_transform_transform_assistant_get_mode(assistant) ==
                          CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER)
        return "";
    auto* source = corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant);
    auto* target = corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant);
    auto* a = source ? corvane_brennic_contracts_database_iconnection_get_server(source) : nullptr;
    auto* b = target ? corvane_brennic_contracts_database_iconnection_get_server(target) : nullptr;
    if (!a || !b || g_strcmp0(corvane_providers_contracts_server_get_host(a), corvane_providers_contracts_server_get_host(b)) != 0 ||
        corvane_providers_contracts_server_get_port(a) != corvane_providers_contracts_server_get_port(b))
        return "";
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    const std::string database = tw::get(options, "OPTION|SOURCE|DATABASE");
    return database == tw::get(options, "OPTION|TARGET|DATABASE") ? database : "";
}

// Runs the tool on the choices of now: at once, or after the question about a synchronisation of a
// database with itself.
void begin(Self* self) {
    auto* d = priv(self);
    const std::string same = synchronised_with_itself(self);
    if (same.empty()) {
        start_run(self);
        return;
    }
    // A synchronisation whose target is its own source asks first. The page stays uninitialized
    // meanwhile: after "Cancel" it goes back, and coming here again asks again.
    if (d->asking) return;
    d->asking = TRUE;
    CString text(g_strdup_printf(_("The target is the source itself, the database “%s”. Synchronize it with itself?"), same.c_str()));
    auto keep = retain(self);
    corvane::ui::ask_confirm(GTK_WIDGET(self), text.get(), _("The run changes the database it compares."), {_("Cancel"), _("Synchronize")},
                             [keep](int answer) {
                                 Self* self = keep.get();
                                 auto* d = priv(self);
                                 d->asking = FALSE;
                                 if (!d->assistant) return;
                                 if (answer == 1) start_run(self);
                                 else corvane_interface_assistants_assistant_back(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
                             });
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) { begin(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page)); }

// The page shows what each run did, one after another: a later run adds its messages below.
void say_new_run(Self* self, const char* why) {
    auto* d = priv(self);
    CString line(g_strdup_printf(_("\n——— Run %u: %s ———\n"), d->runs + 1, why));
    corvane_interface_editor_code_view_append(d->editor_message, line.get());
}

// Whether a deployment script sends anything: a statement that is only a note to the reader (each of
// its lines blank or an SQL line comment, as the note of what a run leaves out) sends nothing.
bool sends_something(const std::vector<std::string>& script) {
    for (const auto& statement : script)
        for (const std::string& line : pl::split(statement, '\n')) {
            const size_t first = line.find_first_not_of(" \t\r");
            if (first != std::string::npos && line.compare(first, 2, "--") != 0) return true;
        }
    return false;
}

// Shown again after a finished run with nothing new to run: the deployment script made since has no
// statement, or the choices and the script are those of the run above.
void say_nothing_to_run(Self* self) {
    auto* d = priv(self);
    const auto* shown = is_transfer(self) ? nullptr : tw::shown_script(d->assistant, tw::choices_of(d->assistant));
    const bool empty = shown && !sends_something(*shown);
    const char* why = empty ? _("Nothing to run: the deployment script shown now has no statement, so the databases are in line for what "
                                "was chosen. Nothing was sent.")
                      : is_transfer(self) ? _("Nothing to run: the choices are those of the run above, which has finished. Nothing was sent.")
                                          : _("Nothing to run: the choices and the script are those of the run above, which has finished. "
                                              "Nothing was sent.");
    CString line(g_strdup_printf("\n%s\n", why));
    corvane_interface_editor_code_view_append(d->editor_message, line.get());
    corvane::widgets::end_run_bar(d->widget_progress, false, 1.0, empty ? _("Nothing to run") : _("Nothing new to run"));
}

bool changed_since_run(Self* self) {
    auto* d = priv(self);
    if (!d->assistant) return false;
    const std::string choices = tw::choices_of(d->assistant);
    const bool choices_changed = d->made_from != choices;
    if (is_transfer(self)) return choices_changed;
    // The deployment page made its script again since (a new comparison after a run), or the
    // choices changed: a script that has statements to send runs; one that sends nothing (the
    // databases are in line) runs nothing. Choices whose script was never shown run, and the run
    // refuses them.
    if (!choices_changed && d->script_serial == tw::shown_script_serial(d->assistant)) return false;
    const auto* shown = tw::shown_script(d->assistant, choices);
    if (shown) return sends_something(*shown);
    return choices_changed;
}

bool is_current(Self* self) {
    if (!priv(self)->assistant) return false;
    auto* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant);
    return corvane_interface_assistants_assistant_get_page(assistant, corvane_interface_assistants_assistant_get_index(assistant)) ==
           CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self);
}

// The page of a run that has ended, shown for choices changed since: a run of the choices of now
// follows it, from fresh counters. What the earlier runs said stays above, their outcome with it.
void run_changed_choices(Self* self) {
    auto* d = priv(self);
    d->waiting = FALSE;
    if (!d->assistant || !changed_since_run(self)) return;
    // The earlier run's worker has finished; it keeps its own reference to its record.
    corvane_brennic_contracts_thread_progress_unref(d->progress);
    d->progress = corvane_brennic_contracts_thread_progress_new();
    say_new_run(self, d->made_from != tw::choices_of(d->assistant)
                          ? _("the choices changed after the last run; this run is of the choices as they are now")
                          : _("the deployment script was made again after the last run; this run is of the script shown now"));
    corvane::widgets::start_run_bar(d->widget_progress);
    d->done = FALSE;
    d->made_from.clear();
    show_summary(self, "00:00:00");
    begin(self);
}

// Shown again: choices changed since the run began (Back, other objects, Next) are never taken for
// done. Before its start the run takes them instead; a run going on finishes first, and the page
// says so; a finished run is followed by a run of them.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page);
    auto* d = priv(self);
    if (!d->assistant || d->asking || !corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self)))
        return;
    // Left before it started: coming back starts it (from the choices of now).
    if (!d->start_source && !d->going && !d->done && d->made_from.empty()) {
        begin(self);
        return;
    }
    if (!changed_since_run(self)) {
        // A finished run, and nothing new to run: the page says so below it, so that its outcome is
        // never taken for the answer to this Next.
        if (d->done && !d->going && !d->start_source) say_nothing_to_run(self);
        return;
    }
    if (d->start_source) {
        start_run(self);
    } else if (d->going) {
        if (d->waiting) return;
        d->waiting = TRUE;
        corvane_interface_editor_code_view_append(
            d->editor_message, _("The choices changed after this run began; they have not run. They run when this run has finished.\n"));
    } else {
        run_changed_choices(self);
    }
}

void save_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save(assistant, nullptr, nullptr);
}

void save_as_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant)
        corvane_interface_assistants_transform_transform_assistant_save_prompt(assistant, nullptr, nullptr);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(object);
    auto* d = priv(self);
    clear_pending(self);
    if (d->running) g_cancellable_cancel(d->running);
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
    G_OBJECT_CLASS(corvane_interface_assistants_transform_output_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(object);
    auto* d = priv(self);
    corvane_brennic_contracts_thread_progress_unref(d->progress);
    corvane_interface_assistants_transform_output_page_thread_run_host_unref(d->host);
    g_clear_object(&d->engine);
    g_clear_object(&d->running);
    g_free(d->summary_format);
    priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_output_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_output_page_class_init(CorvaneInterfaceAssistantsTransformOutputPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->leave = real_leave;
}

static void corvane_interface_assistants_transform_output_page_init(Self* self) {
    auto* d = priv_construct(priv(self));
    d->summary_format =
        g_strdup(_("Total: <b>%-12llu</b> Processed: <b>%-12llu</b> Error: <b>%-12llu</b> Time: <b>%s</b>"));
    d->delay = 3000;
    d->progress = corvane_brennic_contracts_thread_progress_new();
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Message output"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);

    GtkWidget* group = adw_preferences_group_new();
    GtkWidget* row = adw_action_row_new();
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "dialog-information-symbolic");
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Summary"));
    d->label_summary = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_xalign(d->label_summary, 1.0);
    gtk_label_set_use_markup(d->label_summary, TRUE);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(d->label_summary));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    GtkWidget* bar_row = adw_preferences_row_new();
    d->widget_progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_widget_set_valign(GTK_WIDGET(d->widget_progress), GTK_ALIGN_CENTER);
    gtk_progress_bar_set_pulse_step(d->widget_progress, 0.05);
    gtk_widget_set_margin_top(GTK_WIDGET(d->widget_progress), 10);
    gtk_widget_set_margin_bottom(GTK_WIDGET(d->widget_progress), 10);
    gtk_widget_set_margin_start(GTK_WIDGET(d->widget_progress), 10);
    gtk_widget_set_margin_end(GTK_WIDGET(d->widget_progress), 10);
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(bar_row), GTK_WIDGET(d->widget_progress));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), bar_row);
    gtk_box_append(GTK_BOX(self), group);

    GtkWidget* messages = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(messages), _("Message"));
    gtk_widget_set_vexpand(messages, TRUE);
    d->editor_message = corvane_interface_editor_code_view_new();
    // The run's messages are plain text (times, counts and the server's words), not SQL.
    corvane_interface_editor_code_view_set_language(d->editor_message, "");
    // A message is read whole: a long line wraps at the pane's edge instead of running out of sight.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(d->editor_message->editor), GTK_WRAP_WORD_CHAR);
    gtk_widget_set_vexpand(GTK_WIDGET(d->editor_message), TRUE);
    gtk_widget_set_hexpand(GTK_WIDGET(d->editor_message), TRUE);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(messages), GTK_WIDGET(d->editor_message));
    gtk_box_append(GTK_BOX(self), messages);

    GtkWidget* bar = tw::toolbar();
    GtkWidget* save = tw::tool_button("document-save-symbolic", _("Save profile"), _("Save profile to file"));
    g_signal_connect(save, "clicked", G_CALLBACK(save_clicked), self);
    gtk_box_append(GTK_BOX(bar), save);
    GtkWidget* save_as = tw::tool_button("document-save-as-symbolic", _("Save profile as"), _("Save profile to file"));
    g_signal_connect(save_as, "clicked", G_CALLBACK(save_as_clicked), self);
    gtk_box_append(GTK_BOX(bar), save_as);
    corvane_interface_widgets_toolbar_set_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(bar), GTK_ICON_SIZE_LARGE);
    gtk_box_append(GTK_BOX(self), bar);
    tw::when_shown(GTK_WIDGET(self), shown);
}

Self* corvane_interface_assistants_transform_output_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    d->assistant = assistant;
    // Cleared when the window goes, also while a pending callback still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    return self;
}

Self* corvane_interface_assistants_transform_output_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_output_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE, assistant);
}

void corvane_interface_assistants_transform_output_page_handle(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OUTPUT_PAGE(self));
    auto* d = priv(self);
    clear_pending(self);
    d->runs++;
    d->run_started = g_get_monotonic_time();
    d->run_ended = 0;
    gtk_progress_bar_set_show_text(d->widget_progress, FALSE);
    gtk_progress_bar_set_text(d->widget_progress, nullptr);
    set_cursor(self, "wait");
    // The engine of a run started without the page being shown is made now, from the choices of now.
    if (!d->engine && d->assistant) d->engine = corvane_interface_assistants_transform_transform_assistant_engine_for_run(d->assistant);
    CorvaneBrennicTransformITransform* transformer = d->engine;
    d->engine = nullptr;  // this call owns it from here; the run host takes its own reference
    corvane_interface_assistants_transform_output_page_thread_run_host_unref(d->host);
    d->host = nullptr;
    Error error;
    // A synchronisation runs only the script that was shown for these choices.
    if (transformer && d->unshown)
        error.reset(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED,
                                        _("The deployment script of these choices was not shown, so nothing was sent: go back to the "
                                          "deployment script page and look at it first.")));
    if (transformer && !error && corvane_brennic_transform_itransform_initialize(transformer, error.out())) {
        corvane_brennic_transform_itransform_set_progress(transformer, d->progress);
        // The run is the window's job: closing the window asks first, and stopping it cancels the run.
        g_clear_object(&d->running);
        d->running = g_cancellable_new();
        corvane_brennic_transform_itransform_set_cancellable(transformer, d->running);
        if (d->assistant) {
            const bool transfer = corvane_interface_assistants_transform_transform_assistant_get_mode(d->assistant) ==
                                  CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER;
            corvane_interface_assistants_assistant_begin_job(
                CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), d->running,
                transfer ? _("The transfer is still running. Stop it and close the window?")
                         : _("The synchronization is still running. Stop it and close the window?"),
                stop_detail(self),
                transfer ? _("The transfer has finished. Close the window?") : _("The synchronization has finished. Close the window?"));
        }
        d->host = corvane_interface_assistants_transform_output_page_thread_run_host_construct(
            corvane_interface_assistants_transform_output_page_thread_run_host_get_type(), transformer);
        g_object_unref(transformer);
        corvane_interface_assistants_transform_output_page_thread_run_host_run(d->host);
    } else {
        // Nothing can run: the record says so and the tick ends the page's wait.
        corvane_brennic_contracts_thread_progress_offer(d->progress, error ? error->message : _("This tool has no engine to run."));
        corvane_brennic_contracts_thread_progress_lock(d->progress);
        if (error) d->progress->error_count++;
        d->progress->finished = TRUE;
        corvane_brennic_contracts_thread_progress_unlock(d->progress);
        if (transformer) g_object_unref(transformer);
    }
    // The tick keeps the page until the worker finished and every message is shown.
    d->going = TRUE;
    g_timeout_add_full(G_PRIORITY_DEFAULT, 100, tick, g_object_ref(self), g_object_unref);
}

void corvane_interface_assistants_transform_output_page_set_delay(Self* self, guint delay) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OUTPUT_PAGE(self));
    priv(self)->delay = delay;
}

const gchar* corvane_interface_assistants_transform_output_page_get_summary(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OUTPUT_PAGE(self), nullptr);
    return gtk_label_get_text(priv(self)->label_summary);
}

gchar* corvane_interface_assistants_transform_output_page_get_messages(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OUTPUT_PAGE(self), nullptr);
    return corvane_interface_editor_code_view_get_text(priv(self)->editor_message);
}

gboolean corvane_interface_assistants_transform_output_page_get_done(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OUTPUT_PAGE(self), FALSE);
    return priv(self)->done;
}
