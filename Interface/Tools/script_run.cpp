/*
 * Reads a run's shared progress record into a window's summary line, bar and message pane, and
 * builds those widgets and the frame around them. The caller fills the view's format, progress
 * record and button, and the two group builders fill the rest; this must be done before watch
 * starts the timer, since tick uses those pointers without checking them. From then on tick copies
 * the record under its lock until the worker has finished and the message queue is empty. The
 * close question and the file dialog answer later on the main loop, so both look at the view's
 * disposed flag before they touch it.
 */
#include "Interface/Tools/script_run.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Widgets/widget_services.hpp"

using namespace corvane;
using Progress = CorvaneBrennicContractsThreadProgress;

namespace corvane::ui::script_run {

// summary_text passes three unsigned long long values and then a string, so a translation must
// keep these conversions and their order. The minus sign pads on the right: 42 takes twelve
// columns as "42" and ten blanks.
std::string summary_format() {
    return _("Total: <b>%-12llu</b> Processed: <b>%-12llu</b> Error: <b>%-12llu</b> Time: <b>%s</b>");
}

std::string summary_text(const std::string& format, guint64 total, guint64 processed, guint64 errors, const char* time) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The result is set as label markup, so the time must be escaped, while the format's own tags
    // must stay as they are. A null time gives an empty text.
    CString escaped(g_markup_escape_text(time ? time : "", -1));
    CString text(g_strdup_printf(format.c_str(), static_cast<unsigned long long>(total), static_cast<unsigned long long>(processed),
                                 static_cast<unsigned long long>(errors), escaped.get()));
#pragma GCC diagnostic pop
    // A caption stays on the line of its count when the line wraps ("Error:" never ends a line with
    // its number on the next): the blank between them does not break.
    std::string out = text.get();
    // The match starts at the colon, so at + 1 is the blank: in "Total: " the colon is byte 5 and
    // byte 6 is replaced. The new character takes two bytes in UTF-8, and the step of 2 resumes
    // inside it, where the pattern cannot match again.
    for (size_t at = 0; (at = out.find(": <b>", at)) != std::string::npos; at += 2) out.replace(at + 1, 1, "\u00A0");
    return out;
}

// Polls the message queue once per tick and ends only when it is empty afterwards, so the end can
// be seen some ticks after the worker finished. Returning FALSE removes the timer and with it the
// reference to the window.
gboolean tick(GtkWindow* window, RunView* view) {
    if (view->disposed) return FALSE;
    Progress* p = view->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    // The time counts on while a statement waits (for a lock, on a slow server), not only when the
    // worker reports; it stops when the end is seen.
    const gint64 now = g_get_monotonic_time();
    // Set on the first tick that sees the end and then left alone, so the clock stands still while
    // the remaining messages are shown.
    if (p->finished && !view->ended_at) view->ended_at = now;
    // Both times are in microseconds, the unit of GTimeSpan: a start at 5,000,000 and now at
    // 7,500,000 give 2.5 seconds. Without a start time the clock reads 0.
    const GTimeSpan clock = view->started_at ? (view->ended_at ? view->ended_at : now) - view->started_at : 0;
    // The larger of the two is shown: the clock fills in while the worker's own figure lags
    // behind, and a later figure from the worker wins.
    CString time(corvane_brennic_helpers_date_time_helper_format_time_span(MAX(p->elapsed, clock)));
    std::string text = summary_text(view->format, p->total_count, p->processed_count, p->error_count, time.get());
    gtk_label_set_markup(view->summary, text.c_str());
    gtk_progress_bar_pulse(view->bar);
    CString message(corvane_brennic_contracts_thread_progress_poll(p));
    if (message) {
        // Messages carry the server's text and statements from the file: show what is valid.
        CString valid(g_utf8_make_valid(message.get(), -1));
        corvane_interface_editor_code_view_append(view->messages, valid.get());
        corvane_interface_editor_code_view_append(view->messages, "\n");
    }
    // Both are read under the same lock as the poll, so they describe one moment: the queue cannot
    // gain a message between the two reads.
    gboolean finished = p->finished;
    gboolean drained = gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
    // Released before the end steps, because the ended callback may call functions that take this
    // lock themselves, such as run_going.
    corvane_brennic_contracts_thread_progress_unlock(p);
    gtk_widget_set_sensitive(view->button, finished);
    if (finished && drained) {
        // Drops the reference that hold_run took; from here run_going answers false and the window
        // closes without a question.
        g_clear_object(&view->running);
        // The close question waiting for its answer says that the run has ended.
        if (view->question) {
            // The order matches the first set of labels: index 1 still closes the window, so the
            // answer handler in close_request serves both.
            const char* buttons[] = {_("Cancel"), _("Close"), nullptr};
            corvane_interface_compat_alert_dialog_set_buttons(view->question.get(), buttons);
            corvane_interface_compat_alert_dialog_set_detail(view->question.get(), "");
            corvane_interface_compat_alert_dialog_set_message(view->question.get(), view->finished.c_str());
        }
        // The bar stops where the run ended: full, or, with failures, as far as it came and marked
        // as failed.
        corvane_brennic_contracts_thread_progress_lock(p);
        const guint64 total = p->total_count, processed = p->processed_count, errors = p->error_count;
        corvane_brennic_contracts_thread_progress_unlock(p);
        // The count picks the plural form: 1 gives "Ended with 1 error", 3 gives "Ended with 3
        // errors". Without errors the text stays null. The cast to gulong affects the choice of
        // form, not the number printed.
        CString ended(errors ? g_strdup_printf(g_dngettext("corvane", "Ended with %llu error", "Ended with %llu errors", gulong(errors)),
                                               static_cast<unsigned long long>(errors))
                             : nullptr);
        // With 50 of 200 statements processed the fraction is 0.25. A total of 0 gives 0.0 instead
        // of a division by zero.
        corvane::widgets::end_run_bar(view->bar, errors > 0, total ? double(processed) / double(total) : 0.0, ended.get());
        gtk_widget_set_cursor_from_name(GTK_WIDGET(window), "default");
        // Runs last, so the callback finds the bar stopped and the run already released.
        if (view->ended) view->ended();
        return FALSE;
    }
    return TRUE;
}

// The new reference is taken before the old one is dropped, so passing the object already held
// cannot destroy it. Null just releases the current one.
void hold_run(RunView* view, GCancellable* cancellable) {
    if (cancellable) g_object_ref(cancellable);
    if (view->running) g_object_unref(view->running);
    view->running = cancellable;
}

// A cancelled run counts as over even while its worker is still winding down, so a window whose
// run was stopped is not asked about again.
bool run_going(RunView* view) {
    if (!view->running || g_cancellable_is_cancelled(view->running)) return false;
    corvane_brennic_contracts_thread_progress_lock(view->progress);
    const bool finished = view->progress->finished;
    corvane_brennic_contracts_thread_progress_unlock(view->progress);
    return !finished;
}

// Cancelling only signals the worker, which may go on until it notices. The pointer is cleared at
// once, which makes a second call do nothing.
void stop_run(RunView* view) {
    if (view->running) g_cancellable_cancel(view->running);
    g_clear_object(&view->running);
}

namespace {

// Data of the close-request handler. The texts are copies, but the view is only pointed to and
// must outlive the connection.
struct CloseQuestion {
    RunView* view;
    std::string question, detail;
};

// TRUE keeps the window open, FALSE lets GTK close it. The first attempt during a run asks and
// returns TRUE; the answer "Stop and close" calls gtk_window_close, which comes back here and
// finds no run going.
gboolean close_request(GtkWindow* window, gpointer data) {
    auto* asked = static_cast<CloseQuestion*>(data);
    RunView* view = asked->view;
    if (!run_going(view)) return FALSE;
    // Further attempts to close while the question is open are swallowed instead of opening a
    // second one.
    if (view->asking) return TRUE;
    // Set before the question is shown, since the answer may arrive inside that call and resets
    // it.
    view->asking = true;
    // The question keeps the window object until it is answered; the window itself may go meanwhile.
    // Its second button stops the run if it still goes ("Close" once it ended) and closes the window.
    auto shown = corvane::ui::ask_confirm(GTK_WIDGET(window), asked->question.c_str(), asked->detail.c_str(), {_("Cancel"), _("Stop and close")},
                                          [keep = retain(window), view](int answer) {
                                              if (view->disposed) return;
                                              view->asking = false;
                                              view->question = nullptr;
                                              if (answer != 1) return;
                                              // The run must be stopped before the window is
                                              // closed: otherwise the new close-request would see
                                              // it still going and ask again.
                                              stop_run(view);
                                              gtk_window_close(keep.get());
                                          });
    // An answer that came at once (the question failed) has closed it already.
    if (view->asking) view->question = std::move(shown);
    return TRUE;
}

}  // namespace

// The finished text goes into the view, where tick finds it; the other two belong to the handler's
// data, freed when the signal is disconnected. Call it once per window, because a second call
// connects a second handler.
void ask_before_close(GtkWindow* window, RunView* view, const char* question, const char* detail, const char* finished) {
    view->finished = str_or(finished);
    g_signal_connect_data(window, "close-request", G_CALLBACK(close_request), new CloseQuestion{view, question, detail},
                          [](gpointer data, GClosure*) { delete static_cast<CloseQuestion*>(data); }, GConnectFlags(0));
}

// The timer's data: its reference keeps the window object alive between ticks, and the timer's
// destroy function deletes it.
struct Watch {
    Ref<GtkWindow> window;
    RunView* view;
};

// Resets both times so that a further run counts from zero. The record must no longer say finished
// from an earlier run when the first tick comes, or that tick would end the timer at once.
void watch(GtkWindow* window, RunView* view) {
    corvane::widgets::start_run_bar(view->bar);
    view->started_at = g_get_monotonic_time();
    view->ended_at = 0;
    auto* w = new Watch{retain(window), view};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 100, [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            return tick(w->window.get(), w->view);
        },
        w, [](gpointer data) { delete static_cast<Watch*>(data); });
}

// Creates the summary label and the bar and stores them in the view for tick. The view's format
// must already be set, because the first text is built from it with zero counts.
GtkWidget* summary_group(RunView* view, bool inverted) {
    GtkWidget* group = adw_preferences_group_new();
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Summary"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "dialog-information-symbolic");
    view->summary = GTK_LABEL(gtk_label_new(""));
    gtk_label_set_xalign(view->summary, 1.0);
    gtk_label_set_use_markup(view->summary, TRUE);
    // Four padded counts are wider than the window: the line wraps rather than squeezing the title.
    gtk_label_set_wrap(view->summary, TRUE);
    // The alignment set above places the text as a block; this one lines up the wrapped lines
    // inside it.
    gtk_label_set_justify(view->summary, GTK_JUSTIFY_RIGHT);
    gtk_widget_set_hexpand(GTK_WIDGET(view->summary), TRUE);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(view->summary));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    GtkWidget* bar_row = adw_action_row_new();
    view->bar = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_widget_set_valign(GTK_WIDGET(view->bar), GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(GTK_WIDGET(view->bar), TRUE);
    gtk_progress_bar_set_fraction(view->bar, 0.0);
    gtk_progress_bar_set_inverted(view->bar, inverted);
    gtk_progress_bar_set_pulse_step(view->bar, 0.05);
    adw_action_row_add_suffix(ADW_ACTION_ROW(bar_row), GTK_WIDGET(view->bar));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), bar_row);
    std::string text = summary_text(view->format, 0, 0, 0, "00:00:00");
    gtk_label_set_markup(view->summary, text.c_str());
    return group;
}

// Creates the pane that tick appends to. The pane asks for at least 160 pixels of height and no
// particular width.
GtkWidget* message_group(RunView* view) {
    GtkWidget* group = adw_preferences_group_new();
    adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _("Message"));
    view->messages = corvane_interface_editor_code_view_new();
    gtk_widget_set_hexpand(GTK_WIDGET(view->messages), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(view->messages), TRUE);
    gtk_widget_set_size_request(GTK_WIDGET(view->messages), -1, 160);
    if (view->messages->overview) gtk_widget_set_visible(GTK_WIDGET(view->messages->overview), FALSE);
    // A message (the server's words after the time) is read whole: a long line wraps at the pane's
    // edge instead of running out of sight.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view->messages->editor), GTK_WRAP_WORD_CHAR);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(view->messages));
    // The group expands as well as the pane, so that extra height in the window reaches the
    // messages.
    gtk_widget_set_vexpand(group, TRUE);
    return group;
}

// Both signals are connected swapped, so the start handler receives the window as its first
// argument, not the button. "Close" goes through gtk_window_close and so raises the close-request
// that ask_before_close listens to.
GtkWidget* button_row(GtkWindow* window, const char* start_label, GCallback start_handler) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_halign(box, GTK_ALIGN_END);
    GtkWidget* start = gtk_button_new_with_label(start_label);
    gtk_widget_add_css_class(start, "suggested-action");
    gtk_widget_set_size_request(start, 80, -1);
    g_signal_connect_swapped(start, "clicked", start_handler, window);
    GtkWidget* close = gtk_button_new_with_label(_("Close"));
    gtk_widget_add_css_class(close, "destructive-action");
    gtk_widget_set_size_request(close, 80, -1);
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_window_close), window);
    gtk_box_append(GTK_BOX(box), start);
    gtk_box_append(GTK_BOX(box), close);
    return box;
}

// Sets no transient parent; the window becomes the owner of the returned box, and callers just
// append to it.
GtkWidget* window_box(GtkWindow* window, const char* title, int width, int height) {
    gtk_window_set_title(window, title);
    gtk_window_set_default_size(window, width, height);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_deletable(window, TRUE);
    gtk_window_set_resizable(window, TRUE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    // The four margin setters share one signature, so one loop over their addresses serves each
    // side.
    for (auto side : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom})
        side(box, 5);
    gtk_window_set_child(window, box);
    return box;
}

// Unlike in button_row the signal is not swapped: the handler gets the button first and then the
// data, which the row does not own and which must stay valid as long as the button can be clicked.
AdwEntryRow* path_row(const char* title, const char* icon, const char* tooltip, GCallback clicked, gpointer data) {
    auto* row = ADW_ENTRY_ROW(adw_entry_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
    adw_entry_row_add_prefix(row, gtk_image_new_from_icon_name("emblem-documents-symbolic"));
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(button, tooltip);
    g_signal_connect(button, "clicked", clicked, data);
    adw_entry_row_add_suffix(row, button);
    return row;
}

void choose_path(GtkWindow* window, RunView* view, AdwEntryRow* row, CorvaneBrennicContractsDatabaseIConnection* connection,
                 bool save, std::function<void()> chosen) {
    auto* app = corvane_interface_kapplication_get_singleton();
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    // An initial database "shop" suggests "shop.sql"; without a connection the name is just
    // ".sql".
    CString name(g_strdup_printf("%s.sql", server ? str_or(corvane_providers_contracts_server_get_initial(server)) : ""));
    corvane::shell::FileChoice choice{.kind = save ? corvane::shell::FileChoice::Kind::Save : corvane::shell::FileChoice::Kind::Open,
                                      .title = save ? _("Save file") : _("Open file"),
                                      .accept = save ? _("Save") : _("Open"),
                                      .filters = app ? corvane_interface_kapplication_get_filters(app) : nullptr,
                                      .initial_name = name.get(),
                                      .modal = true};
    // The window, and with it the view and the row, stays until the answer.
    corvane::shell::choose_file(window, choice, [keep = retain(window), view, row, chosen = std::move(chosen)](GFile* file, GError* error) {
        if (view->disposed) return;
        if (file) {
            CString path(g_file_get_path(file));
            // A file without a local path gives null here; the entry is then emptied, and the
            // callback still runs.
            gtk_editable_set_text(GTK_EDITABLE(row), path ? path.get() : "");
            // Called after the entry is set, so it can read the new path from the row.
            if (chosen) chosen();
            return;
        }
        // Only a real failure is reported; other errors, such as a dismissed dialog, end here
        // silently.
        if (g_error_matches(error, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED)) {
            corvane_brennic_foundation_logging_service_error(nullptr, "Failed to save the file: %s", error->message);
            CString text(g_strdup_printf(_("Failed to save the file: %s"), error->message));
            auto alert = adopt(corvane_interface_compat_alert_dialog_new(text.get()));
            corvane_interface_compat_alert_dialog_show(alert.get(), keep.get());
        }
    });
}

}  // namespace corvane::ui::script_run
