// Connecting C++ lambdas to GObject signals.
#pragma once

#include <glib-object.h>
#include <type_traits>
#include <utility>

namespace corvane {
namespace detail {

template <typename F> struct lambda_traits : lambda_traits<decltype(&F::operator())> {};
template <typename C, typename R, typename... A> struct lambda_traits<R (C::*)(A...) const> {
    using ret = R;
    template <typename Fn> static R trampoline(A... args, gpointer data) {
        return (*static_cast<Fn*>(data))(args...);
    }
};
template <typename C, typename R, typename... A> struct lambda_traits<R (C::*)(A...)> : lambda_traits<R (C::*)(A...) const> {};

template <typename Fn> void destroy_fn(gpointer data, GClosure*) { delete static_cast<Fn*>(data); }

}  // namespace detail

// Connects `fn` to `signal` of `instance`. The lambda's parameters must match the signal's
// C signature (instance first, without the trailing user data). Returns the handler id.
template <typename Fn>
gulong on(gpointer instance, const char* signal, Fn&& fn, GConnectFlags flags = GConnectFlags(0)) {
    using F = std::decay_t<Fn>;
    auto* heap = new F(std::forward<Fn>(fn));
    return g_signal_connect_data(instance, signal,
                                 reinterpret_cast<GCallback>(&detail::lambda_traits<F>::template trampoline<F>),
                                 heap, &detail::destroy_fn<F>, flags);
}

}  // namespace corvane
