/*
 * Tells the user something or asks for a choice between buttons. Errors, warnings and information
 * all go through note, which first offers the text to a sink set on the widget or on one of its
 * holders, then drops it if the same note is already on screen, and only then opens an alert.
 * Questions go through ask, which wraps the alert in a GTask; the matching finish function reads
 * the index of the chosen button from it, or -1 on failure. The C++ ask_confirm runs on the same
 * path and delivers that index to a std::function.
 */
#include "Interface/Dialogs/message_box.hpp"

#include <memory>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include <adwaita.h>
#include "Interface/Compat/alert_dialog.hpp"

using corvane::Ref;

struct _CorvaneInterfaceDialogsMessageBox {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsMessageBox, corvane_interface_dialogs_message_box, G_TYPE_OBJECT)

static void corvane_interface_dialogs_message_box_class_init(CorvaneInterfaceDialogsMessageBoxClass*) {}
static void corvane_interface_dialogs_message_box_init(CorvaneInterfaceDialogsMessageBox*) {}

CorvaneInterfaceDialogsMessageBox* corvane_interface_dialogs_message_box_new(void) {
    return CORVANE_INTERFACE_DIALOGS_MESSAGE_BOX(g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_MESSAGE_BOX, nullptr));
}

namespace {

// A widget that sits in no window has no root, or one that is not a window; the result is then
// null and the alert opens without a parent.
GtkWindow* parent_of(GtkWidget* widget) {
    if (GTK_IS_WINDOW(widget)) return GTK_WINDOW(widget);
    GtkRoot* root = gtk_widget_get_root(widget);
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

constexpr const char* kNoteSinkKey = "corvane-note-sink";

// The sink that `widget` or the nearest widget holding it has set, when it takes the note.
bool sunk(GtkWidget* widget, const gchar* text, const gchar* detail) {
    // A sink that returns false does not end the search: the note is offered to the next holder
    // up, as far as the top of the widget tree.
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
        if (auto* sink = static_cast<corvane::ui::NoteSink*>(g_object_get_data(G_OBJECT(w), kNoteSinkKey)); sink && *sink)
            if ((*sink)(text, detail)) return true;
    return false;
}

// Whether the same note is on screen already, unanswered: the same failure met twice (by a page and
// by the object tree, say) is told once.
bool showing(const gchar* text, const gchar* detail) {
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0, n = g_list_model_get_n_items(windows); i < n; i++) {
        // The list model hands out a new reference for each item, so it is adopted here and
        // dropped at the end of each round.
        auto window = corvane::adopt(static_cast<GtkWidget*>(g_list_model_get_item(windows, i)));
        if (!ADW_IS_MESSAGE_DIALOG(window.get()) || !gtk_widget_get_visible(window.get())) continue;
        auto* given = corvane_interface_compat_alert_dialog_window_message(GTK_WINDOW(window.get()));
        if (!given) continue;
        if (g_strcmp0(given, text) == 0 &&
            g_strcmp0(corvane::str_or(corvane_interface_compat_alert_dialog_window_detail(GTK_WINDOW(window.get()))), corvane::str_or(detail)) == 0)
            return true;
    }
    return false;
}

}  // namespace

// Whether a visible message dialog has a text beginning with `heading_start`: "Cannot open" finds
// "Cannot open table", but not "Error: Cannot open". Dialogs that carry no alert message are
// judged by their own heading. An empty start matches whichever visible message dialog comes
// first.
bool corvane::ui::note_on_screen(const std::string& heading_start) {
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0, n = g_list_model_get_n_items(windows); i < n; i++) {
        auto window = corvane::adopt(static_cast<GtkWidget*>(g_list_model_get_item(windows, i)));
        if (!ADW_IS_MESSAGE_DIALOG(window.get()) || !gtk_widget_get_visible(window.get())) continue;
        const char* given = corvane_interface_compat_alert_dialog_window_message(GTK_WINDOW(window.get()));
        if (!given) given = adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(window.get()));
        if (std::string(corvane::str_or(given)).rfind(heading_start, 0) == 0) return true;
    }
    return false;
}

namespace {

void note(GtkWidget* widget, const gchar* text, const gchar* detail) {
    // The sink is asked first, so it also receives repeats; the check for duplicates concerns only
    // notes that would open a window.
    if (sunk(widget, text, detail) || showing(text, detail)) return;
    auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(text));
    corvane_interface_compat_alert_dialog_set_detail(alert.get(), detail);
    corvane_interface_compat_alert_dialog_show(alert.get(), parent_of(widget));
}

// What a question holds until it is answered.
struct Question {
    // Not read again: the reference keeps the asking widget alive until the task is done, even if
    // its page is closed meanwhile.
    Ref<GtkWidget> widget;
    Ref<GtkWindow> parent;
};

// Returns the alert shown (see ask_confirm in the header).
Ref<CorvaneInterfaceCompatAlertDialog> ask(GtkWidget* widget, const gchar* text, const gchar* detail, const std::vector<const gchar*>& labels,
                                           GAsyncReadyCallback callback, gpointer user_data, gpointer tag) {
    // This reference to the task passes to the choose callback below, which adopts and so releases
    // it. The Question is task data and goes when the task does.
    GTask* task = g_task_new(nullptr, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag);
    auto* q = new Question{corvane::retain(widget), corvane::retain(parent_of(widget))};
    g_task_set_task_data(task, q, [](gpointer d) { delete static_cast<Question*>(d); });

    auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(text));
    if (detail) corvane_interface_compat_alert_dialog_set_detail(alert.get(), detail);
    std::vector<const gchar*> strv(labels);
    // The button array ends with a null pointer instead of carrying a length.
    strv.push_back(nullptr);
    corvane_interface_compat_alert_dialog_set_buttons(alert.get(), strv.data());
    // The safe answer comes first: it answers Enter, Escape and closing the window.
    corvane_interface_compat_alert_dialog_set_cancel_button(alert.get(), 0);
    corvane_interface_compat_alert_dialog_set_default_button(alert.get(), 0);
    corvane_interface_compat_alert_dialog_choose(alert.get(), q->parent.get(), nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            auto task = corvane::adopt(static_cast<GTask*>(data));
            corvane::Error error;
            gint index = corvane_interface_compat_alert_dialog_choose_finish(
                CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(src), res, error.out());
            // A failure is returned as the plain value -1, not as a task error, so callers see one
            // kind of result: 0 for the first button, 1 for the second, -1 for no answer.
            g_task_return_int(task.get(), error ? -1 : index);
        }, task);
    return alert;
}

// The tag ties a result to the function that started it: a result of ask_proceed given to
// ask_confirm_finish yields -1 with a critical warning.
gint32 answer(GAsyncResult* result, gpointer tag) {
    g_return_val_if_fail(G_IS_TASK(result), -1);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag, -1);
    corvane::Error error;
    gssize index = g_task_propagate_int(G_TASK(result), error.out());
    return error ? -1 : gint32(index);
}

}  // namespace

// The kind of note changes nothing in how it is shown, so an error still on screen also holds back
// a warning with the same text and detail.
void corvane_interface_dialogs_message_box_error(GtkWidget* widget, const gchar* text, const gchar* detail) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(text != NULL);
    g_return_if_fail(detail != NULL);
    note(widget, text, detail);
}

void corvane_interface_dialogs_message_box_warning(GtkWidget* widget, const gchar* text, const gchar* detail) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(text != NULL);
    g_return_if_fail(detail != NULL);
    note(widget, text, detail);
}

void corvane_interface_dialogs_message_box_information(GtkWidget* widget, const gchar* text, const gchar* detail) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(text != NULL);
    g_return_if_fail(detail != NULL);
    note(widget, text, detail);
}

void corvane_interface_dialogs_message_box_ask_confirm(GtkWidget* widget, const gchar* text, const gchar* text_markup,
                                                       const gchar* const* buttons, gint buttons_length1,
                                                       GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(text != NULL);
    g_return_if_fail(text_markup != NULL);
    g_return_if_fail(buttons != NULL || buttons_length1 == 0);
    std::vector<const gchar*> labels;
    for (gint i = 0; i < buttons_length1; i++) {
        // Returns before any task exists, so with a null label the callback is never called.
        g_return_if_fail(buttons[i] != NULL);
        labels.push_back(buttons[i]);
    }
    ask(widget, text, text_markup, labels, callback, user_data,
        reinterpret_cast<gpointer>(corvane_interface_dialogs_message_box_ask_confirm));
}

gint32 corvane_interface_dialogs_message_box_ask_confirm_finish(GAsyncResult* result) {
    return answer(result, reinterpret_cast<gpointer>(corvane_interface_dialogs_message_box_ask_confirm));
}

void corvane_interface_dialogs_message_box_ask_proceed(GtkWidget* widget, const gchar* text,
                                                       const gchar* buttonCancel, const gchar* buttonOK,
                                                       GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(widget != NULL);
    g_return_if_fail(text != NULL);
    g_return_if_fail(buttonCancel != NULL);
    g_return_if_fail(buttonOK != NULL);
    // The order fixes the answers: 0 is cancel, 1 is OK. The null detail leaves the alert without
    // one.
    ask(widget, text, nullptr, {buttonCancel, buttonOK}, callback, user_data,
        reinterpret_cast<gpointer>(corvane_interface_dialogs_message_box_ask_proceed));
}

gint32 corvane_interface_dialogs_message_box_ask_proceed_finish(GAsyncResult* result) {
    return answer(result, reinterpret_cast<gpointer>(corvane_interface_dialogs_message_box_ask_proceed));
}

namespace corvane::ui {

void set_note_sink(GtkWidget* widget, NoteSink sink) {
    g_return_if_fail(GTK_IS_WIDGET(widget));
    // An empty sink stores null, which removes the entry. Either way GObject deletes the sink set
    // before, and it deletes the current one when the widget is finalised.
    g_object_set_data_full(G_OBJECT(widget), kNoteSinkKey, sink ? new NoteSink(std::move(sink)) : nullptr,
                           [](gpointer data) { delete static_cast<NoteSink*>(data); });
}

Ref<CorvaneInterfaceCompatAlertDialog> ask_confirm(GtkWidget* widget, const char* text, const char* detail,
                                                   const std::vector<std::string>& buttons, std::function<void(int)> done) {
    std::vector<const gchar*> labels;
    // These pointers borrow from `buttons`, which outlives the call to ask.
    for (const auto& b : buttons) labels.push_back(b.c_str());
    // The dialog is anchored on a widget: without one, a widget that sits in no window stands in.
    Ref<GtkWidget> anchor = widget ? corvane::retain(widget) : corvane::adopt(GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr))));
    using Answer = std::function<void(int)>;
    // `done` moves to the heap because the answer comes after this function has returned; the
    // callback takes it back and frees it after the one call. The tag is that of the C function,
    // since the callback reads the result through its finish function.
    return ask(anchor.get(), text ? text : "", detail ? detail : "", labels,
               [](GObject*, GAsyncResult* result, gpointer data) {
                   std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
                   const gint32 chosen = corvane_interface_dialogs_message_box_ask_confirm_finish(result);
                   if (*answer) (*answer)(chosen);
               },
               new Answer(std::move(done)), reinterpret_cast<gpointer>(corvane_interface_dialogs_message_box_ask_confirm));
}

}  // namespace corvane::ui
