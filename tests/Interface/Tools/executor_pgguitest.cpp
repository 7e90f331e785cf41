// The SQL-script executor over a scratch database: scripts run through the window's Execute button,
// counted and reported the way the window shows them, and what they leave in the database.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <string>
#include <unistd.h>

#include "Common/ref.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct Counts {
    guint64 total, processed, errors;
    bool operator==(const Counts& o) const { return total == o.total && processed == o.processed && errors == o.errors; }
};
std::ostream& operator<<(std::ostream& out, const Counts& c) { return out << c.total << "/" << c.processed << "/" << c.errors; }

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

struct ExecutorFixture {
    ScratchDb db{"exe"};
    Ref<Conn> conn = open_connection(db.name());
    TempDir dir;
    CorvaneInterfaceExecutor* window = corvane_interface_executor_new();

    explicit ExecutorFixture(const char* schema = "public") {
        corvane_interface_executor_initialize(window, conn.get(), db.name().c_str(), schema);
        gtk_window_present(GTK_WINDOW(window));
    }
    ~ExecutorFixture() {
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        spin_for(10);
    }
    GtkWidget* root() { return GTK_WIDGET(window); }
    GtkWidget* button() { return find_button(root(), "Execute"); }
    GtkEditable* path() { return GTK_EDITABLE(find_widget(root(), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); })); }
    GtkComboBox* encoding() { return GTK_COMBO_BOX(find_widget(root(), [](GtkWidget* w) { return GTK_IS_COMBO_BOX_TEXT(w); })); }
    CorvaneInterfaceCompatSwitchRow* continue_on_error() {
        return CORVANE_INTERFACE_COMPAT_SWITCH_ROW(find_widget(root(), [](GtkWidget* w) { return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w); }));
    }
    std::string messages() {
        auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(
            find_widget(root(), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
        CString text(corvane_interface_editor_code_view_get_text(view));
        return text.get();
    }
    std::string summary() {
        GtkWidget* label = find_widget(root(), [](GtkWidget* w) {
            return GTK_IS_LABEL(w) && g_str_has_prefix(gtk_label_get_text(GTK_LABEL(w)), "Total:");
        });
        return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
    }
    Counts counts() {
        auto* p = corvane_interface_executor_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
        Counts c{p->total_count, p->processed_count, p->error_count};
        corvane_brennic_contracts_thread_progress_unlock(p);
        return c;
    }
    bool done() {
        auto* p = corvane_interface_executor_get_progress(window);
        corvane_brennic_contracts_thread_progress_lock(p);
        bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button());
    }
    std::string script(const std::string& text, const char* name = "script.sql") {
        std::string file = dir.file(name);
        write_file(file, text);
        return file;
    }
    // Runs the file through the Execute button and waits until the window has shown everything.
    void run(const std::string& file) {
        gtk_editable_set_text(path(), file.c_str());
        g_signal_emit_by_name(button(), "clicked");
        ASSERT_FALSE(gtk_widget_get_sensitive(button()));
        ASSERT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(path())));
        ASSERT_TRUE(spin_until([&] { return done(); }, 20000));
    }
};

const char* kThree = "CREATE TABLE t (a int);\nINSERT INTO missing VALUES (1);\nINSERT INTO t VALUES (1);\n";

TEST(Executor, ContinueOnErrorRunsEveryStatementAndReportsTheFailureOnce) {
    ExecutorFixture f;
    ASSERT_TRUE(corvane_interface_compat_switch_row_get_active(f.continue_on_error()));
    f.run(f.script(kThree));
    EXPECT_EQ(f.counts(), (Counts{3, 3, 1}));
    std::string shown = f.messages();
    EXPECT_EQ(occurrences(shown, "===>"), 1u) << shown;
    EXPECT_NE(shown.find("INSERT INTO missing VALUES (1)\n===>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"missing\" does not exist"), std::string::npos) << shown;
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM t"), "1");
    EXPECT_NE(f.summary().find("Total:\u00A03"), std::string::npos) << f.summary();
}

TEST(Executor, WithoutContinueTheRunStopsAtTheFailureWithAClosingLine) {
    ExecutorFixture f;
    corvane_interface_compat_switch_row_set_active(f.continue_on_error(), FALSE);
    f.run(f.script(kThree));
    EXPECT_EQ(f.counts(), (Counts{2, 2, 1}));
    std::string shown = f.messages();
    size_t statement = shown.find("INSERT INTO missing VALUES (1)\n===>");
    ASSERT_NE(statement, std::string::npos) << shown;
    // Then the closing line: the time and the error's message alone.
    EXPECT_EQ(occurrences(shown, "\"missing\" does not exist"), 2u) << shown;
    EXPECT_EQ(occurrences(shown, "===>"), 1u) << shown;
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM t"), "0");
}

TEST(Executor, QuotesCommentsAndBodiesKeepTheirSemicolonsAndEmptyPiecesAreSkipped) {
    ExecutorFixture f;
    f.run(f.script(
        "CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$ BEGIN PERFORM 1; RETURN 1; END; $$;\n"
        " ;  ;\n"
        "CREATE TABLE s (v text);\n"
        "INSERT INTO s VALUES (E'a;\\'b'); -- a comment; with a semicolon\n"
        "/* block; comment */ INSERT INTO s VALUES ('c;d')"));
    // The last statement has no semicolon and still runs; the empty pieces count nowhere.
    EXPECT_EQ(f.counts(), (Counts{4, 4, 0})) << f.messages();
    EXPECT_EQ(f.db.exec("SELECT f()"), "1");
    EXPECT_EQ(f.db.exec("SELECT string_agg(v, '|' ORDER BY v) FROM s"), "a;'b|c;d");
}

TEST(Executor, ABlankTailEndsTheRunQuietlyAndASecondRunCountsFromZero) {
    ExecutorFixture f;
    std::string file = f.script("SELECT 1;\nSELECT 2;\n\n   \n");
    f.run(file);
    EXPECT_EQ(f.counts(), (Counts{2, 2, 0}));
    f.run(file);
    EXPECT_EQ(f.counts(), (Counts{2, 2, 0}));
    EXPECT_EQ(f.messages().find("===>"), std::string::npos);
}

TEST(Executor, AMissingPathDoesNothing) {
    ExecutorFixture f;
    gtk_editable_set_text(f.path(), f.dir.file("nothing-here.sql").c_str());
    g_signal_emit_by_name(f.button(), "clicked");
    spin_for(300);
    EXPECT_TRUE(gtk_widget_get_sensitive(f.button()));
    EXPECT_EQ(f.counts(), (Counts{0, 0, 0}));
    EXPECT_NE(f.summary().find("Total:\u00A00"), std::string::npos);
}

TEST(Executor, AUtf16ScriptIsConvertedBeforeItIsCutAndPreviewed) {
    ExecutorFixture f;
    const std::string text = "CREATE TABLE u (v text);\nINSERT INTO u VALUES ('señor; café');\n";
    gsize written = 0;
    CString utf16(g_convert(text.data(), gssize(text.size()), "UTF-16", "UTF-8", nullptr, &written, nullptr));
    ASSERT_TRUE(utf16);
    std::string file = f.dir.file("wide.sql");
    write_file(file, std::string(utf16.get(), written));
    ASSERT_TRUE(gtk_combo_box_set_active_id(f.encoding(), "UTF-16"));
    gtk_editable_set_text(f.path(), file.c_str());
    EXPECT_EQ(f.messages().rfind("CREATE TABLE u (v text);", 0), 0u) << f.messages();
    f.run(file);
    EXPECT_EQ(f.counts(), (Counts{2, 2, 0})) << f.messages();
    EXPECT_EQ(f.db.exec("SELECT v FROM u"), "señor; café");
}

TEST(Executor, ThePreviewShowsTheFirst512BytesAsValidText) {
    ExecutorFixture f;
    std::string text = "SELECT '\xff';\n" + std::string(600, 'x');
    std::string file = f.script(text);
    gtk_editable_set_text(f.path(), file.c_str());
    std::string shown = f.messages();
    EXPECT_EQ(shown.rfind("SELECT '\xEF\xBF\xBD';\n", 0), 0u) << shown;
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 'x'), 512 - 12);  // only the first 512 bytes
}

TEST(Executor, TheContextNamesAreShownAsText) {
    ExecutorFixture f("<b>&amp;");
    GtkWidget* label = find_widget(f.root(), [](GtkWidget* w) {
        return GTK_IS_LABEL(w) && g_str_has_prefix(gtk_label_get_text(GTK_LABEL(w)), "Database:");
    });
    ASSERT_TRUE(label);
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(label))), "Database: " + f.db.name() + ", Schema: <b>&amp;");
}

// A database the test names, dropped at the end whether or not the script made it.
struct MadeDb {
    std::string name;
    explicit MadeDb(std::string n) : name(std::move(n)) { drop(); }
    ~MadeDb() { drop(); }
    void drop() {
        PGconn* c = pg_connect("postgres");
        pg_exec(c, "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        PQfinish(c);
    }
    std::string exec(const std::string& sql) {
        PGconn* c = pg_connect(name);
        std::string out = pg_exec(c, sql);
        PQfinish(c);
        return out;
    }
};

const char* kTables = "SELECT coalesce(string_agg(relname, ',' ORDER BY relname), '') FROM pg_class WHERE relname IN "
                      "('here', 'there', 'still_there', 'back_here', 'after')";

TEST(Executor, AConnectLineMovesTheRunIntoTheDatabaseItMadeAndBackAndOtherMetaCommandsAreSkipped) {
    ExecutorFixture f;
    MadeDb made{"Exe Made \xE2\x98\x83 " + std::to_string(getpid())};
    f.run(f.script("CREATE TABLE here (a int);\n"
                   "\\set ON_ERROR_STOP on\n"
                   "/* a dump makes its database */ CREATE DATABASE \"" + made.name + "\";\n"
                   "-- and connects to it\n"
                   "\\connect -reuse-previous=on \"dbname='" + made.name + "'\"\n"
                   "CREATE TABLE there (a int);\n"
                   "\\connect \"host=elsewhere dbname=postgres\"\n"
                   "CREATE TABLE still_there (a int);\n"
                   "\\c " + f.db.name() + "\n"
                   "CREATE TABLE back_here (a int);\n"));
    // Every statement and meta-command counts; only the connection to another server fails.
    EXPECT_EQ(f.counts(), (Counts{9, 9, 1})) << f.messages();
    std::string shown = f.messages();
    EXPECT_NE(shown.find("\\set ON_ERROR_STOP on\n===>skipped"), std::string::npos) << shown;
    EXPECT_NE(shown.find("host=elsewhere"), std::string::npos) << shown;
    EXPECT_EQ(f.db.exec(kTables), "back_here,here");
    EXPECT_EQ(made.exec(kTables), "still_there,there");
}

// A \connect may lead only where the run started or into a database the run itself created: any
// other ends the run at that line, "Continue on error" or not, and nothing after it runs.
TEST(ScriptTarget, AConnectToADatabaseThisRunDidNotCreateEndsTheRun) {
    struct Case {
        const char* name;
        bool create_first;  // the script's own CREATE DATABASE of the target (which fails: it exists)
        bool continue_on_error;
    };
    for (const Case& c : {Case{"existing", false, true}, Case{"create failed", true, true}, Case{"stop on error", false, false}}) {
        SCOPED_TRACE(c.name);
        ExecutorFixture f;
        ScratchDb other{"exo"};
        other.exec("CREATE TABLE keep (a int)");
        corvane_interface_compat_switch_row_set_active(f.continue_on_error(), c.continue_on_error);
        std::string text = "CREATE TABLE here (a int);\n";
        if (c.create_first) text += "CREATE DATABASE \"" + other.name() + "\";\n";
        text += "\\connect -reuse-previous=on \"dbname='" + other.name() + "'\"\n"
                "INSERT INTO keep VALUES (1);\n"
                "CREATE TABLE after (a int);\n";
        f.run(f.script(text));
        const guint64 before = c.create_first ? 2 : 1;
        EXPECT_EQ(f.counts(), (Counts{before + 1, before + 1, before})) << f.messages();
        std::string shown = f.messages();
        const std::string why = "The script connects to \"" + other.name() + "\", which this run did not create";
        EXPECT_NE(shown.find(why), std::string::npos) << shown;
        // The run's closing line says it too.
        EXPECT_NE(shown.rfind(why), shown.find(why)) << shown;
        EXPECT_EQ(other.exec("SELECT count(*) FROM keep"), "0");
        EXPECT_EQ(other.exec(kTables), "");
        EXPECT_EQ(f.db.exec(kTables), "here");
    }
}

// Closing the window while its script waits for a table another session holds: the close asks
// first; "Stop and close" cancels the statement on the server, and no later statement runs.
TEST(JobsOutliveTheirWindow, AScriptClosedWhileItWaitsAsksThenStopsItsStatements) {
    ExecutorFixture f;
    f.db.exec("CREATE TABLE held (n int)");
    const std::string file = f.script("INSERT INTO held VALUES (1);\nINSERT INTO held VALUES (2);\n");
    auto progress = corvane_brennic_contracts_thread_progress_ref(corvane_interface_executor_get_progress(f.window));
    HeldTable held(f.db.name(), "held");
    gtk_editable_set_text(f.path(), file.c_str());
    g_signal_emit_by_name(f.button(), "clicked");
    ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the script never came to the table";

    g_signal_emit_by_name(find_button(f.root(), "Close"), "clicked");
    AdwMessageDialog* question = wait_question("The script is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    Watched window(f.window);
    answer(question, 1);
    f.window = nullptr;
    EXPECT_TRUE(spin_until([&] { return window.gone(); }, 10000)) << "the window stayed";
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(f.db); }, 10000)) << "the statement still waits for the table";
    held.release();
    const bool ended = job_ends(progress, 30000);
    corvane_brennic_contracts_thread_progress_unref(progress);
    ASSERT_TRUE(ended) << "the script never ended";
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM held"), "0");
}

// The close question left up while the script waits for a table another session holds, until the
// script ends: it then says that the script has finished and offers "Close", which closes the
// window; the script's statements ran.
TEST(SyncStaysResponsive, TheExecutorsCloseQuestionLeftUpUntilTheScriptEndsSaysSoAndCloses) {
    ExecutorFixture f;
    f.db.exec("CREATE TABLE held (n int)");
    const std::string file = f.script("INSERT INTO held VALUES (1);\nINSERT INTO held VALUES (2);\n");
    HeldTable held(f.db.name(), "held");
    gtk_editable_set_text(f.path(), file.c_str());
    g_signal_emit_by_name(f.button(), "clicked");
    ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the script never came to the table";
    g_signal_emit_by_name(find_button(f.root(), "Close"), "clicked");
    AdwMessageDialog* question = wait_question("The script is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    held.release();
    GtkWindow* window = GTK_WINDOW(f.window);
    f.window = nullptr;
    EXPECT_TRUE(closed_after_the_end(question, window, "The script has finished."));
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM held"), "2");
}

// A script whose transaction fails before its COMMIT: the server answers the COMMIT with a rollback.
// The run says so at the COMMIT, naming the statement that failed, counts the COMMIT among the
// failures, and ends with what the server kept of the script; the database shows the same.
TEST(OthersWorkKept, AFailingTransactionOfAScriptSaysWhatTheServerKept) {
    struct Case {
        const char* name;
        bool continue_on_error;
        const char* script;
        Counts counts;
        std::vector<std::string> said;  // in this order, among the messages
        const char* rows;               // the values of t in order, joined by ",": "" when t is not there
    };
    const Case cases[] = {
        {"nothing kept", true,
         "BEGIN;\nCREATE TABLE t (a int);\nINSERT INTO t VALUES (1);\nSELECT 1/0;\nINSERT INTO t VALUES (2);\nCOMMIT;\n",
         {6, 6, 3},
         {"INSERT INTO t VALUES (2)\n===>", "COMMIT\n===>Statement 4 failed in this transaction, so the server rolled it back instead "
                                           "of committing it: nothing of statements 1 to 6 was kept.",
          "Nothing of this script was kept."},
         ""},
        {"stopped inside the transaction", false,
         "BEGIN;\nCREATE TABLE t (a int);\nINSERT INTO t VALUES (1);\nSELECT 1/0;\nINSERT INTO t VALUES (2);\nCOMMIT;\n",
         {4, 4, 1},
         {"SELECT 1/0\n===>", "The session ended inside the transaction begun at statement 1, which the server rolled back: nothing of "
                              "statements 1 to 4 was kept.",
          "Nothing of this script was kept.", "division by zero"},
         ""},
        {"kept around the transaction", true,
         "CREATE TABLE t (a int);\nBEGIN;\nINSERT INTO t VALUES (1);\nSELECT 1/0;\nCOMMIT;\nINSERT INTO t VALUES (2);\n",
         {6, 6, 2},
         {"nothing of statements 2 to 5 was kept.", "The server kept what statements 1 and 6 did, and nothing else of this script."},
         "2"},
        {"back to a savepoint", true,
         "BEGIN;\nCREATE TABLE t (a int);\nSAVEPOINT s;\nINSERT INTO t VALUES (1);\nSELECT 1/0;\nROLLBACK TO SAVEPOINT s;\n"
         "INSERT INTO t VALUES (2);\nCOMMIT;\nBEGIN;\nINSERT INTO t VALUES (3);\nSELECT 1/0;\nCOMMIT;\n",
         {12, 12, 3},
         {"COMMIT\n===>Statement 11 failed in this transaction, so the server rolled it back instead of committing it: nothing of "
          "statements 9 to 12 was kept.",
          "The server kept what statements 1 to 3 and 6 to 8 did, and nothing else of this script."},
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutorFixture f;
        corvane_interface_compat_switch_row_set_active(f.continue_on_error(), c.continue_on_error);
        f.run(f.script(c.script));
        EXPECT_EQ(f.counts(), c.counts) << f.messages();
        const std::string shown = f.messages();
        size_t at = 0;
        for (const auto& line : c.said) {
            size_t found = shown.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n---\n" << shown;
            if (found != std::string::npos) at = found + line.size();
        }
        const bool made = f.db.exec("SELECT to_regclass('t') IS NOT NULL") == "t";
        EXPECT_EQ(made ? f.db.exec("SELECT coalesce(string_agg(a::text, ',' ORDER BY a), '') FROM t") : "", c.rows);
        EXPECT_EQ(made, *c.rows != 0);
    }
}

// COMMIT AND CHAIN ends a block in which a statement failed as COMMIT does: the server rolls that
// block back (and begins the next). The run says so there, and its last word names nothing of that
// block as kept, and no statement twice; the database holds what the summary names.
TEST(RunsWhatItShowed, ACommitAndChainAfterAFailureInItsBlockKeepsNothingOfThatBlock) {
    ExecutorFixture f;
    f.run(f.script("CREATE TABLE k (a int PRIMARY KEY);\nINSERT INTO k VALUES (1);\nBEGIN;\nINSERT INTO k VALUES (161);\n"
                   "INSERT INTO k VALUES (1);\nCOMMIT AND CHAIN;\nINSERT INTO k VALUES (7);\nCOMMIT;\n"));
    const std::string shown = f.messages();
    EXPECT_NE(shown.find("COMMIT AND CHAIN\n===>Statement 5 failed in this transaction, so the server rolled it back instead of committing it: "
                         "nothing of statements 3 to 6 was kept."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("The server kept what statements 1 to 2 and 7 to 8 did, and nothing else of this script."), std::string::npos) << shown;
    EXPECT_EQ(f.db.exec("SELECT string_agg(a::text, ',' ORDER BY a) FROM k"), "1,7");
}

}  // namespace

namespace {

// Whether the window `watched` went (waiting for it).
bool window_went(Watched& watched) { return spin_until([&] { return watched.gone(); }, 10000); }

}  // namespace

// A script whose session the server ends while statement 2 waits (the test's own session ends it,
// as an administrator would): with "Continue on error" the run ends there at once and says which
// statements ran; none of the 150 after it is tried.
TEST(SaysWhatItDoes, AnExecutorThatLosesItsConnectionStopsAtOnceSayingWhichStatementsRan) {
    ExecutorFixture f;
    ASSERT_TRUE(corvane_interface_compat_switch_row_get_active(f.continue_on_error()));
    std::string text = "CREATE TABLE lost (a int);\nSELECT pg_advisory_lock(4108);\n";
    for (int i = 0; i < 150; i++) text += "INSERT INTO lost VALUES (" + std::to_string(i) + ");\n";
    const std::string file = f.script(text);
    PGconn* holder = pg_connect(f.db.name());
    pg_exec(holder, "SELECT pg_advisory_lock(4108)");
    gtk_editable_set_text(f.path(), file.c_str());
    g_signal_emit_by_name(f.button(), "clicked");
    ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the script never came to the lock";
    EXPECT_EQ(f.db.exec("SELECT count(pg_catalog.pg_terminate_backend(pid)) FROM pg_catalog.pg_stat_activity "
                        "WHERE datname = pg_catalog.current_database() AND wait_event_type = 'Lock'"),
              "1");
    ASSERT_TRUE(spin_until([&] { return f.done(); }, 30000));
    PQfinish(holder);
    EXPECT_EQ(f.counts(), (Counts{2, 2, 1})) << f.messages();
    const std::string shown = f.messages();
    EXPECT_NE(shown.find("The connection to the server was lost at statement 2: the run ends here.\nWhat ran: statement 1. Statement 2 "
                         "did not complete, and nothing after it was sent."),
              std::string::npos)
        << shown;
    EXPECT_EQ(occurrences(shown, "===>"), 1u) << shown;
    EXPECT_EQ(shown.find("no connection to the server"), std::string::npos) << shown;
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM lost"), "0");
}

// Escape on the executor's window, pressed as a person presses it: while a script runs it asks as
// "Close" does, wherever the focus is, and Escape on the question keeps the window and its run;
// "Stop and close" stops the run. On an idle window Escape closes it.
TEST(SaysWhatItDoes, EscapeOnTheExecutorAsksWhileItRunsAndClosesItWhenIdle) {
    {
        ExecutorFixture f;
        f.db.exec("CREATE TABLE held (n int)");
        const std::string file = f.script("INSERT INTO held VALUES (1);\n");
        HeldTable held(f.db.name(), "held");
        GtkWidget* window = f.root();
        ASSERT_TRUE(real_keys_available(window));
        gtk_editable_set_text(f.path(), file.c_str());
        g_signal_emit_by_name(f.button(), "clicked");
        ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the script never came to the table";

        send_real_key(window, GDK_KEY_Escape);
        AdwMessageDialog* question = wait_question("The script is still running.");
        ASSERT_TRUE(question) << "Escape did nothing";
        send_real_key(GTK_WIDGET(question), GDK_KEY_Escape);
        ASSERT_TRUE(no_question_left());
        spin_for(100);
        EXPECT_TRUE(gtk_widget_get_visible(window));
        EXPECT_TRUE(waits_for_lock(f.db)) << "Cancel stopped the script";

        // The same with the messages in focus.
        GtkWidget* messages = find_widget(window, [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
        ASSERT_TRUE(messages);
        gtk_widget_grab_focus(messages);
        send_real_key(window, GDK_KEY_Escape);
        question = wait_question("The script is still running.");
        ASSERT_TRUE(question) << "Escape in the messages did nothing";
        Watched watched(window);
        f.window = nullptr;
        EXPECT_TRUE(stopped_and_closed(question, GTK_WINDOW(window)));
        EXPECT_TRUE(spin_until([&] { return !waits_for_lock(f.db); }, 10000)) << "the statement still waits for the table";
        EXPECT_TRUE(window_went(watched));
    }
    ExecutorFixture idle;
    GtkWidget* window = idle.root();
    Watched watched(window);
    send_real_key(window, GDK_KEY_Escape);
    EXPECT_TRUE(window_went(watched)) << "Escape left the idle window";
    if (watched.gone()) idle.window = nullptr;
    EXPECT_TRUE(no_question_left());
}
