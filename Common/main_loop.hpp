// Idle and timeout callbacks taking lambdas.
#pragma once

#include <glib.h>
#include <type_traits>
#include <utility>

namespace corvane {
namespace detail {
template <typename F> gboolean once_cb(gpointer d) { (*static_cast<F*>(d))(); return G_SOURCE_REMOVE; }
template <typename F> gboolean repeat_cb(gpointer d) { return (*static_cast<F*>(d))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE; }
template <typename F> void delete_cb(gpointer d) { delete static_cast<F*>(d); }
}  // namespace detail

// Runs `fn` once on the main loop (thread-safe: usable from worker threads).
template <typename Fn> guint idle_once(Fn&& fn, int priority = G_PRIORITY_DEFAULT_IDLE) {
    using F = std::decay_t<Fn>;
    return g_idle_add_full(priority, &detail::once_cb<F>, new F(std::forward<Fn>(fn)), &detail::delete_cb<F>);
}
// Runs `fn` on `context` (or the default one), from any thread.
template <typename Fn> void invoke_on(GMainContext* context, Fn&& fn, int priority = G_PRIORITY_DEFAULT) {
    using F = std::decay_t<Fn>;
    g_main_context_invoke_full(context, priority, &detail::once_cb<F>, new F(std::forward<Fn>(fn)), &detail::delete_cb<F>);
}
// Runs `fn` once after `ms` milliseconds.
template <typename Fn> guint timeout_once(guint ms, Fn&& fn) {
    using F = std::decay_t<Fn>;
    return g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &detail::once_cb<F>, new F(std::forward<Fn>(fn)), &detail::delete_cb<F>);
}
// Runs `fn` every `ms` milliseconds while it returns true.
template <typename Fn> guint timeout_repeat(guint ms, Fn&& fn) {
    using F = std::decay_t<Fn>;
    return g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &detail::repeat_cb<F>, new F(std::forward<Fn>(fn)), &detail::delete_cb<F>);
}
// Removes a source id and zeroes it.
inline void remove_source(guint& id) { if (id) { g_source_remove(id); id = 0; } }

}  // namespace corvane
