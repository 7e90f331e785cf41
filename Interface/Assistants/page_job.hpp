// A page's reading work (listing tables, comparing) as a job of its assistant window (C++ only):
// closing the window asks about it while it runs, "Stop and close" stops it.
#pragma once

#include <gio/gio.h>
#include <functional>

#include "Common/ref.hpp"
#include "Interface/Assistants/assistant.hpp"

namespace corvane::ui::assistant {

// What closing the window asks while the job runs, and says once it has ended (see begin_job).
struct JobTexts {
    const char* question;
    const char* detail;
    const char* finished;
};

// Begins a job of `window` and gives its cancellable (cancelled by "Stop and close"); end_job ends
// it (`window` may be gone by then, or going: nothing happens then).
Ref<GCancellable> begin_job(CorvaneInterfaceAssistantsAssistant* window, const JobTexts& texts);
void end_job(CorvaneInterfaceAssistantsAssistant* window, GCancellable* cancellable);

// Runs `work(cancellable)` on a worker thread as a job of `window`: `work` heeds the cancellable
// (what it reads stops, its statements are cancelled on the server). Once `work` has returned, on
// the main loop, the job ends and `done(stopped)` runs; `stopped` when the cancellable was cancelled
// meanwhile, and what `work` made is then to be thrown away. `done` keeps what it needs alive (the
// window may be gone by then). Returns the job's cancellable: cancelling it stops the job.
Ref<GCancellable> run_job(CorvaneInterfaceAssistantsAssistant* window, const JobTexts& texts, std::function<void(GCancellable*)> work,
                          std::function<void(bool stopped)> done);

}  // namespace corvane::ui::assistant
