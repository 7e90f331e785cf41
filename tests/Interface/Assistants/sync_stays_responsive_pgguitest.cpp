// The synchronisation assistants read and compare the databases off the main loop, as jobs of their
// window: while a listing or a comparison waits for a lock another session holds, the window goes on
// answering (a timeout keeps firing), closing it asks, and "Stop and close" cancels the statement on
// the server and sends no further one. A close question left up until the job ends says that it
// has ended.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

// A relation locked ACCESS EXCLUSIVE by a session of its own until release(). Should the program
// block the very loop that would let the test go on, the lock goes by itself after `safety_ms`, so
// that such a test fails instead of waiting forever.
class HeldLock {
public:
    HeldLock(const std::string& database, const std::string& relation, int safety_ms = 60000) : conn_(pg_connect(database)) {
        pid_ = pg_exec(conn_, "SELECT pg_catalog.pg_backend_pid()");
        pg_exec(conn_, "BEGIN");
        pg_exec(conn_, "LOCK TABLE " + relation + " IN ACCESS EXCLUSIVE MODE");
        releaser_ = std::thread([this, safety_ms] {
            std::unique_lock lock(mutex_);
            if (!gone_.wait_for(lock, std::chrono::milliseconds(safety_ms), [this] { return !held_; })) free_locked();
        });
    }
    ~HeldLock() {
        release();
        releaser_.join();
        PQfinish(conn_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        {
            std::lock_guard lock(mutex_);
            free_locked();
        }
        gone_.notify_all();
    }
    const std::string& pid() const { return pid_; }

private:
    void free_locked() {
        if (held_) PQclear(PQexec(conn_, "COMMIT"));
        held_ = false;
    }
    PGconn* conn_;
    std::string pid_;
    std::mutex mutex_;
    std::condition_variable gone_;
    bool held_ = true;
    std::thread releaser_;
};

// Counts the runs of a 20 ms timeout of the main loop.
struct Ticks {
    int count = 0;
    guint id = g_timeout_add(20, [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_CONTINUE;
    }, &count);
    ~Ticks() { g_source_remove(id); }
};

// The statements the server logs for the sessions of one database opened from now on, by process.
class DatabaseStatements {
public:
    explicit DatabaseStatements(ScratchDb& db) : path_(pg_server().host + "/server.log"), database_("{" + db.name() + "} [") {
        db.exec("ALTER DATABASE \"" + db.name() + "\" SET log_statement = 'all'");
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        from_ = in ? std::streamoff(in.tellg()) : 0;
    }
    // The statements the sessions of the database other than `others` (process ids) sent so far, as
    // logged (other tests' databases may log theirs meanwhile).
    std::vector<std::string> sent_by_all_but(const std::set<std::string>& others) const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(from_);
        std::vector<std::string> sent;
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("] LOG:  statement: ");
            const size_t open = line.rfind('[', at);
            if (at == std::string::npos || open == std::string::npos || line.find(database_) == std::string::npos) continue;
            if (!others.count(line.substr(open + 1, at - open - 1))) sent.push_back(line);
        }
        return sent;
    }

private:
    std::string path_;
    std::string database_;  // how the log's lines name the database
    std::streamoff from_ = 0;
};

struct Responsive {
    ScratchDb source{"srs"}, target{"srt"};
    Assistant* assistant = nullptr;
    GWeakRef window;  // the assistant while it lives

    explicit Responsive(CorvaneInterfaceAssistantsTransformTransformMode mode) {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        assistant = corvane_interface_assistants_transform_transform_assistant_new(mode);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1000, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        g_weak_ref_init(&window, assistant);
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
        GtkWidget* carousel = gtk_widget_get_ancestor(GTK_WIDGET(page(0)), ADW_TYPE_CAROUSEL);
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_width(carousel) > 0; }));
    }
    ~Responsive() {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        // Going without the question stops its jobs.
        auto left = adopt(static_cast<GtkWindow*>(g_weak_ref_get(&window)));
        if (left && gtk_widget_get_visible(GTK_WIDGET(left.get()))) gtk_window_destroy(left.get());
        g_weak_ref_clear(&window);
        spin_for(50);
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    void set(const std::string& key, const std::string& value) {
        brennic::meta::map_set(corvane_interface_assistants_assistant_get_options(base()), key.c_str(), value.c_str());
    }
    // The connection page's choices, made directly: both databases with their schemas.
    void connect(const char* source_schema, const char* target_schema) {
        auto source_conn = open_connection(source.name());
        auto target_conn = open_connection(target.name());
        corvane_interface_assistants_transform_transform_assistant_set_server_source(assistant, source_conn.get());
        corvane_interface_assistants_transform_transform_assistant_set_server_target(assistant, target_conn.get());
        set("OPTION|SOURCE|DATABASE", source.name());
        set("OPTION|SOURCE|SCHEMA", source_schema);
        set("OPTION|TARGET|DATABASE", target.name());
        set("OPTION|TARGET|SCHEMA", target_schema);
    }
    // Shows the page at `index` as the carousel does when the user arrives there.
    void show(guint index) {
        GtkWidget* carousel = gtk_widget_get_ancestor(GTK_WIDGET(page(index)), ADW_TYPE_CAROUSEL);
        adw_carousel_scroll_to(ADW_CAROUSEL(carousel), GTK_WIDGET(page(index)), FALSE);
    }
    // Whether a session of `db` waits for a lock now (asked from the other database: a session of a
    // database whose catalogue is locked could not even plan the question).
    bool waits(ScratchDb& db) {
        ScratchDb& asker = &db == &source ? target : source;
        return asker.exec("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE datname = '" + db.name() +
                          "' AND wait_event_type = 'Lock'") != "0";
    }
    // The sessions of the program on `db`: all but those of the test (its own connections, the lock's).
    std::string sessions(ScratchDb& db, const HeldLock& held) {
        ScratchDb& asker = &db == &source ? target : source;
        return asker.exec("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE datname = '" + db.name() +
                          "' AND backend_type = 'client backend' AND pid <> " + held.pid() + " AND pid <> " +
                          std::to_string(PQbackendPID(db.conn())));
    }
    // While the job waits for the lock, the main loop goes on running: the timeout fires again and
    // again, and the job still waits afterwards.
    ::testing::AssertionResult answers_while_waiting(ScratchDb& db) {
        if (!spin_until([&] { return waits(db); }, 30000)) {
            auto alerts = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
            return ::testing::AssertionFailure() << "the job never came to the lock (page " << corvane_interface_assistants_assistant_get_index(base())
                                                 << ", job " << corvane_interface_assistants_assistant_get_job_running(base()) << ", alert "
                                                 << (alerts.empty() ? "none" : str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alerts.front())))) << ")";
        }
        Ticks ticks;
        if (!spin_until([&] { return ticks.count >= 10; }, 10000)) return ::testing::AssertionFailure() << "the main loop stood still";
        if (!waits(db)) return ::testing::AssertionFailure() << "the job stopped waiting by itself";
        if (!corvane_interface_assistants_assistant_get_job_running(base())) return ::testing::AssertionFailure() << "the wait is no job of the window";
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

// The table listing (with pg_class locked on the source) and the data comparison (with the target
// table locked) wait for their lock while the window goes on answering; closing asks, and "Stop and
// close" clicked on the question cancels the waiting statement: no session of the program is left
// on the database.
TEST(SyncStaysResponsive, AListingOrAComparisonWaitingForALockAnswersAndStopAndCloseCancelsIt) {
    struct Case {
        const char* name;
        guint page;        // 1 the table mapping, 2 the result preview
        bool on_target;    // the database whose relation is locked
        const char* relation;
        const char* question;
    };
    for (const Case& c : {Case{"listing", 1, false, "pg_catalog.pg_class", "The tables are still being read."},
                          Case{"comparison", 2, true, "t.big", "The comparison is still running."}}) {
        SCOPED_TRACE(c.name);
        Responsive f(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA);
        f.source.exec("CREATE SCHEMA s; CREATE TABLE s.big (id int PRIMARY KEY, v text);"
                      "INSERT INTO s.big SELECT g, 'v' || g FROM generate_series(1, 1000) g");
        f.target.exec("CREATE SCHEMA t; CREATE TABLE t.big (id int PRIMARY KEY, v text);"
                      "INSERT INTO t.big SELECT g, 'w' || g FROM generate_series(1, 900) g");
        ASSERT_NO_FATAL_FAILURE(f.connect("s", "t"));
        f.set("table|big|NAME", "big");
        ScratchDb& locked = c.on_target ? f.target : f.source;
        HeldLock held(locked.name(), c.relation);
        f.show(c.page);
        EXPECT_TRUE(f.answers_while_waiting(locked));

        GtkWindow* window = GTK_WINDOW(f.assistant);
        AdwMessageDialog* question = close_and_wait_question(window, c.question);
        ASSERT_TRUE(question) << "the window closed without asking";
        f.assistant = nullptr;
        EXPECT_TRUE(stopped_and_closed(question, window));
        EXPECT_TRUE(spin_until([&] { return !f.waits(locked); }, 10000)) << "the statement still waits for the lock";
        EXPECT_TRUE(spin_until([&] { return f.sessions(locked, held) == "0"; }, 10000)) << "a session of the program stayed";
    }
}

// The structure comparison of a schema of 2000 tables, held by a lock on the source's catalogue of
// constraints: the window answers while it waits; "Stop and close" ends it, its session goes, and
// once the lock is free and the job has ended no further statement reached either database.
TEST(SyncStaysResponsive, AStructureComparisonOfThousandsOfTablesAnswersAndStopsSendingNoMore) {
    Responsive f(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE);
    // In batches: one transaction making all of them would take more locks than the server holds
    // while other tests run.
    for (int from = 1; from <= 2000; from += 250)
        f.source.exec("DO $$ BEGIN FOR i IN " + std::to_string(from) + ".." + std::to_string(from + 249) +
                      " LOOP EXECUTE format('CREATE TABLE %I (id int PRIMARY KEY, a text, b int)', 't' || i); END LOOP; END $$");
    ASSERT_NO_FATAL_FAILURE(f.connect("public", "public"));
    DatabaseStatements source_log(f.source), target_log(f.target);
    HeldLock held(f.source.name(), "pg_catalog.pg_constraint");
    const std::set<std::string> tests = {held.pid(), std::to_string(PQbackendPID(f.source.conn())),
                                         std::to_string(PQbackendPID(f.target.conn()))};
    Watched schema_page(f.page(1));
    f.show(1);
    EXPECT_TRUE(f.answers_while_waiting(f.source));

    GtkWindow* window = GTK_WINDOW(f.assistant);
    AdwMessageDialog* question = close_and_wait_question(window, "The comparison is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    f.assistant = nullptr;
    EXPECT_TRUE(stopped_and_closed(question, window));
    EXPECT_TRUE(spin_until([&] { return f.sessions(f.source, held) == "0"; }, 10000)) << "the comparison's session stayed";
    const auto source_sent = source_log.sent_by_all_but(tests), target_sent = target_log.sent_by_all_but(tests);
    EXPECT_FALSE(source_sent.empty()) << "the comparison's statements were not seen";
    held.release();
    // The page goes once its job has ended.
    ASSERT_TRUE(spin_until([&] { return schema_page.gone(); }, 30000)) << "the comparison never ended";
    EXPECT_EQ(source_log.sent_by_all_but(tests), source_sent) << "statements reached the source after the stop";
    EXPECT_EQ(target_log.sent_by_all_but(tests), target_sent) << "statements reached the target after the stop";
}

// The close question left up while the comparison waits, until the comparison ends: it then says that
// the comparison has finished and offers "Close", which closes the window.
TEST(SyncStaysResponsive, TheCloseQuestionLeftUpUntilTheComparisonEndsSaysSoAndCloses) {
    Responsive f(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA);
    f.source.exec("CREATE SCHEMA s; CREATE TABLE s.big (id int PRIMARY KEY, v text); INSERT INTO s.big VALUES (1, 'a')");
    f.target.exec("CREATE SCHEMA t; CREATE TABLE t.big (id int PRIMARY KEY, v text)");
    ASSERT_NO_FATAL_FAILURE(f.connect("s", "t"));
    f.set("table|big|NAME", "big");
    HeldLock held(f.target.name(), "t.big");
    f.show(2);
    ASSERT_TRUE(f.answers_while_waiting(f.target));
    GtkWindow* window = GTK_WINDOW(f.assistant);
    AdwMessageDialog* question = close_and_wait_question(window, "The comparison is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    held.release();
    EXPECT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(f.base()); }, 30000)) << "the comparison never ended";
    EXPECT_TRUE(find_button(GTK_WIDGET(question), "Cancel"));
    f.assistant = nullptr;
    EXPECT_TRUE(closed_after_the_end(question, window, "The comparison has finished."));
}
