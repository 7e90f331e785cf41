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
// Long work done a slice per turn: `fn` (G_SOURCE_CONTINUE while there is more) runs at `priority`
// from an idle, whose id is returned (removing it ends the work, and `notify` gets `data`). Work
// queued behind the window's frames would never run while a frame is always due (anything that
// keeps the window drawing, on a machine whose frames take longer than the screen's refresh): a
// slice that has waited kSliceWaitMs for its turn gets one at the default priority.
constexpr guint kSliceWaitMs = 25;
namespace detail {
struct Slices {
    GSourceFunc fn;
    gpointer data;
    GDestroyNotify notify;
    guint main = 0, watch = 0;
    gint64 last = 0;  // when the last slice ended
    int refs = 2;     // the idle and the watch
    bool ended = false;
};
inline void slices_unref(gpointer d) {
    auto* s = static_cast<Slices*>(d);
    if (--s->refs == 0) delete s;
}
inline gboolean slices_main(gpointer d) {
    auto* s = static_cast<Slices*>(d);
    const gboolean more = s->fn(s->data);
    s->last = g_get_monotonic_time();
    return more;
}
inline void slices_main_gone(gpointer d) {
    auto* s = static_cast<Slices*>(d);
    s->ended = true;
    if (guint watch = std::exchange(s->watch, 0)) g_source_remove(watch);
    if (s->notify) s->notify(s->data);
    slices_unref(s);
}
inline void slices_watch_gone(gpointer d) {
    static_cast<Slices*>(d)->watch = 0;
    slices_unref(d);
}
inline gboolean slices_watch(gpointer d) {
    auto* s = static_cast<Slices*>(d);
    if (s->ended) return G_SOURCE_REMOVE;
    if (g_get_monotonic_time() - s->last < gint64(kSliceWaitMs) * 1000) return G_SOURCE_CONTINUE;
    s->refs++;  // the slice may end the work
    const gboolean more = s->fn(s->data);
    s->last = g_get_monotonic_time();
    if (!more && !s->ended) g_source_remove(s->main);
    const bool go_on = more && !s->ended;
    slices_unref(s);
    return go_on ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
}  // namespace detail
inline guint add_slices(int priority, GSourceFunc fn, gpointer data, GDestroyNotify notify = nullptr) {
    auto* s = new detail::Slices{fn, data, notify};
    s->last = g_get_monotonic_time();
    s->main = g_idle_add_full(priority, &detail::slices_main, s, &detail::slices_main_gone);
    s->watch = g_timeout_add_full(G_PRIORITY_DEFAULT, kSliceWaitMs, &detail::slices_watch, s, &detail::slices_watch_gone);
    return s->main;
}

// Runs `fn` once on the main loop at `priority`, as idle_once does, but through add_slices: when
// frames keep coming it gets its turn after kSliceWaitMs all the same.
template <typename Fn> guint slice_once(Fn&& fn, int priority = G_PRIORITY_DEFAULT_IDLE) {
    using F = std::decay_t<Fn>;
    return add_slices(priority, &detail::once_cb<F>, new F(std::forward<Fn>(fn)), &detail::delete_cb<F>);
}

// Removes a source id and zeroes it.
inline void remove_source(guint& id) { if (id) { g_source_remove(id); id = 0; } }

}  // namespace corvane
