/*
 * Runs a page's work on a worker thread while its assistant window knows about it as a job.
 * run_job registers the job, packs what the finish needs into a Pending and starts the task;
 * worked then ends the job and reports whether it was cancelled. Both sides share one cancellable.
 */
#include "Interface/Assistants/page_job.hpp"

#include <memory>
#include "Common/task.hpp"

namespace corvane::ui::assistant {

Ref<GCancellable> begin_job(CorvaneInterfaceAssistantsAssistant* window, const JobTexts& texts) {
    auto cancellable = adopt(g_cancellable_new());
    if (window) corvane_interface_assistants_assistant_begin_job(window, cancellable.get(), texts.question, texts.detail, texts.finished);
    return cancellable;
}

void end_job(CorvaneInterfaceAssistantsAssistant* window, GCancellable* cancellable) {
    if (window) corvane_interface_assistants_assistant_end_job(window, cancellable);
}

namespace {

struct Pending {
    // Weak, so a running job does not keep a closed window alive.
    GWeakRef window;
    Ref<GCancellable> cancellable;
    std::function<void(bool)> done;
    Pending() { g_weak_ref_init(&window, nullptr); }
    ~Pending() { g_weak_ref_clear(&window); }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
};

void worked(GObject*, GAsyncResult*, gpointer data) {
    // Takes ownership back from the task's user data, freeing it when this callback returns.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    auto window = adopt(static_cast<CorvaneInterfaceAssistantsAssistant*>(g_weak_ref_get(&pending->window)));
    end_job(window.get(), pending->cancellable.get());
    // Read only now, so a cancel arriving after the work finished still counts as stopped.
    if (pending->done) pending->done(g_cancellable_is_cancelled(pending->cancellable.get()));
}

}  // namespace

Ref<GCancellable> run_job(CorvaneInterfaceAssistantsAssistant* window, const JobTexts& texts, std::function<void(GCancellable*)> work,
                          std::function<void(bool stopped)> done) {
    auto* pending = new Pending;
    g_weak_ref_set(&pending->window, window);
    pending->cancellable = begin_job(window, texts);
    pending->done = std::move(done);
    // The completion waits for the worker: the job ends once nothing of it runs any more.
    GTask* task = g_task_new(nullptr, nullptr, worked, pending);
    // The worker gets its own reference to the cancellable and never touches pending.
    run_in_thread(task, [work = std::move(work), cancellable = pending->cancellable](GTask* t, GCancellable*) {
        work(cancellable.get());
        g_task_return_boolean(t, TRUE);
    });
    g_object_unref(task);
    return pending->cancellable;
}

}  // namespace corvane::ui::assistant
