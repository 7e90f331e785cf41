#include "Interface/Compat/alert_dialog.hpp"

#include <adwaita.h>
#include <algorithm>
#include <glib/gi18n-lib.h>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"

using corvane::Ref;

G_DEFINE_QUARK(gtk-dialog-error-quark, corvane_interface_compat_dialog_error)

gboolean corvane_interface_compat_dialog_error_is_cancel(const GError* error) {
    if (!error) return FALSE;
    if (error->domain == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR)
        return error->code == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED || error->code == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED;
#if GTK_CHECK_VERSION(4, 10, 0)
    if (error->domain == GTK_DIALOG_ERROR) return error->code == GTK_DIALOG_ERROR_DISMISSED || error->code == GTK_DIALOG_ERROR_CANCELLED;
#endif
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

struct _CorvaneInterfaceCompatAlertDialog {
    GObject parent_instance;
};

struct CorvaneInterfaceCompatAlertDialogPrivate {
    std::string message;
    std::string detail;
    std::vector<std::string> labels;
    std::vector<const gchar*> label_ptrs{nullptr};  // NULL-terminated view of `labels`
    gint cancel_button = -1;
    gint default_button = -1;
    bool modal = true;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceCompatAlertDialog, corvane_interface_compat_alert_dialog, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceCompatAlertDialog, corvane_interface_compat_alert_dialog)

namespace {

enum { PROP_0, PROP_MESSAGE, PROP_DETAIL, PROP_BUTTONS, PROP_CANCEL_BUTTON, PROP_DEFAULT_BUTTON, PROP_MODAL, N_PROPS };
GParamSpec* props[N_PROPS];

// The response id of a dismissal without a cancel button; never a button of ours.
constexpr const char* kDismissed = "corvane-dismissed";

// One pending question: completes its task exactly once.
struct Pending {
    Ref<GTask> task;
    GtkWidget* window = nullptr;  // the message dialog, owned by GTK until destroyed
    gulong cancel_id = 0;
    bool done = false;
};

// The pending question rides on its message dialog (a libadwaita window we do not subclass), so
// it lives exactly as long as the window: the one key, and the one setter and getter of it.
constexpr const char* kPendingKey = "corvane-alert-pending";
void set_pending(GtkWidget* window, Pending* p, GDestroyNotify gone) { g_object_set_data_full(G_OBJECT(window), kPendingKey, p, gone); }
Pending* pending_of(gpointer window) { return static_cast<Pending*>(g_object_get_data(G_OBJECT(window), kPendingKey)); }

void finish(Pending* p, gint index, GError* error) {
    if (p->done) {
        if (error) g_error_free(error);
        return;
    }
    p->done = true;
    if (p->cancel_id) {
        g_cancellable_disconnect(g_task_get_cancellable(p->task.get()), p->cancel_id);
        p->cancel_id = 0;
    }
    if (error) g_task_return_error(p->task.get(), error);
    else g_task_return_int(p->task.get(), index);
}

// What the dialog shows of a message and its detail: a libpq status name ("PGRES_FATAL_ERROR",
// followed by " : " and the server's message) says nothing to the user. The text before it, or
// before the server's "ERROR:  " message, says what failed and stays the heading; the server's
// message leads the body. A message too long for a
// heading (the server's text of many lines, say) keeps its first line as the heading, cut at a word
// when even that is long, and the whole message leads the body, which scrolls.
struct Shown {
    std::string heading;
    std::string body;
};

constexpr size_t kHeadingChars = 160;  // characters a heading holds before it moves to the body
constexpr int kHeadingLines = 3;       // lines a heading holds before it moves to the body
constexpr int kNarrowest = 300;        // the width of a message dialog's texts at its narrowest

std::string joined(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "\n\n" + second;
}

Shown fitted(std::string heading, std::string body) {
    const glong chars = g_utf8_strlen(heading.c_str(), -1);
    int lines = 1;
    for (char c : heading) lines += c == '\n';
    if (chars <= glong(kHeadingChars) && lines <= kHeadingLines) return {std::move(heading), std::move(body)};
    std::string first = heading.substr(0, heading.find('\n'));
    if (g_utf8_strlen(first.c_str(), -1) > glong(kHeadingChars)) {
        // Cut at the last blank within the limit (a valid UTF-8 boundary either way).
        const char* cut = g_utf8_offset_to_pointer(first.c_str(), glong(kHeadingChars));
        size_t at = size_t(cut - first.c_str());
        const size_t blank = first.rfind(' ', at);
        if (blank != std::string::npos && blank > at / 2) at = blank;
        first = first.substr(0, at);
        while (!first.empty() && (first.back() == ' ' || first.back() == ':')) first.pop_back();
        first += "\u2026";
    }
    return {first, joined(heading, body)};
}

Shown shown(const std::string& message, const std::string& detail) {
    static GRegex* status = g_regex_new("PGRES_[A-Z_]+( ?: ?)?", GRegexCompileFlags(0), GRegexMatchFlags(0), nullptr);
    GMatchInfo* info = nullptr;
    int start = -1, end = -1;
    if (g_regex_match(status, message.c_str(), GRegexMatchFlags(0), &info)) g_match_info_fetch_pos(info, 0, &start, &end);
    g_match_info_free(info);
    if (start < 0) {
        // The server's message as libpq gives it ("ERROR:  …", with its DETAIL and HINT lines) after
        // the program's sentence of what failed ("Failed to save table: ERROR:  …"): the sentence is
        // the heading, the server's message the body, as for a text with a status name.
        size_t at = message.find("ERROR:  ");
        while (at != std::string::npos && at > 0 && message[at - 1] != ' ' && message[at - 1] != '\n') at = message.find("ERROR:  ", at + 1);
        if (at == std::string::npos) return fitted(message, detail);
        start = end = int(at);
    }
    std::string heading = message.substr(0, size_t(start));
    while (!heading.empty() && (heading.back() == ' ' || heading.back() == ':' || heading.back() == '\n')) heading.pop_back();
    std::string server = message.substr(size_t(end));
    while (!server.empty() && g_ascii_isspace(server.back())) server.pop_back();
    if (heading.empty()) heading = _("The database reported an error");
    return fitted(heading, joined(server, detail));
}

// The texts a dialog was asked to show, as given (its heading and body may show them otherwise):
// what tells the same note from another.
constexpr const char* kGivenMessage = "corvane-alert-message";
constexpr const char* kGivenDetail = "corvane-alert-detail";

[[maybe_unused]] void keep_given(GtkWidget* window, const std::string& message, const std::string& detail) {
    g_object_set_data_full(G_OBJECT(window), kGivenMessage, g_strdup(message.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(window), kGivenDetail, g_strdup(detail.c_str()), g_free);
}

// The height the texts of a dialog may take before they scroll: what the screen leaves beside the
// heading's margins and the buttons.
[[maybe_unused]] int text_height(GtkWindow* parent) {
    GdkDisplay* display = parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    if (parent && gtk_widget_get_realized(GTK_WIDGET(parent)))
        if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(parent))) monitor = gdk_display_get_monitor_at_surface(display, surface);
    Ref<GdkMonitor> first;
    if (!monitor && display) {
        GListModel* monitors = gdk_display_get_monitors(display);
        if (g_list_model_get_n_items(monitors) > 0) {
            first = corvane::adopt(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
            monitor = first.get();
        }
    }
    GdkRectangle area{0, 0, 0, 768};
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
    return std::max(160, area.height - 320);
}

[[maybe_unused]] GtkWidget* find_with_class(GtkWidget* widget, const char* css_class) {
    if (gtk_widget_has_css_class(widget, css_class)) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = find_with_class(c, css_class)) return found;
    return nullptr;
}

// A long text never makes the dialog taller than the screen: its heading and body scroll inside a
// window of at most `height` pixels, and the buttons below them stay in reach.
[[maybe_unused]] void scroll_texts(GtkWidget* window, int height, const std::string& body) {
    GtkWidget* area = find_with_class(window, "message-area");
    GtkWidget* box = area ? gtk_widget_get_parent(area) : nullptr;
    if (!area || !GTK_IS_BOX(box)) return;
    // A body of several lines (the server's text) reads from the left, as it was written.
    GtkWidget* heading = gtk_widget_get_first_child(area);
    GtkWidget* body_label = heading ? gtk_widget_get_next_sibling(heading) : nullptr;
    if (GTK_IS_LABEL(body_label) && std::count(body.begin(), body.end(), '\n') >= kHeadingLines) {
        gtk_label_set_justify(GTK_LABEL(body_label), GTK_JUSTIFY_LEFT);
        gtk_label_set_xalign(GTK_LABEL(body_label), 0);
    }
    auto held = corvane::retain(area);
    gtk_box_remove(GTK_BOX(box), area);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), height);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), area);
    gtk_box_prepend(GTK_BOX(box), scroller);
    // The dialog takes the least height its parts ask for: the texts ask for as much of the height
    // as they fill (at the dialog's narrowest), so that they are read, not hidden behind a scroll bar.
    int natural = 0;
    gtk_widget_measure(area, GTK_ORIENTATION_VERTICAL, kNarrowest, nullptr, &natural, nullptr, nullptr);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroller), std::min(height, natural));
}

// A message dialog is transient for its parent and destroyed with it. GTK 4.8 clears the dialog's
// link to the parent only when that destroys the dialog outright: a dialog someone still holds
// (inside its own "response", say, where the answer closes the parent) keeps the link to the freed
// parent and follows it when it goes later. A parent taken down while someone holds it leaves the
// dialog on screen over nothing. So the dialog lets go of its parent itself: once it is answered,
// and before the parent goes.
struct ParentWatch {
    GtkWindow* parent = nullptr;  // valid while the handlers are connected
    gulong unrealize_id = 0, destroy_id = 0;
};
constexpr const char* kParentKey = "corvane-alert-parent";

void disconnect_watch(gpointer data) {
    auto* watch = static_cast<ParentWatch*>(data);
    g_signal_handler_disconnect(watch->parent, watch->unrealize_id);
    g_signal_handler_disconnect(watch->parent, watch->destroy_id);
    delete watch;
}

// Unties the dialog from its parent: nothing of the parent is touched by the dialog afterwards.
void let_go_of_parent(GtkWidget* window) {
    if (gpointer watch = g_object_steal_data(G_OBJECT(window), kParentKey)) disconnect_watch(watch);
    gtk_window_set_transient_for(GTK_WINDOW(window), nullptr);
}

// The parent goes (destroyed, or its window taken down while someone still holds it): the dialog
// goes first, an open question unanswered.
void parent_going(GtkWidget* window) {
    auto hold = corvane::retain(window);
    let_go_of_parent(window);
    gtk_window_destroy(GTK_WINDOW(window));
    if (Pending* p = pending_of(window))
        finish(p, -1, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED,
                                          "The alert went away unanswered"));
}

void watch_parent(GtkWidget* window, GtkWindow* parent) {
    if (!parent) return;
    auto* watch = new ParentWatch{parent};
    auto going = G_CALLBACK(+[](GtkWidget*, gpointer dialog) { parent_going(GTK_WIDGET(dialog)); });
    watch->unrealize_id = g_signal_connect(parent, "unrealize", going, window);
    watch->destroy_id = g_signal_connect(parent, "destroy", going, window);
    g_object_set_data_full(G_OBJECT(window), kParentKey, watch, disconnect_watch);
    // Answered, the dialog is done with its parent before anyone hears the answer (connected first,
    // so it runs before every other handler of the answer).
    corvane::on(window, "response", [](AdwMessageDialog* dialog, const char*) { let_go_of_parent(GTK_WIDGET(dialog)); });
}

GtkWidget* build_window(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent) {
    auto* d = priv(self);
    Shown text = shown(d->message, d->detail);
    GtkWidget* w = adw_message_dialog_new(parent, text.heading.c_str(), text.body.empty() ? nullptr : text.body.c_str());
    keep_given(w, d->message, d->detail);
    scroll_texts(w, text_height(parent), text.body);
    watch_parent(w, parent);
    auto* md = ADW_MESSAGE_DIALOG(w);
    gtk_window_set_modal(GTK_WINDOW(w), d->modal);
    if (d->labels.empty()) {
        adw_message_dialog_add_response(md, "0", _("_Close"));
        adw_message_dialog_set_default_response(md, "0");
        adw_message_dialog_set_close_response(md, "0");
        return w;
    }
    for (size_t i = 0; i < d->labels.size(); i++) {
        std::string id = std::to_string(i);
        adw_message_dialog_add_response(md, id.c_str(), d->labels[i].c_str());
    }
    const gint n = gint(d->labels.size());
    if (d->default_button >= 0 && d->default_button < n)
        adw_message_dialog_set_default_response(md, std::to_string(d->default_button).c_str());
    else
        adw_message_dialog_set_default_response(md, nullptr);
    if (d->cancel_button >= 0 && d->cancel_button < n)
        adw_message_dialog_set_close_response(md, std::to_string(d->cancel_button).c_str());
    else
        adw_message_dialog_set_close_response(md, kDismissed);
    return w;
}

// The shown message dialog takes the alert's texts as they are now: heading, body and the labels of
// the buttons it has.
[[maybe_unused]] void follow_changes(CorvaneInterfaceCompatAlertDialog* self, GParamSpec*, GtkWidget* window) {
    auto* d = priv(self);
    auto* md = ADW_MESSAGE_DIALOG(window);
    Shown text = shown(d->message, d->detail);
    keep_given(window, d->message, d->detail);
    adw_message_dialog_set_heading(md, text.heading.c_str());
    adw_message_dialog_set_body(md, text.body.c_str());
    for (size_t i = 0; i < d->labels.size(); i++) {
        const std::string id = std::to_string(i);
        if (adw_message_dialog_has_response(md, id.c_str())) adw_message_dialog_set_response_label(md, id.c_str(), d->labels[i].c_str());
    }
}

}  // namespace

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(obj);
    switch (id) {
    case PROP_MESSAGE: corvane_interface_compat_alert_dialog_set_message(self, g_value_get_string(value)); break;
    case PROP_DETAIL: corvane_interface_compat_alert_dialog_set_detail(self, g_value_get_string(value)); break;
    case PROP_BUTTONS:
        corvane_interface_compat_alert_dialog_set_buttons(self, static_cast<const gchar* const*>(g_value_get_boxed(value)));
        break;
    case PROP_CANCEL_BUTTON: corvane_interface_compat_alert_dialog_set_cancel_button(self, g_value_get_int(value)); break;
    case PROP_DEFAULT_BUTTON: corvane_interface_compat_alert_dialog_set_default_button(self, g_value_get_int(value)); break;
    case PROP_MODAL: corvane_interface_compat_alert_dialog_set_modal(self, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(obj));
    switch (id) {
    case PROP_MESSAGE: g_value_set_string(value, d->message.c_str()); break;
    case PROP_DETAIL: g_value_set_string(value, d->detail.c_str()); break;
    case PROP_BUTTONS: g_value_set_boxed(value, d->label_ptrs.data()); break;
    case PROP_CANCEL_BUTTON: g_value_set_int(value, d->cancel_button); break;
    case PROP_DEFAULT_BUTTON: g_value_set_int(value, d->default_button); break;
    case PROP_MODAL: g_value_set_boolean(value, d->modal); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_compat_alert_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_compat_alert_dialog_class_init(CorvaneInterfaceCompatAlertDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->set_property = set_property;
    oc->get_property = get_property;
    oc->finalize = finalize;
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_MESSAGE] = g_param_spec_string("message", nullptr, nullptr, "", rw);
    props[PROP_DETAIL] = g_param_spec_string("detail", nullptr, nullptr, "", rw);
    props[PROP_BUTTONS] = g_param_spec_boxed("buttons", nullptr, nullptr, G_TYPE_STRV, rw);
    props[PROP_CANCEL_BUTTON] = g_param_spec_int("cancel-button", nullptr, nullptr, -1, G_MAXINT, -1, rw);
    props[PROP_DEFAULT_BUTTON] = g_param_spec_int("default-button", nullptr, nullptr, -1, G_MAXINT, -1, rw);
    props[PROP_MODAL] = g_param_spec_boolean("modal", nullptr, nullptr, TRUE, rw);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_compat_alert_dialog_init(CorvaneInterfaceCompatAlertDialog* self) {
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceCompatAlertDialog* corvane_interface_compat_alert_dialog_new(const gchar* message) {
    auto* self = CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(g_object_new(CORVANE_INTERFACE_COMPAT_TYPE_ALERT_DIALOG, nullptr));
    priv(self)->message = corvane::str_or(message);
    return self;
}

const gchar* corvane_interface_compat_alert_dialog_get_message(CorvaneInterfaceCompatAlertDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->message.c_str();
}
void corvane_interface_compat_alert_dialog_set_message(CorvaneInterfaceCompatAlertDialog* self, const gchar* message) {
    g_return_if_fail(self != NULL);
    std::string v = corvane::str_or(message);
    if (v == priv(self)->message) return;
    priv(self)->message = std::move(v);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MESSAGE]);
}
const gchar* corvane_interface_compat_alert_dialog_get_detail(CorvaneInterfaceCompatAlertDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->detail.c_str();
}
void corvane_interface_compat_alert_dialog_set_detail(CorvaneInterfaceCompatAlertDialog* self, const gchar* detail) {
    g_return_if_fail(self != NULL);
    std::string v = corvane::str_or(detail);
    if (v == priv(self)->detail) return;
    priv(self)->detail = std::move(v);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DETAIL]);
}
void corvane_interface_compat_alert_dialog_set_buttons(CorvaneInterfaceCompatAlertDialog* self,
                                                       const gchar* const* labels) {
    g_return_if_fail(self != NULL);
    auto* d = priv(self);
    std::vector<std::string> v;
    for (auto* p = labels; p && *p; p++) v.emplace_back(*p);
    if (v == d->labels) return;
    d->labels = std::move(v);
    d->label_ptrs.clear();
    for (auto& s : d->labels) d->label_ptrs.push_back(s.c_str());
    d->label_ptrs.push_back(nullptr);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_BUTTONS]);
}
const gchar* const* corvane_interface_compat_alert_dialog_get_buttons(CorvaneInterfaceCompatAlertDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->label_ptrs.data();
}
void corvane_interface_compat_alert_dialog_set_cancel_button(CorvaneInterfaceCompatAlertDialog* self, gint button) {
    g_return_if_fail(self != NULL);
    if (priv(self)->cancel_button == button) return;
    priv(self)->cancel_button = button;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_CANCEL_BUTTON]);
}
gint corvane_interface_compat_alert_dialog_get_cancel_button(CorvaneInterfaceCompatAlertDialog* self) {
    g_return_val_if_fail(self != NULL, -1);
    return priv(self)->cancel_button;
}
void corvane_interface_compat_alert_dialog_set_default_button(CorvaneInterfaceCompatAlertDialog* self, gint button) {
    g_return_if_fail(self != NULL);
    if (priv(self)->default_button == button) return;
    priv(self)->default_button = button;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DEFAULT_BUTTON]);
}
gint corvane_interface_compat_alert_dialog_get_default_button(CorvaneInterfaceCompatAlertDialog* self) {
    g_return_val_if_fail(self != NULL, -1);
    return priv(self)->default_button;
}
void corvane_interface_compat_alert_dialog_set_modal(CorvaneInterfaceCompatAlertDialog* self, gboolean modal) {
    g_return_if_fail(self != NULL);
    if (priv(self)->modal == bool(modal)) return;
    priv(self)->modal = modal;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODAL]);
}
gboolean corvane_interface_compat_alert_dialog_get_modal(CorvaneInterfaceCompatAlertDialog* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return priv(self)->modal;
}

#if GTK_CHECK_VERSION(4, 10, 0)
namespace {
GtkAlertDialog* build_real(CorvaneInterfaceCompatAlertDialog* self) {
    auto* d = priv(self);
    Shown text = shown(d->message, d->detail);
    GtkAlertDialog* a = gtk_alert_dialog_new("%s", text.heading.c_str());
    gtk_alert_dialog_set_detail(a, text.body.c_str());
    if (!d->labels.empty()) gtk_alert_dialog_set_buttons(a, d->label_ptrs.data());
    gtk_alert_dialog_set_cancel_button(a, d->cancel_button);
    gtk_alert_dialog_set_default_button(a, d->default_button);
    gtk_alert_dialog_set_modal(a, d->modal);
    return a;
}
}  // namespace

void corvane_interface_compat_alert_dialog_show(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent) {
    g_return_if_fail(self != NULL);
    auto a = corvane::adopt(build_real(self));
    gtk_alert_dialog_show(a.get(), parent);
}

namespace {
// One question on show through GtkAlertDialog, which cannot change once shown: a change of the
// alert takes the dialog down and shows it again with the new texts, for the same caller.
struct Showing {
    Ref<GTask> task;  // the caller's
    Ref<CorvaneInterfaceCompatAlertDialog> alert;
    Ref<GtkWindow> parent;
    Ref<GCancellable> shown;  // takes down the dialog on show now
    gulong notify_id = 0, cancel_id = 0;
    bool changed = false;
};

void show_real(Showing* s);

void real_answered(GObject* src, GAsyncResult* res, gpointer data) {
    auto* s = static_cast<Showing*>(data);
    GError* error = nullptr;
    int index = gtk_alert_dialog_choose_finish(GTK_ALERT_DIALOG(src), res, &error);
    g_object_unref(src);
    if (error && s->changed && g_error_matches(error, GTK_DIALOG_ERROR, GTK_DIALOG_ERROR_CANCELLED)) {
        g_error_free(error);
        s->changed = false;
        show_real(s);
        return;
    }
    g_signal_handler_disconnect(s->alert.get(), s->notify_id);
    if (s->cancel_id) g_cancellable_disconnect(g_task_get_cancellable(s->task.get()), s->cancel_id);
    if (error) {
        g_task_return_new_error(s->task.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, error->code, "%s", error->message);
        g_error_free(error);
    } else {
        g_task_return_int(s->task.get(), index);
    }
    delete s;
}

void show_real(Showing* s) {
    s->shown = corvane::adopt(g_cancellable_new());
    gtk_alert_dialog_choose(build_real(s->alert.get()), s->parent.get(), s->shown.get(), real_answered, s);
}
}  // namespace

void corvane_interface_compat_alert_dialog_choose(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent,
                                                  GCancellable* cancellable, GAsyncReadyCallback callback,
                                                  gpointer user_data) {
    g_return_if_fail(self != NULL);
    auto* s = new Showing;
    s->task = corvane::adopt(g_task_new(self, cancellable, callback, user_data));
    s->alert = corvane::retain(self);
    s->parent = corvane::retain(parent);
    s->notify_id = g_signal_connect(self, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                                        auto* s = static_cast<Showing*>(data);
                                        s->changed = true;
                                        g_cancellable_cancel(s->shown.get());
                                    }), s);
    show_real(s);
    // The caller's cancel takes the dialog down for good.
    if (cancellable)
        s->cancel_id = g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer data) {
                                                 g_cancellable_cancel(static_cast<Showing*>(data)->shown.get());
                                             }), s, nullptr);
}
#else
void corvane_interface_compat_alert_dialog_show(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent) {
    g_return_if_fail(self != NULL);
    GtkWidget* w = build_window(self, parent);
    gtk_window_present(GTK_WINDOW(w));
}

void corvane_interface_compat_alert_dialog_choose(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent,
                                                  GCancellable* cancellable, GAsyncReadyCallback callback,
                                                  gpointer user_data) {
    g_return_if_fail(self != NULL);
    auto* p = new Pending;
    p->task = corvane::adopt(g_task_new(self, cancellable, callback, user_data));
    g_task_set_source_tag(p->task.get(), reinterpret_cast<gpointer>(corvane_interface_compat_alert_dialog_choose));
    g_task_set_check_cancellable(p->task.get(), FALSE);  // a cancellation is reported in our own domain
    if (g_cancellable_set_error_if_cancelled(cancellable, nullptr)) {
        finish(p, -1, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                          CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED, "Cancelled by application"));
        delete p;
        return;
    }
    p->window = build_window(self, parent);
    const gint n = gint(priv(self)->labels.size());
    // The pending state lives as long as the window; the task completes on the first of
    // response, cancellation or destruction.
    set_pending(p->window, p, [](gpointer data) {
        auto* p = static_cast<Pending*>(data);
        finish(p, -1, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                          CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED, "The alert went away unanswered"));
        delete p;
    });
    // A change of the question while it is shown reaches the dialog (for as long as the window lives).
    g_signal_connect_object(self, "notify", G_CALLBACK(follow_changes), p->window, GConnectFlags(0));
    // The dialog has let go of its parent by now (watch_parent): the answer may close that window at once.
    corvane::on(p->window, "response", [p, n](AdwMessageDialog*, const char* response) {
        if (g_strcmp0(response, kDismissed) == 0) {
            finish(p, -1, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                              CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED, "Dismissed by user"));
            return;
        }
        gchar* end = nullptr;
        gint64 index = g_ascii_strtoll(response ? response : "", &end, 10);
        if (!response || end == response || *end || index < 0 || (n > 0 && index >= n)) {
            finish(p, -1, g_error_new(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED,
                                      "Unknown response \"%s\"", response ? response : ""));
            return;
        }
        finish(p, gint(index), nullptr);
    });
    if (cancellable) {
        p->cancel_id = g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer data) {
            // Runs on the thread that cancels; the window is closed on the main loop.
            auto* win = static_cast<GtkWidget*>(data);
            g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer w) -> gboolean {
                auto* p = pending_of(w);
                let_go_of_parent(GTK_WIDGET(w));
                gtk_window_destroy(GTK_WINDOW(w));
                if (p && !p->done)
                    finish(p, -1, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                                      CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED,
                                                      "Cancelled by application"));
                return G_SOURCE_REMOVE;
            }, g_object_ref(win), g_object_unref);
        }), p->window, nullptr);
    }
    gtk_window_present(GTK_WINDOW(p->window));
}
#endif

const gchar* corvane_interface_compat_alert_dialog_window_message(GtkWindow* window) {
    return window ? static_cast<const gchar*>(g_object_get_data(G_OBJECT(window), kGivenMessage)) : nullptr;
}

const gchar* corvane_interface_compat_alert_dialog_window_detail(GtkWindow* window) {
    return window ? static_cast<const gchar*>(g_object_get_data(G_OBJECT(window), kGivenDetail)) : nullptr;
}

gint corvane_interface_compat_alert_dialog_choose_finish(CorvaneInterfaceCompatAlertDialog* self,
                                                         GAsyncResult* result, GError** error) {
    g_return_val_if_fail(self != NULL, -1);
    g_return_val_if_fail(g_task_is_valid(result, self), -1);
    GError* local = nullptr;
    gssize index = g_task_propagate_int(G_TASK(result), &local);
    if (local) {
        g_propagate_error(error, local);
        return -1;
    }
    return gint(index);
}
