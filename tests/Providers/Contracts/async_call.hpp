// Drives one GLib asynchronous operation of a value to its end for the tests.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

// `start(callback, user_data)` begins the operation; `finish(source, result, error)` ends it in the
// callback. Checks that the callback comes from the caller's main loop (never inside `start`, and on
// this thread) and returns the operation's error, empty on success.
template <typename Start, typename Finish>
Error run_async(Start start, Finish finish) {
    struct State {
        Finish finish;
        bool done = false;
        GError* error = nullptr;
        GThread* thread = nullptr;
    };
    State state{finish};
    start(+[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<State*>(data);
        s->finish(source, result, &s->error);
        s->thread = g_thread_self();
        s->done = true;
    }, &state);
    EXPECT_FALSE(state.done) << "completed inside the call";
    EXPECT_TRUE(spin_until([&] { return state.done; }));
    EXPECT_EQ(state.thread, g_thread_self());
    return Error(state.error);
}

}  // namespace corvane::test
