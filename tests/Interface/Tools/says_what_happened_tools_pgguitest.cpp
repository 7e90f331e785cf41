// The script executor and the dump tool say what happened, as the server did it: a script's account
// of a transaction it ended AND CHAIN or left open is one account, and its summary and bar agree; a
// file that can't be run says why; a dump that failed says so and keeps the file that was there.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <vector>

#include "Brennic/Meta/meta_object.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// What a run window shows: its messages, its counts and its bar.
struct Shown {
    std::string messages;
    guint64 errors = 0;
    bool bar_failed = false;
    double bar_fraction = 0;
    std::string bar_text;
};

Shown shown_in(GtkWidget* window, CorvaneBrennicContractsThreadProgress* progress) {
    Shown s;
    auto* pane = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(window, [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    CString text(corvane_interface_editor_code_view_get_text(pane));
    s.messages = text ? text.get() : "";
    corvane_brennic_contracts_thread_progress_lock(progress);
    s.errors = progress->error_count;
    corvane_brennic_contracts_thread_progress_unlock(progress);
    GtkWidget* bar = find_widget(window, [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
    if (bar) {
        s.bar_failed = gtk_widget_has_css_class(bar, "failed");
        s.bar_fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar));
        s.bar_text = str_or(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar)));
    }
    return s;
}

std::string summary_of(GtkWidget* window) {
    GtkWidget* label = find_widget(window, [](GtkWidget* w) { return GTK_IS_LABEL(w) && g_str_has_prefix(gtk_label_get_text(GTK_LABEL(w)), "Total:"); });
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

struct Executor {
    ScratchDb db{"swh"};
    Ref<Conn> conn = open_connection(db.name());
    TempDir dir;
    CorvaneInterfaceExecutor* window = corvane_interface_executor_new();

    Executor() {
        corvane_interface_executor_initialize(window, conn.get(), db.name().c_str(), "public");
        gtk_window_present(GTK_WINDOW(window));
    }
    ~Executor() {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        gtk_window_destroy(GTK_WINDOW(window));
        spin_for(10);
    }
    GtkWidget* root() { return GTK_WIDGET(window); }
    GtkWidget* button() { return find_button(root(), "Execute"); }
    GtkEditable* path() { return GTK_EDITABLE(find_widget(root(), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); })); }
    CorvaneBrennicContractsThreadProgress* progress() { return corvane_interface_executor_get_progress(window); }
    bool done() {
        auto* p = progress();
        corvane_brennic_contracts_thread_progress_lock(p);
        const bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button());
    }
    Shown run(const std::string& script) {
        const std::string file = dir.file("script.sql");
        write_file(file, script);
        gtk_editable_set_text(path(), file.c_str());
        g_signal_emit_by_name(button(), "clicked");
        EXPECT_TRUE(spin_until([&] { return done(); }, 30000));
        return shown_in(root(), progress());
    }
};

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

}  // namespace

// Scripts that end after COMMIT AND CHAIN, or inside a transaction of their own: the messages give
// one account of what the server kept, the database holds exactly that, and the summary and the bar
// show a failure exactly when the session took work of the script with it.
TEST(SaysWhatHappened, TheExecutorsAccountOfAChainedOrOpenEndIsTheServersAndItsSummaryAgrees) {
    struct Case {
        const char* name;
        const char* script;
        const char* rows;                  // the values of k afterwards, joined by ","
        guint64 errors;
        std::vector<std::string> said;     // in this order
        std::vector<std::string> unsaid;   // nowhere
    };
    const Case cases[] = {
        {"ends after COMMIT AND CHAIN", "BEGIN;\nINSERT INTO k VALUES (1);\nCOMMIT AND CHAIN;\n", "1", 0,
         {"Statement 3 began a new transaction (AND CHAIN) that held nothing when the session ended",
          "The server kept what statements 1 to 3 did, and nothing else of this script."},
         {"rolled back", "nothing of statement"}},
        {"work after COMMIT AND CHAIN left open", "BEGIN;\nINSERT INTO k VALUES (1);\nCOMMIT AND CHAIN;\nINSERT INTO k VALUES (2);\n", "1", 1,
         {"The session ended inside the transaction that statement 3 began (AND CHAIN), which the server rolled back: nothing of "
          "statement 4 was kept.",
          "The server kept what statements 1 to 3 did, and nothing else of this script."},
         {"nothing of statement 3", "statements 3 to"}},
        {"ends inside its own transaction", "BEGIN;\nINSERT INTO k VALUES (1);\n", "", 1,
         {"The session ended inside the transaction begun at statement 1, which the server rolled back: nothing of statements 1 to 2 "
          "was kept.",
          "Nothing of this script was kept."},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Executor f;
        f.db.exec("CREATE TABLE k (a int)");
        const Shown s = f.run(c.script);
        size_t at = 0;
        for (const auto& line : c.said) {
            const size_t found = s.messages.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n---\n" << s.messages;
            if (found != std::string::npos) at = found + line.size();
        }
        for (const auto& word : c.unsaid) EXPECT_EQ(s.messages.find(word), std::string::npos) << word << "\n---\n" << s.messages;
        EXPECT_EQ(f.db.exec("SELECT coalesce(string_agg(a::text, ',' ORDER BY a), '') FROM k"), c.rows);
        EXPECT_EQ(s.errors, c.errors) << s.messages;
        EXPECT_NE(summary_of(f.root()).find("Error:\u00A0" + std::to_string(c.errors) + " "), std::string::npos) << summary_of(f.root());
        // The bar stands full for a run that lost nothing, and shows a run that did as failed.
        EXPECT_EQ(s.bar_failed, c.errors > 0) << s.bar_text;
        if (c.errors == 0) EXPECT_DOUBLE_EQ(s.bar_fraction, 1.0);
        else EXPECT_NE(s.bar_text.find("error"), std::string::npos) << s.bar_text;
    }
}

// "Execute" on a path that is a folder, a FIFO or nothing at all runs nothing and says why, in a note
// over the window; nothing reaches the server.
TEST(SaysWhatHappened, ExecuteSqlFileOnAFolderAFifoOrNothingSaysWhyItDoesNotRun) {
    Executor f;
    const std::string folder = f.dir.file("scripts");
    ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = f.dir.file("pipe.sql");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {folder, "“" + folder + "” is a folder, not a file"},
        {fifo, "“" + fifo + "” is not a regular file"},
        {f.dir.file("missing.sql"), "“" + f.dir.file("missing.sql") + "” does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        gtk_editable_set_text(f.path(), c.path.c_str());
        g_signal_emit_by_name(f.button(), "clicked");
        AdwMessageDialog* note = wait_question(c.why);
        ASSERT_TRUE(note) << "nothing said";
        EXPECT_NE(std::string(str_or(adw_message_dialog_get_body(note))).find("nothing was sent"), std::string::npos);
        EXPECT_TRUE(gtk_widget_get_sensitive(f.button())) << "a run began";
        gtk_window_destroy(GTK_WINDOW(note));
        ASSERT_TRUE(no_question_left());
    }
    auto* p = f.progress();
    corvane_brennic_contracts_thread_progress_lock(p);
    EXPECT_EQ(p->total_count, 0u) << "a statement ran";
    corvane_brennic_contracts_thread_progress_unlock(p);
}

namespace {

struct Dump {
    ScratchDb db{"swd"};
    Ref<Conn> conn;
    TempDir dir;
    CorvaneInterfaceDumper* window = corvane_interface_dumper_new();

    Dump() {
        db.exec("CREATE TABLE big (id int PRIMARY KEY, label text); INSERT INTO big SELECT g, 'row ' || g FROM generate_series(1, 3000) g");
        conn = open_connection(db.name());
        corvane_interface_dumper_initialize(window, conn.get(), db.name().c_str(), "public", "");
        gtk_window_present(GTK_WINDOW(window));
    }
    ~Dump() {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        gtk_window_destroy(GTK_WINDOW(window));
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
        admin("ALTER DATABASE " + db.name() + " ALLOW_CONNECTIONS true");
        spin_for(10);
    }
    // A statement on a session of the test's own to the server's own database.
    static void admin(const std::string& sql) {
        PGconn* conn = pg_connect();
        pg_exec(conn, sql);
        PQfinish(conn);
    }
    GtkWidget* root() { return GTK_WIDGET(window); }
    GtkWidget* button() { return find_button(root(), "Dump"); }
    GtkTreeListModel* tree() { return corvane_interface_dumper_get_tree(window); }
    guint position(const std::string& name, guint from = 0) {
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(tree())); i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(tree(), i));
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    void expand(guint at) { gtk_tree_list_row_set_expanded(adopt(gtk_tree_list_model_get_row(tree(), at)).get(), TRUE); }
    // Ticks the table "big", as its switch does.
    void tick_big() {
        const guint database = position(db.name());
        expand(database);
        const guint schema = position("public", database);
        expand(schema);
        auto target = adopt(gtk_tree_list_model_get_row(tree(), position("big", schema)));
        GtkWidget* view = find_widget(root(), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
        gtk_widget_activate_action(view, "list.scroll-to-item", "u", position("big", schema));
        GtkWidget* found = nullptr;
        ASSERT_TRUE(spin_until([&] {
            found = find_widget(view, [&](GtkWidget* w) { return GTK_IS_SWITCH(w) && g_object_get_data(G_OBJECT(w), "ListItem") == target.get(); });
            return found != nullptr;
        }));
        gtk_switch_set_active(GTK_SWITCH(found), TRUE);
    }
    CorvaneBrennicContractsThreadProgress* progress() { return corvane_interface_dumper_get_progress(window); }
    bool done() {
        auto* p = progress();
        corvane_brennic_contracts_thread_progress_lock(p);
        const bool drained = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
        corvane_brennic_contracts_thread_progress_unlock(p);
        return drained && gtk_widget_get_sensitive(button());
    }
    void start(const std::string& file) {
        auto* entry = find_widget(root(), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
        gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
        g_signal_emit_by_name(button(), "clicked");
    }
};

}  // namespace

// A dump whose server goes away: the session reading a table ended by the server while it waits, or
// every new session refused. The dump says that it failed (never "Dump work finished"), the file
// that was at its name stays as it was, no file is left beside it, and the bar shows the failure.
TEST(SaysWhatHappened, ADumpWhoseServerGoesAwaySaysItFailedAndKeepsTheFileAtItsName) {
    for (const bool mid_run : {true, false}) {
        SCOPED_TRACE(mid_run ? "the server ends the dump's session mid-run" : "the server refuses the dump's sessions");
        Dump f;
        f.tick_big();
        const std::string file = f.dir.file("workdump.sql");
        write_file(file, "-- the good dump of yesterday\n");
        if (mid_run) {
            HeldTable held(f.db.name(), "big");
            f.start(file);
            ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.db); }, 30000)) << "the dump never came to the table";
            EXPECT_EQ(f.db.exec("SELECT count(pg_catalog.pg_terminate_backend(pid)) FROM pg_catalog.pg_stat_activity "
                                "WHERE datname = pg_catalog.current_database() AND wait_event_type = 'Lock'"),
                      "1");
            held.release();
        } else {
            f.admin("ALTER DATABASE " + f.db.name() + " ALLOW_CONNECTIONS false");
            f.start(file);
        }
        ASSERT_TRUE(spin_until([&] { return f.done(); }, 60000));
        const Shown s = shown_in(f.root(), f.progress());
        EXPECT_EQ(s.messages.find("Dump work finished"), std::string::npos) << s.messages;
        EXPECT_NE(s.messages.find("Dump failed: "), std::string::npos) << s.messages;
        EXPECT_NE(s.messages.find("a file there before is kept as it was"), std::string::npos) << s.messages;
        EXPECT_GE(s.errors, 1u) << s.messages;
        EXPECT_EQ(read_file(file), "-- the good dump of yesterday\n");
        EXPECT_EQ(files_in(f.dir.path()), std::vector<std::string>{"workdump.sql"}) << "a file was left beside the old dump";
        EXPECT_TRUE(s.bar_failed) << s.bar_text;
        EXPECT_NE(s.bar_text.find("error"), std::string::npos) << s.bar_text;
        // Said over the window as well.
        AdwMessageDialog* note = wait_question("The dump could not be written");
        EXPECT_TRUE(note) << s.messages;
        EXPECT_EQ(count_of(s.messages, "Dump failed: "), 1u) << s.messages;
    }
}
