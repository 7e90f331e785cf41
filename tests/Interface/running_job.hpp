// What the tests of windows closed while their job runs share: a table held by another session,
// the close question, and waiting for an object to go.
#pragma once

#include <adwaita.h>
#include <gtest/gtest.h>
#include <string>

#include "Brennic/Contracts/thread_progress.hpp"
#include "Common/ref.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

// A table locked by a session of its own (ACCESS EXCLUSIVE, in an open transaction) until release():
// whatever reads or writes it waits meanwhile.
class HeldTable {
public:
    HeldTable(const std::string& database, const std::string& table) : conn_(pg_connect(database)) {
        pg_exec(conn_, "BEGIN");
        pg_exec(conn_, "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
    }
    ~HeldTable() {
        release();
        PQfinish(conn_);
    }
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;
    void release() {
        if (held_) pg_exec(conn_, "COMMIT");
        held_ = false;
    }

private:
    PGconn* conn_;
    bool held_ = true;
};

// Whether a session of `db` waits for a lock now.
inline bool waits_for_lock(ScratchDb& db) {
    return db.exec("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE datname = pg_catalog.current_database() "
                   "AND wait_event_type = 'Lock'") != "0";
}

// The question shown now whose heading begins with `heading` (waiting for it), or NULL.
inline AdwMessageDialog* wait_question(const std::string& heading, int ms = 10000) {
    AdwMessageDialog* found = nullptr;
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (g_str_has_prefix(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))), heading.c_str()))
                found = ADW_MESSAGE_DIALOG(w);
        return found != nullptr;
    }, ms);
    return found;
}

// Answers a question with its button `index` and closes it, as the button does.
inline void answer(AdwMessageDialog* dialog, int index) {
    adw_message_dialog_response(dialog, std::to_string(index).c_str());
    gtk_window_destroy(GTK_WINDOW(dialog));
}

// Answers a question as a person does: a click through the X server on its button `label`. False
// when the button is not there or the click did not arrive.
inline bool click_answer(AdwMessageDialog* dialog, const std::string& label) {
    GtkWidget* button = find_button(GTK_WIDGET(dialog), label);
    return button && click_real(button);
}

// Whether no question is shown (waiting for the last to go).
inline bool no_question_left(int ms = 10000) {
    return spin_until([] { return visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }, ms);
}

// Whether the job behind `progress` says it finished within `ms` (waiting for it).
inline bool job_ends(CorvaneBrennicContractsThreadProgress* progress, int ms) {
    return spin_until([&] {
        corvane_brennic_contracts_thread_progress_lock(progress);
        const bool finished = progress->finished;
        corvane_brennic_contracts_thread_progress_unlock(progress);
        return finished;
    }, ms);
}

// Watches an object without keeping it.
class Watched {
public:
    explicit Watched(gpointer object) { g_weak_ref_init(&ref_, object); }
    ~Watched() { g_weak_ref_clear(&ref_); }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    bool gone() {
        GObject* held = static_cast<GObject*>(g_weak_ref_get(&ref_));
        if (held) g_object_unref(held);
        return held == nullptr;
    }

private:
    GWeakRef ref_;
};

// Closes `window` as its close button does; the close question that it asks, whose heading begins
// with `heading` (waiting for it), or NULL when the window closed without asking.
inline AdwMessageDialog* close_and_wait_question(GtkWindow* window, const std::string& heading) {
    gtk_window_close(window);
    return wait_question(heading);
}

// Clicks "Stop and close" on the close question of `window`, through the X server: whether the
// question went, and then the window.
inline ::testing::AssertionResult stopped_and_closed(AdwMessageDialog* question, GtkWindow* window) {
    Watched gone(window);
    Watched asked(G_OBJECT(question));
    // A click that lands while a slow machine still lays the question out is taken by no button:
    // the user clicks again.
    for (int tries = 0;; tries++) {
        if (!click_answer(question, "Stop and close")) return ::testing::AssertionFailure() << "the click never reached the button";
        if (no_question_left(tries < 2 ? 5000 : 10000)) break;
        if (tries == 2 || asked.gone()) return ::testing::AssertionFailure() << "the question stayed";
    }
    if (!spin_until([&] { return gone.gone(); }, 10000)) return ::testing::AssertionFailure() << "the window stayed";
    return ::testing::AssertionSuccess();
}

// The close question of `window` left up until its job ended: once it says `finished` (the
// beginning of its heading) and offers "Close" instead of "Stop and close", a click on "Close"
// through the X server closes it, and then the window.
inline ::testing::AssertionResult closed_after_the_end(AdwMessageDialog* question, GtkWindow* window, const std::string& finished) {
    Watched gone(window);
    if (!spin_until([&] { return g_str_has_prefix(str_or(adw_message_dialog_get_heading(question)), finished.c_str()); }, 10000))
        return ::testing::AssertionFailure() << "the question still says: " << str_or(adw_message_dialog_get_heading(question));
    if (find_button(GTK_WIDGET(question), "Stop and close")) return ::testing::AssertionFailure() << "the question still offers to stop";
    // Its new texts resize it at its next frame (and once the X server has taken the new size): the
    // click waits for a frame laid out with them, or it could land where a button was before.
    GtkWidget* dialog = GTK_WIDGET(question);
    int painted = 0;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(dialog);
    gulong counting = clock ? g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, int* n) { ++*n; }), &painted) : 0;
    gtk_widget_queue_resize(dialog);
    const bool laid_out = spin_until([&] { return painted >= 1; }, 5000);
    if (counting) g_signal_handler_disconnect(clock, counting);
    if (!laid_out) return ::testing::AssertionFailure() << "the question was never drawn with its new texts";
    if (!click_answer(question, "Close")) return ::testing::AssertionFailure() << "no click reached a \"Close\" button";
    if (!no_question_left()) return ::testing::AssertionFailure() << "the question stayed";
    if (!spin_until([&] { return gone.gone(); }, 10000)) return ::testing::AssertionFailure() << "the window stayed";
    return ::testing::AssertionSuccess();
}

}  // namespace corvane::test
