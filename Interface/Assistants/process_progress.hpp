// The run and progress part the export and import "Process progress" pages share: the progress bar
// over the main log as the run writes it, the delayed start of the run, the busy cursor, and the
// end of the run that leaves "SUMMARY". C++ only, internal to libquillet.
#pragma once

#include <functional>
#include <gee.h>
#include <gtk/gtk.h>
#include <string>

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Log/ilog_handler.hpp"
#include "Brennic/Supports/Log/delegate_handler.hpp"
#include "Interface/Assistants/base_page.hpp"
#include "Interface/Widgets/plain_text_view.hpp"

namespace corvane::ui::assistant {

// Kept in the page's instance struct (zeroed with it; build_process_page fills it).
struct ProcessProgress {
    GtkProgressBar* progress;
    CorvaneInterfaceWidgetsPlainTextView* log_view;
    CorvaneBrennicContractsLogILogHandler* handler;  // the main log's handler for the page, while attached
    guint start_source;                              // the pending start; dispose removes it
    guint delay;                                     // before the run starts, in milliseconds
    gboolean disposed;
};

// The page's title and widgets: "Data process progress" over its bar, "Data process log" over the log.
void build_process_page(CorvaneInterfaceAssistantsBasePage* page, ProcessProgress& parts);

// Hands the main log's lines to `push` for `page` (replacing a handler attached before), and says so.
void attach_log(ProcessProgress& parts, GObject* page, CorvaneBrennicSupportsLogLogCallback push);
void detach_log(ProcessProgress& parts);

// A log line as a coloured, timed line of `view`, scrolled to.
void append_log(GtkTextView* view, gint level, const gchar* text);
// A log line on the page's log view (nothing once the page is disposed).
void push_log(ProcessProgress& parts, gint level, const gchar* text);
// The log view's text (a new string).
gchar* log_text(const ProcessProgress& parts);

// The page is shown: the assistant's options go to `engine`'s options (when there is one), the page
// is initialized, and `start` runs after the delay unless the page goes first.
void schedule_run(ProcessProgress& parts, CorvaneInterfaceAssistantsBasePage* page, GeeHashMap* options,
                  CorvaneBrennicContractsDataIExporter* engine, std::function<void()> start);

// The run starts: busy cursor and an empty bar.
void begin_run(ProcessProgress& parts, GtkWidget* page);
// The run ended: `summary` as "SUMMARY", the cursor back, the page completed; the bar stands full,
// or, for a run that `failed`, shows as failed where it stopped. `text` goes on the bar (NULL keeps
// the text it has).
void finish_run(ProcessProgress& parts, CorvaneInterfaceAssistantsBasePage* page, GeeHashMap* options, const std::string& summary,
                bool failed = false, const char* text = nullptr);

// dispose: nothing more starts or reaches the page.
void stop_run(ProcessProgress& parts);

}  // namespace corvane::ui::assistant
