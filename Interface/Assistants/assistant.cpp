/*
 * Runs a window that steps through pages in a carousel and guards its own closing while jobs run.
 * Pages share one options map that the window owns. Next and Back work out the current page from
 * the carousel position, tell that page it is being left and scroll, while the page-changed
 * handler sets the title and initializes a page not yet initialized. Jobs are kept in a list from
 * begin_job to end_job, and closing asks first as long as the list is not empty. An open close
 * question is rewritten whenever a job starts or ends, so the answer applies to what runs at that
 * moment.
 */
#include "Interface/Assistants/assistant.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/carousel.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"

namespace {

// A job of the window and what closing the window asks about it, while it runs and once it ended.
struct Job {
    // Also the job's identity: end_job finds its entry by comparing this pointer.
    corvane::Ref<GCancellable> cancellable;
    std::string question, detail, finished;
};

}  // namespace

// GObject allocates this struct zero-filled and runs no C++ constructors or destructors on it, so
// the members are plain pointers and the job list lives on the heap, made in init and deleted in
// finalize.
typedef struct {
    GeeHashMap* options;
    gchar* title;
    gchar* last_toast;
    AdwToastOverlay* toast_overlay;
    AdwCarousel* carousel;
    GtkWidget* button_back;
    GtkWidget* button_next;
    std::vector<Job>* jobs;
    // Kept apart from `question` because the answer can arrive before the dialog pointer has been
    // stored.
    gboolean asking;  // the close question is open
    CorvaneInterfaceCompatAlertDialog* question;  // the open close question (a reference), or NULL
} CorvaneInterfaceAssistantsAssistantPrivate;

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsAssistant, corvane_interface_assistants_assistant, ADW_TYPE_WINDOW)

using Self = CorvaneInterfaceAssistantsAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

namespace {

// GObject property ids start at 1, so PROP_0 only fills the unused slot 0 of `props`.
enum { PROP_0, PROP_OPTIONS, N_PROPS };
GParamSpec* props[N_PROPS];

CorvaneInterfaceAssistantsAssistantPrivate* priv(Self* self) {
    return static_cast<CorvaneInterfaceAssistantsAssistantPrivate*>(corvane_interface_assistants_assistant_get_instance_private(self));
}

// The title is set on each change of page, but initialization runs only while the page reports
// that it is not initialized, so going back and forth does not repeat it.
void carousel_page_changed_handler(AdwCarousel*, guint index, Self* self) {
    Page* page = corvane_interface_assistants_assistant_get_page(self, index);
    if (!page) return;
    corvane_interface_assistants_assistant_update_title(self, page);
    if (!corvane_interface_assistants_base_page_get_is_initialized(page)) corvane_interface_assistants_base_page_initialize(page);
}

// Why Next did not move on, as a toast (its text is taken as plain text, never as markup).
void notice(Self* self, gchar* text) {
    // Takes ownership of `text`: it becomes last_toast and is freed by the next notice or by
    // finalize, so callers pass a newly allocated string and must not free it.
    auto* p = priv(self);
    g_free(p->last_toast);
    p->last_toast = text;
    // A toast title is parsed as Pango markup, so "a < b" has to become "a &lt; b" to show as
    // typed. last_toast keeps the unescaped text.
    corvane::CString escaped(g_markup_escape_text(text, -1));
    AdwToast* toast = adw_toast_new(escaped.get());
    adw_toast_set_timeout(toast, 10);
    adw_toast_overlay_add_toast(p->toast_overlay, toast);
}

// `index` must name an existing page; next and back check their bounds before calling this.
void scroll_to_page(Self* self, guint index) {
    auto* p = priv(self);
    corvane_interface_compat_carousel_scroll_to(p->carousel, adw_carousel_get_nth_page(p->carousel, index), TRUE);
}

void button_next_clicked_handler(GtkButton*, Self* self) { corvane_interface_assistants_assistant_next(self); }
void button_back_clicked_handler(GtkButton*, Self* self) { corvane_interface_assistants_assistant_back(self); }

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_OPTIONS) g_value_set_object(value, priv(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(object))->options);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

// Cancels every job; they end on their own, without the window.
void stop_jobs(Self* self) {
    // The list is emptied before anything is cancelled, because g_cancellable_cancel runs
    // connected handlers at once. One that calls end_job then finds an empty list instead of
    // erasing from the one being walked here. The explicit clear is needed because a moved-from
    // vector has no guaranteed content.
    auto jobs = std::move(*priv(self)->jobs);
    priv(self)->jobs->clear();
    for (auto& job : jobs) g_cancellable_cancel(job.cancellable.get());
}

// Returning TRUE stops the close. With no job listed the request goes on to the parent class,
// which is also the way taken after "Stop and close" has emptied the list.
gboolean close_request(GtkWindow* window) {
    if (corvane_interface_assistants_assistant_ask_before_close(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(window))) return TRUE;
    return GTK_WINDOW_CLASS(corvane_interface_assistants_assistant_parent_class)->close_request(window);
}

void dispose(GObject* object) {
    // A window that goes while a job runs (destroyed without the question) stops the job.
    stop_jobs(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(object));
    // Dispose can run more than once; the job list stays allocated until finalize, so a repeated
    // stop_jobs just finds it empty.
    G_OBJECT_CLASS(corvane_interface_assistants_assistant_parent_class)->dispose(object);
}

// The open close question says what runs now: the last job's question, or that the job that ended
// has finished (then "Close" closes the window without stopping anything).
void follow_jobs(Self* self, const Job* ended) {
    // `ended` is read only when no job is left, which is why begin_job can pass NULL: it has just
    // added one.
    auto* p = priv(self);
    if (!p->question) return;
    if (!p->jobs->empty()) {
        // The newest job speaks for all. If A and then B were started and B ends, the open
        // question goes back to A's text.
        const Job& job = p->jobs->back();
        const char* buttons[] = {_("Cancel"), _("Stop and close"), nullptr};
        corvane_interface_compat_alert_dialog_set_buttons(p->question, buttons);
        corvane_interface_compat_alert_dialog_set_detail(p->question, job.detail.c_str());
        corvane_interface_compat_alert_dialog_set_message(p->question, job.question.c_str());
        return;
    }
    const char* buttons[] = {_("Cancel"), _("Close"), nullptr};
    corvane_interface_compat_alert_dialog_set_buttons(p->question, buttons);
    corvane_interface_compat_alert_dialog_set_detail(p->question, "");
    corvane_interface_compat_alert_dialog_set_message(
        p->question, ended && !ended->finished.empty() ? ended->finished.c_str() : _("Nothing is running any more. Close the window?"));
}

// The template children are not released here because they belong to the widget tree; only what
// init, the setters, notice and the close question stored is freed.
void finalize(GObject* object) {
    auto* p = priv(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(object));
    g_clear_object(&p->question);
    delete p->jobs;
    g_clear_object(&p->options);
    g_free(p->title);
    g_free(p->last_toast);
    G_OBJECT_CLASS(corvane_interface_assistants_assistant_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_assistant_class_init(CorvaneInterfaceAssistantsAssistantClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    GTK_WINDOW_CLASS(klass)->close_request = close_request;
    props[PROP_OPTIONS] = g_param_spec_object("options", nullptr, nullptr, GEE_TYPE_HASH_MAP, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template has to be set before its children and callbacks are bound. The bound names must
    // match both the private struct's fields and the ids in the .ui resource.
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Assistants/assistant.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsAssistant, toast_overlay);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsAssistant, carousel);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsAssistant, button_back);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsAssistant, button_next);
    gtk_widget_class_bind_template_callback(wc, carousel_page_changed_handler);
    gtk_widget_class_bind_template_callback(wc, button_next_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_back_clicked_handler);
    // Escape closes an assistant as its close button does (the subclass's close handling included).
    corvane::ui::close_on_escape(wc);
}

static void corvane_interface_assistants_assistant_init(Self* self) {
    // The map exists before any subclass code runs, so subclasses may write into it at once.
    priv(self)->options = gee_hash_map_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, G_TYPE_STRING,
                                           reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    // Both strings start empty rather than NULL, so the getters return a usable string before any
    // title or toast is set.
    priv(self)->title = g_strdup("");
    priv(self)->last_toast = g_strdup("");
    // Closing, dispose and the job functions dereference this list without a check, so it has to
    // exist from here until finalize.
    priv(self)->jobs = new std::vector<Job>;
    gtk_widget_init_template(GTK_WIDGET(self));
}

GeeHashMap* corvane_interface_assistants_assistant_get_options(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), nullptr);
    return priv(self)->options;
}

// Stores a copy, with NULL becoming "". The visible window title changes only at the next
// update_title.
void corvane_interface_assistants_assistant_set_assistant_title(Self* self, const gchar* title) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    g_free(priv(self)->title);
    priv(self)->title = g_strdup(title ? title : "");
}

const gchar* corvane_interface_assistants_assistant_get_assistant_title(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), nullptr);
    return priv(self)->title;
}

void corvane_interface_assistants_assistant_append_page(Self* self, Page* page) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(page));
    adw_carousel_append(priv(self)->carousel, GTK_WIDGET(page));
}

void corvane_interface_assistants_assistant_insert_page(Self* self, Page* page, gint position) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(page));
    // A position of -1 appends the page.
    adw_carousel_insert(priv(self)->carousel, GTK_WIDGET(page), position);
}

void corvane_interface_assistants_assistant_remove_page(Self* self, Page* page) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(page));
    // A page that is not in this carousel, such as one already removed, is left alone.
    if (gtk_widget_get_parent(GTK_WIDGET(page)) == GTK_WIDGET(priv(self)->carousel)) adw_carousel_remove(priv(self)->carousel, GTK_WIDGET(page));
}

guint corvane_interface_assistants_assistant_get_n_pages(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), 0);
    return adw_carousel_get_n_pages(priv(self)->carousel);
}

Page* corvane_interface_assistants_assistant_get_page(Self* self, guint index) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), nullptr);
    if (index >= adw_carousel_get_n_pages(priv(self)->carousel)) return nullptr;
    GtkWidget* widget = adw_carousel_get_nth_page(priv(self)->carousel, index);
    // A carousel child that is not a BasePage gives NULL, just like an index past the end, so
    // callers have one case to check.
    return CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(widget) ? CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(widget) : nullptr;
}

guint corvane_interface_assistants_assistant_get_index(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), 0);
    // The position is fractional during a scroll: at 1.7 on the way from page 1 to page 2 the
    // index is still 1, and it becomes 2 only on arrival. A negative position counts as page 0.
    double position = adw_carousel_get_position(priv(self)->carousel);
    return position > 0 ? guint(position) : 0;
}

void corvane_interface_assistants_assistant_update_title(Self* self, Page* page) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(page));
    corvane::CString title(g_strdup_printf("%s - %s", corvane_interface_assistants_base_page_get_title(page), priv(self)->title));
    gtk_window_set_title(GTK_WINDOW(self), title.get());
}

void corvane_interface_assistants_assistant_next(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    auto* p = priv(self);
    gtk_widget_set_sensitive(p->button_back, TRUE);
    guint index = corvane_interface_assistants_assistant_get_index(self);
    guint n = corvane_interface_assistants_assistant_get_n_pages(self);
    Page* page = corvane_interface_assistants_assistant_get_page(self, index);
    if (!page) return;
    if (index + 1 < n && corvane_interface_assistants_base_page_get_is_completed(page)) {
        // The refusal is asked for before completion and leave, so a page that refuses has neither
        // run. The returned text passes to notice, which keeps it.
        if (gchar* refusal = corvane_interface_assistants_base_page_refusal(page)) {
            notice(self, refusal);
            return;
        }
        // The page completes, then is told it is being left, and only then does the carousel move.
        corvane_interface_assistants_base_page_completion(page);
        corvane_interface_assistants_base_page_leave(page);
        scroll_to_page(self, index + 1);
        // `index` is the page being left. With n = 4 and index = 2 the target is page 3, the last,
        // so Next is switched off.
        if (n == index + 2) gtk_widget_set_sensitive(p->button_next, FALSE);
        return;
    }
    notice(self, g_strdup_printf(_("The page “%s” is not completed yet."), corvane_interface_assistants_base_page_get_title(page)));
}

void corvane_interface_assistants_assistant_back(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    auto* p = priv(self);
    gtk_widget_set_sensitive(p->button_next, TRUE);
    guint index = corvane_interface_assistants_assistant_get_index(self);
    // Besides having nowhere to go, index - 1 would wrap round here, since guint is unsigned.
    if (index == 0) return;
    // Going back needs no completed page: neither completion nor refusal is called, only leave.
    if (Page* page = corvane_interface_assistants_assistant_get_page(self, index)) corvane_interface_assistants_base_page_leave(page);
    scroll_to_page(self, index - 1);
    // Leaving page 1 leads to page 0, where Back has no target.
    if (index == 1) gtk_widget_set_sensitive(p->button_back, FALSE);
}

GtkWidget* corvane_interface_assistants_assistant_get_button_next(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), nullptr);
    return priv(self)->button_next;
}

GtkWidget* corvane_interface_assistants_assistant_get_button_back(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), nullptr);
    return priv(self)->button_back;
}

// Each call needs a matching end_job with the same cancellable; until then, or until the jobs are
// stopped, the window counts as busy and closing it asks.
void corvane_interface_assistants_assistant_begin_job(Self* self, GCancellable* cancellable, const gchar* question, const gchar* detail,
                                                      const gchar* finished) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    g_return_if_fail(G_IS_CANCELLABLE(cancellable));
    priv(self)->jobs->push_back({corvane::retain(cancellable), corvane::str_or(question), corvane::str_or(detail), corvane::str_or(finished)});
    follow_jobs(self, nullptr);
}

void corvane_interface_assistants_assistant_end_job(Self* self, GCancellable* cancellable) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self));
    auto& jobs = *priv(self)->jobs;
    // A cancellable that is not listed is ignored, which is the normal case for a job that ends
    // after stop_jobs has emptied the list.
    for (auto it = jobs.begin(); it != jobs.end(); ++it)
        if (it->cancellable.get() == cancellable) {
            // Moved out before the erase because follow_jobs still needs the finished text, while
            // the list must already show only what remains.
            const Job ended = std::move(*it);
            jobs.erase(it);
            follow_jobs(self, &ended);
            return;
        }
}

gboolean corvane_interface_assistants_assistant_get_job_running(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), FALSE);
    return !priv(self)->jobs->empty();
}

gboolean corvane_interface_assistants_assistant_ask_before_close(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), FALSE);
    auto* p = priv(self);
    if (p->jobs->empty()) return FALSE;
    // A second close attempt while the question is open keeps the window and opens no further
    // dialog.
    if (p->asking) return TRUE;
    // Set before the dialog is made, since its callback may run before ask_confirm returns and
    // clears the flag.
    p->asking = TRUE;
    const Job& job = p->jobs->back();
    // The question keeps the window object until it is answered; the window itself may go meanwhile.
    // Its second button stops what still runs then ("Close" once nothing does) and closes the window.
    auto question = corvane::ui::ask_confirm(GTK_WIDGET(self), job.question.c_str(), job.detail.c_str(), {_("Cancel"), _("Stop and close")},
                                             [keep = corvane::retain(self)](int answer) {
                                                 Self* self = keep.get();
                                                 priv(self)->asking = FALSE;
                                                 g_clear_object(&priv(self)->question);
                                                 // Buttons count from 0, so 1 is "Stop and close" or,
                                                 // after follow_jobs has rewritten the dialog,
                                                 // "Close". Any other answer keeps the window, and
                                                 // one already being destroyed must not be closed
                                                 // again.
                                                 if (answer != 1 || gtk_widget_in_destruction(GTK_WIDGET(self))) return;
                                                 // Has to come before the close: gtk_window_close
                                                 // goes through close_request again, which would ask
                                                 // anew if a job were still listed.
                                                 stop_jobs(self);
                                                 gtk_window_close(GTK_WINDOW(self));
                                             });
    // An answer that came at once (the question failed) has closed it already.
    if (p->asking) g_set_object(&p->question, question.get());
    return TRUE;
}

// The pointer is borrowed and valid only until the next notice replaces the text.
const gchar* corvane_interface_assistants_assistant_get_last_toast(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(self), nullptr);
    return priv(self)->last_toast;
}
