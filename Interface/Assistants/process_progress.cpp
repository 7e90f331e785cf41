/*
 * Runs the shared part of a process page. The page is built first, schedule_run passes the options
 * on and starts a timer, and the run it starts is framed by begin_run and finish_run, while
 * attach_log lets the main log's lines reach the page. These steps share one ProcessProgress
 * inside the page, so stop_run has to be called on dispose, before that memory goes.
 */
#include "Interface/Assistants/process_progress.hpp"

#include <glib/gi18n-lib.h>

#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Common/main_loop.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Widgets/widget_services.hpp"

namespace corvane::ui::assistant {

namespace {

GtkWidget* start_label(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    return label;
}

// The cursor is set on the root, so it covers the whole window. A page outside a window has no
// root and nothing happens.
void set_cursor(GtkWidget* page, const char* name) {
    GtkRoot* root = gtk_widget_get_root(page);
    if (root) gtk_widget_set_cursor_from_name(GTK_WIDGET(root), name);
}

CorvaneBrennicContractsLogILogger* main_log() {
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    return manager ? corvane_brennic_contracts_log_ilog_manager_get_main(manager) : nullptr;
}

}  // namespace

void build_process_page(CorvaneInterfaceAssistantsBasePage* page, ProcessProgress& parts) {
    corvane_interface_assistants_base_page_set_title(page, _("Process progress"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(page), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(page), 5);
    // The struct starts zeroed, so without this the run would start with no pause. The value is in
    // milliseconds, which gives 3 seconds.
    parts.delay = 3000;
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_box_append(GTK_BOX(top), start_label(_("Data process progress")));
    parts.progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_progress_bar_set_fraction(parts.progress, 0);
    gtk_box_append(GTK_BOX(top), GTK_WIDGET(parts.progress));
    gtk_box_append(GTK_BOX(page), top);
    GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    // The lower box and the log view in it take the spare height, while the bar and the labels
    // keep their own.
    gtk_widget_set_vexpand(bottom, TRUE);
    GtkWidget* label = start_label(_("Data process log"));
    gtk_widget_set_vexpand(label, FALSE);
    gtk_box_append(GTK_BOX(bottom), label);
    parts.log_view = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(corvane_interface_widgets_plain_text_view_new());
    gtk_widget_set_vexpand(GTK_WIDGET(parts.log_view), TRUE);
    gtk_box_append(GTK_BOX(bottom), GTK_WIDGET(parts.log_view));
    gtk_box_append(GTK_BOX(page), bottom);
}

// Does nothing without a handler, so it may be called again. The log lets go of the handler before
// the page drops its own reference.
void detach_log(ProcessProgress& parts) {
    if (!parts.handler) return;
    if (auto* log = main_log()) corvane_brennic_contracts_log_ilogger_delete_handler(log, parts.handler);
    g_clear_object(&parts.handler);
}

// Detaching first keeps a page from having two handlers, which would show each line twice.
void attach_log(ProcessProgress& parts, GObject* page, CorvaneBrennicSupportsLogLogCallback push) {
    detach_log(parts);
    parts.handler = CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_HANDLER(corvane_brennic_supports_log_delegate_handler_new(push, nullptr, page));
    // The threshold is set before the handler joins the log, so no line reaches it unfiltered.
    corvane_brennic_contracts_log_ilog_handler_set_threshold(parts.handler, 2);
    // The program's own bookkeeping: the debug log has it, the page's log (the user's, which takes
    // debug lines too) does not, so it is written before the page's handler listens.
    corvane_brennic_foundation_logging_service_debug(nullptr, "register GUI log handler.");
    if (auto* log = main_log()) corvane_brennic_contracts_log_ilogger_append_handler(log, parts.handler);
}

void append_log(GtkTextView* view, gint level, const gchar* text) {
    // A level without a colour gives null and is written in black.
    CString color(corvane_brennic_contracts_log_log_level_to_color(level));
    // The same clock as the other logs: "13:19:17.557".
    std::string time = corvane::widgets::clock_with_ms();
    // The line is the log's text, shown as text: a name or message holding "<" or "&" stays as it is.
    CString markup(g_markup_printf_escaped("<span foreground=\"%s\">%s   %s\n</span>", color ? color.get() : "black", time.c_str(),
                                           text ? text : ""));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert_markup(buffer, &end, markup.get(), -1);
    // The end is read again after the insertion, so the cursor lands behind the new line.
    gtk_text_buffer_get_end_iter(buffer, &end);
    // This is the buffer's own cursor mark, which place_cursor moves, so the scroll below goes to
    // the new end. A mark is used because GTK can finish scrolling to it after the new line's
    // height is known.
    GtkTextMark* mark = gtk_text_buffer_get_insert(buffer);
    gtk_text_buffer_place_cursor(buffer, &end);
    gtk_text_view_scroll_to_mark(view, mark, 0, TRUE, 0, 0);
}

// The check comes before log_view is touched, since a line may still arrive while the page is
// being torn down.
void push_log(ProcessProgress& parts, gint level, const gchar* text) {
    if (parts.disposed) return;
    append_log(corvane_interface_widgets_plain_text_view_get_view(parts.log_view), level, text);
}

gchar* log_text(const ProcessProgress& parts) { return corvane_interface_widgets_plain_text_view_get_text(parts.log_view); }

// Each option overwrites the engine's entry of the same key, and other entries the engine has
// stay. Without an engine the copy is skipped and the rest runs alike.
void schedule_run(ProcessProgress& parts, CorvaneInterfaceAssistantsBasePage* page, GeeHashMap* options,
                  CorvaneBrennicContractsDataIExporter* engine, std::function<void()> start) {
    if (engine) {
        GeeHashMap* target = corvane_brennic_contracts_data_iexporter_get_options(engine);
        GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(options));
        while (gee_map_iterator_next(it)) {
            // The iterator hands out copies of the key and value, so both are freed after the map
            // has been given them.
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
    ProcessProgress* held = &parts;
    parts.start_source = timeout_once(parts.delay, [held, start = std::move(start)] {
        // Cleared before start runs: the timer has fired, and a stop_run called from within start
        // must not remove a source that is already spent.
        held->start_source = 0;
        start();
    });
}

void begin_run(ProcessProgress& parts, GtkWidget* page) {
    set_cursor(page, "wait");
    corvane::widgets::start_run_bar(parts.progress);
}

// The summary is stored before the page becomes completed, so whatever reacts to that state can
// already read it.
void finish_run(ProcessProgress& parts, CorvaneInterfaceAssistantsBasePage* page, GeeHashMap* options, const std::string& summary,
                bool failed, const char* text) {
    set_option(options, "SUMMARY", summary);
    // The bar owns the text it returns, so it is copied before end_run_bar is given the bar to
    // change.
    const std::string shown = text ? text : corvane::str_or(gtk_progress_bar_get_text(parts.progress));
    corvane::widgets::end_run_bar(parts.progress, failed, gtk_progress_bar_get_fraction(parts.progress), shown.c_str());
    set_cursor(GTK_WIDGET(page), "default");
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// The flag goes up first, so a line logged while the rest is undone is dropped by push_log.
// Removing the pending source matters because its callback points into this struct.
void stop_run(ProcessProgress& parts) {
    parts.disposed = TRUE;
    remove_source(parts.start_source);
    detach_log(parts);
}

}  // namespace corvane::ui::assistant
