// What the script executor and the dump window share (C++ only, internal): the view of a run read
// from its progress record, the window's frame, the row of the script's path with its file dialog,
// and the type of their run hosts.
#pragma once

#include <adwaita.h>
#include <functional>
#include <string>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Shell/thread_run_host.hpp"

typedef struct _CorvaneInterfaceEditorCodeView CorvaneInterfaceEditorCodeView;

namespace corvane::ui::script_run {

// What the executor and the dump window show of a run, read from the progress record by a 100 ms
// timer on the main loop.
struct RunView {
    GtkLabel* summary = nullptr;
    GtkProgressBar* bar = nullptr;
    CorvaneInterfaceEditorCodeView* messages = nullptr;
    GtkWidget* button = nullptr;
    CorvaneBrennicContractsThreadProgress* progress = nullptr;
    std::string format;       // the translated summary markup
    bool disposed = false;    // set when the window goes: the timer then stops touching it
    std::function<void()> ended;  // called once the timer ends (finished and every message shown)
    GCancellable* running = nullptr;  // stops the run under way (a reference, until the timer ends)
    bool asking = false;              // the close question is open
    Ref<CorvaneInterfaceCompatAlertDialog> question;  // the open close question
    std::string finished;             // what it says once the run has ended
    gint64 started_at = 0;            // when the run under way started (monotonic; watch sets it)
    gint64 ended_at = 0;              // when its end was seen; 0 while it goes
};

// The run under way stops when `cancellable` is cancelled; the view keeps it until the run ended.
void hold_run(RunView* view, GCancellable* cancellable);
// Whether a run is under way (its worker has not finished).
bool run_going(RunView* view);
// Cancels the run under way, if any (the window goes).
void stop_run(RunView* view);
// The window's close (its close button, "Close", Escape) asks first while a run is under way:
// `question` with `detail`; "Stop and close" stops the run and closes the window. A run that ends
// while the question waits makes it say `finished` ("The script has finished. Close the window?"),
// with "Cancel" and "Close".
void ask_before_close(GtkWindow* window, RunView* view, const char* question, const char* detail, const char* finished);

// The summary format ("Total: …") translated.
std::string summary_format();
// The summary markup of counts and a time text.
std::string summary_text(const std::string& format, guint64 total, guint64 processed, guint64 errors, const char* time);
// Starts the timer; it holds a reference to `window` until it ends (finished and every message shown).
void watch(GtkWindow* window, RunView* view);
// One tick of the timer; FALSE when it has ended.
gboolean tick(GtkWindow* window, RunView* view);
// "Summary" row, the progress row and the message group that both windows share.
GtkWidget* summary_group(RunView* view, bool inverted);
GtkWidget* message_group(RunView* view);
// A button row: `start` (suggested) and "Close" (closes the window, asking first while a run is
// under way).
GtkWidget* button_row(GtkWindow* window, const char* start_label, GCallback start_handler);

// The window's frame: its title and default size, modal, closable and resizable, with a vertical
// box inside 5-pixel margins as its child (returned).
GtkWidget* window_box(GtkWindow* window, const char* title, int width, int height);

// The row of the script's path: an entry row titled `title` with a file icon before the text and,
// after it, a flat button (`icon`, `tooltip`) whose "clicked" calls `clicked` with `data`.
AdwEntryRow* path_row(const char* title, const char* icon, const char* tooltip, GCallback clicked, gpointer data);

// The file dialog of the path row, over `window`: a file to open (`save` false) or to write, in the
// Documents folder, with the application's filters and named after the connection's initial
// database. The chosen path goes into `row` and `chosen` runs; a failed dialog is logged and said
// over the window; a dismissed one changes nothing. Once the view is disposed the answer is ignored.
void choose_path(GtkWindow* window, RunView* view, AdwEntryRow* row, CorvaneBrennicContractsDatabaseIConnection* connection,
                 bool save, std::function<void()> chosen);

// The fundamental type `name` of a run host `Host` (the head, then `Run* run`), registered once;
// the last reference deletes the run.
template <typename Host>
GType host_type(const char* name) {
    static gsize type = 0;
    if (g_once_init_enter(&type)) {
        GType registered = corvane::ui::run_host::register_type(name, sizeof(Host),
                                                                [](gpointer host) { delete static_cast<Host*>(host)->run; });
        g_once_init_leave(&type, registered);
    }
    return type;
}

}  // namespace corvane::ui::script_run
