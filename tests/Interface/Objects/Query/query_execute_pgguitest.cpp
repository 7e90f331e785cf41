// Running the SQL worksheet's text against the test server: result pages and message lines in order,
// page reuse, plans, masked secrets, and rows shown while the rest arrive.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <unistd.h>
#include "Interface/DataGrid/igridable.hpp"

using namespace corvane;
using namespace corvane::test;

TEST(QueryExecute, ScriptOfSelectUpdateAndFailureInOrder) {
    QueryFixture f;
    f.db.exec("CREATE TABLE t (id int, name text); INSERT INTO t VALUES (1, 'a'), (2, 'b')");
    const std::string script = "SELECT id, name FROM t ORDER BY id;\nUPDATE t SET name = 'x' WHERE id = 1;\nSELECT 1/0;";
    f.type(script);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(f.book()))) << "the book starts hidden";
    f.run();

    auto lines = f.lines();
    ASSERT_EQ(lines.size(), 5u) << f.all_lines();
    EXPECT_EQ(lines[0], "SQL: " + script);
    EXPECT_EQ(lines[1], "affected rows: 2");
    EXPECT_EQ(lines[2], "affected rows: 1");
    EXPECT_EQ(lines[3].rfind("Failed: ERROR:  ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("division by zero"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].find('\n'), std::string::npos) << "one line, without the server's line end";
    EXPECT_EQ(lines[4], "Nothing of this text was kept: its statements ran as one transaction, which the server rolled back "
                        "when statement 3 failed.");

    EXPECT_EQ(f.titles(), std::vector<std::string>{"Result 1"});
    EXPECT_EQ(f.cell(1, 1, 1), "b");
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(f.model_at(1))), 2u);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(f.book())));
    EXPECT_TRUE(gtk_notebook_get_show_tabs(f.book()));
    EXPECT_TRUE(f.executed.empty()) << "a failed run announces nothing";
    GdkCursor* cursor = gtk_widget_get_cursor(GTK_WIDGET(corvane_interface_contracts_iview_executable_get_view_paned(exe(f.view))));
    ASSERT_TRUE(cursor);
    EXPECT_STREQ(gdk_cursor_get_name(cursor), "default");
    // The batch is one transaction: the failure undid the update.
    EXPECT_EQ(f.db.exec("SELECT name FROM t WHERE id = 1"), "a");
}

TEST(QueryExecute, RunningAgainReusesPagesByPosition) {
    QueryFixture f;
    f.db.exec("CREATE TABLE t (id int); INSERT INTO t VALUES (1), (2)");
    f.type("SELECT 1 AS a; SELECT 2 AS b");
    f.run();
    EXPECT_EQ(f.titles(), (std::vector<std::string>{"Result 1", "Result 2"}));
    ASSERT_EQ(f.executed, std::vector<std::string>{"SELECT 1 AS a; SELECT 2 AS b"});
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_message(sheet(f.view)), "SELECT 1 AS a; SELECT 2 AS b");
    auto* second = f.model_at(2);

    // A selection runs alone; the next run refills page 1 and leaves page 2 as it was.
    f.type("SELECT 3 AS c;\nSELECT 4 AS d");
    f.select(0, 14);
    f.run();
    EXPECT_EQ(f.executed.back(), "SELECT 3 AS c;");
    EXPECT_EQ(f.titles(), (std::vector<std::string>{"Result 1", "Result 2"}));
    EXPECT_EQ(f.column_at(1, 0), "c");
    EXPECT_EQ(f.model_at(2), second);
    EXPECT_EQ(gtk_notebook_get_current_page(f.book()), 1);

    // A table without columns and a count take no page: the next table still is number 1.
    gtk_widget_set_visible(GTK_WIDGET(f.book()), FALSE);
    f.type("SELECT FROM t; UPDATE t SET id = id; SELECT 5 AS e");
    f.run();
    auto lines = f.lines();
    ASSERT_GE(lines.size(), 4u);
    std::vector<std::string> last(lines.end() - 4, lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{"SQL: SELECT FROM t; UPDATE t SET id = id; SELECT 5 AS e", "affected rows: 2",
                                              "affected rows: 2", "affected rows: 1"}));
    EXPECT_EQ(f.column_at(1, 0), "e");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(f.book()))) << "a result shows the book again";

    // Nothing but blanks runs nothing at all.
    size_t before = f.lines().size();
    f.type("  \n\t ");
    f.run();
    EXPECT_EQ(f.lines().size(), before);
}

TEST(QueryExecute, PlansArePagesTitledExplain) {
    QueryFixture f;
    // The shared splitter keeps the semicolon of the string inside its statement.
    f.type("select ';' AS s;; select 2;");
    f.run(QueryFixture::Mode::Explain);
    EXPECT_EQ(f.titles(), (std::vector<std::string>{"Explain 1", "Explain 2"}));
    EXPECT_EQ(f.column_at(1, 0), "QUERY PLAN");
    EXPECT_EQ(f.lines().front().rfind("SQL: EXPLAIN select ';' AS s;", 0), 0u) << f.all_lines();

    f.type("select 1");
    f.run(QueryFixture::Mode::Explain, "JSON");
    EXPECT_NE(f.cell(1, 0, 0).find("\"Plan\""), std::string::npos) << f.cell(1, 0, 0);

    f.run(QueryFixture::Mode::Analyze);
    EXPECT_NE(f.cell(1, 0, 0).find("actual time"), std::string::npos) << f.cell(1, 0, 0);

    // Written in lower case, a plan request is an ordinary result.
    f.type("explain select 1");
    f.run();
    EXPECT_EQ(f.titles().front(), "Result 1");

    // Nothing but semicolons runs the empty text.
    f.executed.clear();
    f.type(" ; ; ");
    f.run(QueryFixture::Mode::Explain);
    EXPECT_EQ(f.executed, std::vector<std::string>{""});
}

TEST(QueryExecute, PasswordLiteralsNeverReachTheMessages) {
    QueryFixture f;
    std::string role = "qv_role_" + std::to_string(getpid());
    f.type("CREATE ROLE " + role + " PASSWORD 'sekrit-one'; DROP ROLE " + role);
    f.run();
    f.type("ALTER ROLE no_such_role_here PASSWORD 'sekrit-two'");
    f.run();
    std::string all = f.all_lines();
    EXPECT_EQ(all.find("sekrit"), std::string::npos) << all;
    EXPECT_NE(all.find("Failed"), std::string::npos) << all;
    std::string message = corvane_interface_contracts_ide_iworksheet_get_message(sheet(f.view));
    EXPECT_EQ(message.find("sekrit"), std::string::npos) << message;
    EXPECT_NE(message.find("PASSWORD"), std::string::npos) << message;
}

TEST(QueryExecute, FirstRowsShowWhileTheRestArrive) {
    QueryFixture f;
    // The last row waits on the server; the ones before it are on their way already.
    f.type("SELECT g, md5(g::text), CASE WHEN g = 5000 THEN pg_sleep(2)::text END FROM generate_series(1, 5000) g");
    bool done = false;
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(
        exe(f.view), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    guint shown = 0;
    ASSERT_TRUE(spin_until([&] {
        if (gtk_notebook_get_n_pages(f.book()) < 2) return false;
        auto* grid = gtk_notebook_get_nth_page(f.book(), 1);
        GtkColumnView* view = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(grid));
        GtkSelectionModel* model = view ? gtk_column_view_get_model(view) : nullptr;
        shown = model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0;
        return shown > 0;
    }, 10000));
    EXPECT_FALSE(done);
    EXPECT_LT(shown, 5000u);
    EXPECT_EQ(f.titles(), std::vector<std::string>{"Result 1"});
    // The "affected rows" line waits for the last row.
    EXPECT_EQ(f.lines().size(), 1u) << f.all_lines();
    ASSERT_TRUE(spin_until([&] { return done; }, 20000));
    EXPECT_EQ(f.lines().back(), "affected rows: 5000");
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(f.model_at(1))), 5000u);
}

// A worksheet that has been shown and left idle (its first result grid is made meanwhile) still
// shows nothing of the results until a run brings its first table: then the results pane comes up
// with the table's rows, as for a run made at once, and the keyboard stays in the editor.
TEST(QueryExecute, AnIdleWorksheetShowsResultsOnlyWithTheFirstTable) {
    QueryFixture f;
    spin_for(300);
    GtkPaned* paned = corvane_interface_contracts_iview_executable_get_view_paned(exe(f.view));
    ASSERT_NE(paned, nullptr);
    GtkWidget* pane = gtk_paned_get_end_child(paned);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(pane));
    EXPECT_EQ(gtk_notebook_get_n_pages(f.book()), 1);
    EXPECT_TRUE(f.titles().empty());

    f.type("SELECT g FROM generate_series(1, 40) g");
    GtkWidget* editor = GTK_WIDGET(corvane_interface_contracts_iview_executable_get_view_editor(exe(f.view))->editor);
    gtk_widget_grab_focus(editor);
    f.run();
    EXPECT_TRUE(gtk_widget_get_visible(pane));
    EXPECT_EQ(f.titles(), std::vector<std::string>{"Result 1"});
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(f.model_at(1))), 40u);
    EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(f.window)), editor);
}

// Five statements run as one text, the third failing: the messages say that the server kept nothing
// of them, and indeed the table the first one made is not there. With a COMMIT in the text, they say
// what the server kept: the statements up to the COMMIT.
TEST(LoadsBackEqual, AScriptFailingInItsThirdStatementSaysNothingWasKept) {
    {
        QueryFixture f;
        f.type("CREATE TABLE made_first (id int);\nINSERT INTO made_first VALUES (1);\nSELECT 1/0;\n"
               "INSERT INTO made_first VALUES (2);\nCREATE TABLE made_last (id int);");
        f.run();
        auto lines = f.lines();
        ASSERT_EQ(lines.size(), 5u) << f.all_lines();
        EXPECT_EQ(lines[1], "affected rows: 0");
        EXPECT_EQ(lines[2], "affected rows: 1");
        EXPECT_EQ(lines[3].rfind("Failed: ERROR:  ", 0), 0u) << lines[3];
        EXPECT_EQ(lines[4], "Nothing of this text was kept: its statements ran as one transaction, which the server rolled back "
                            "when statement 3 failed.");
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM pg_class WHERE relname IN ('made_first', 'made_last')"), "0");
    }
    {
        QueryFixture f;
        f.type("CREATE TABLE committed (id int);\nCOMMIT;\nINSERT INTO committed VALUES (1);\nSELECT 1/0;\nINSERT INTO committed VALUES (2);");
        f.run();
        auto lines = f.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "The server kept what statements 1 to 2 did (statement 2 ended their transaction); what statement 3 did "
                                "was rolled back when statement 4 failed.")
            << f.all_lines();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM committed"), "0");
    }
}
