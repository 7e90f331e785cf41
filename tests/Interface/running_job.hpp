// What the tests of windows closed while their job runs share: a table held by another session,
// the close question, and waiting for an object to go.
#pragma once

#include <adwaita.h>
#include <gtest/gtest.h>
#include <string>

#include "Brennic/Contracts/thread_progress.hpp"
#include "Common/ref.hpp"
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

}  // namespace corvane::test
