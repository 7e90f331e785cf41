// Running work on a GTask worker thread with a lambda.
#pragma once

#include <gio/gio.h>
#include <type_traits>
#include <utility>

namespace corvane {
namespace detail {
template <typename F> void thread_cb(GTask* task, gpointer, gpointer data, GCancellable* cancellable) {
    (*static_cast<F*>(data))(task, cancellable);
}
template <typename F> void delete_task_fn(gpointer d) { delete static_cast<F*>(d); }
}  // namespace detail

// Runs `fn(task, cancellable)` on a worker thread; `fn` must end the task with one of the
// g_task_return_* calls. The task's completion callback runs on the caller's main context.
// The task's task-data slot holds the lambda.
template <typename Fn> void run_in_thread(GTask* task, Fn&& fn) {
    using F = std::decay_t<Fn>;
    g_task_set_task_data(task, new F(std::forward<Fn>(fn)), &detail::delete_task_fn<F>);
    g_task_run_in_thread(task, &detail::thread_cb<F>);
}
// Same, blocking the caller until the worker finishes (for the synchronous forms).
template <typename Fn> void run_in_thread_sync(GTask* task, Fn&& fn) {
    using F = std::decay_t<Fn>;
    g_task_set_task_data(task, new F(std::forward<Fn>(fn)), &detail::delete_task_fn<F>);
    g_task_run_in_thread_sync(task, &detail::thread_cb<F>);
}

}  // namespace corvane
