// Work stays on the database and the session where the user started it, in the running program on
// three databases of one server holding same-named tables: an open transaction survives a click in
// the object tree (a worksheet's on its own session; one on the workspace's connection unless the
// user ends it); the server's warnings reach the message pane; restored
// worksheets run where they were saved; the status bar and the tabs name where each page works; the
// tree lists another database's schemas by its triangle; truncate is offered where it empties a
// table; the status texts of the object list, the history and the search name the right place.
#include "tests/Interface/tree_workspace.hpp"

#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/DataGrid/istorable.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Ws = CorvaneInterfaceContractsIdeIWorkspace;

// Two databases of the server besides the workspace's, there before the tree lists the databases.
struct OtherDatabases {
    ScratchDb b{"swsb"}, c{"swsc"};
    OtherDatabases() {
        for (ScratchDb* d : {&b, &c})
            d->exec("CREATE TABLE twin (id int, here text); INSERT INTO twin VALUES (0, current_database()); CREATE SCHEMA far; "
                    "CREATE TABLE far.twin (id int); CREATE TABLE far.only_" + d->name() + " (id int)");
    }
};

// The workspace on its database (A) with two more databases (B, C) of the server; each holds a
// table "twin" (one row naming its database) in "public", a schema "far" with a "twin" of its own,
// and a table only it has.
struct ThreeDatabases : OtherDatabases, TreeWorkspace {
    ThreeDatabases()
        : TreeWorkspace({"CREATE TABLE twin (id int, here text)", "INSERT INTO twin VALUES (0, current_database())",
                         "CREATE SCHEMA far", "CREATE TABLE far.twin (id int)", "CREATE TABLE only_a (id int)"}) {}
};

}  // namespace

// BEGIN and an INSERT in a worksheet, then clicks on other databases in the tree: the worksheet's
// session is its own, so nothing is asked, the tree and the workspace's connection go where the user
// clicked, and the session keeps its database and its transaction (the same backend, its row unseen
// by others); the COMMIT or ROLLBACK typed next lands where the BEGIN ran, with no warning.
TEST(StaysWhereStarted, AnOpenTransactionSurvivesATreeClick) {
    ThreeDatabases w;
    GtkWidget* sheet = w.new_worksheet();
    run(sheet, "BEGIN; INSERT INTO twin VALUES (1, 'typed');");
    std::string pid;
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.b, w.a())).empty(); }, 10000))
        << testing::PrintToString(sessions(w.b, w.a()));

    w.go_to(w.b.name());
    EXPECT_EQ(w.app->note(heading_open(w.a())), nullptr) << "nothing of the workspace's own is in a transaction";
    EXPECT_EQ(transaction_session(w.b, w.a()), pid) << "the same session, still inside its transaction: "
                                                    << testing::PrintToString(sessions(w.b, w.a()));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM twin WHERE id = 1"), "0") << "the row is not committed";
    run(sheet, "COMMIT;");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM twin WHERE id = 1"), "1");
    EXPECT_EQ(w.b.exec("SELECT count(*) FROM twin WHERE id = 1"), "0");
    EXPECT_FALSE(contains(messages(sheet), "WARNING")) << messages(sheet);

    run(sheet, "BEGIN; INSERT INTO twin VALUES (3, 'rolled back');");
    w.go_to(w.c.name());
    EXPECT_EQ(transaction_session(w.b, w.a()), pid);
    run(sheet, "ROLLBACK;");
    EXPECT_FALSE(contains(messages(sheet), "WARNING")) << messages(sheet);
    for (ScratchDb* d : {&w.db, &w.b, &w.c}) EXPECT_EQ(d->exec("SELECT count(*) FROM twin WHERE id = 3"), "0") << d->name();
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.b, w.a()).empty(); }, 10000));
}

// A transaction open on the workspace's own connection, then a click on another database in the
// tree: the user is asked first. "Stay" keeps the session (the same backend, still in its
// transaction), the database and the tree where they were. "Commit" and "Roll Back" end the
// transaction where it began, then the tree and the connection go where the user clicked. Nothing a
// page runs for the user leaves a transaction there (a worksheet and an editor's Execute run on
// sessions of their own), so the test begins it on that connection itself; the question guards
// whatever else could.
TEST(StaysWhereStarted, ATransactionOnTheWorkspacesConnectionAsksBeforeATreeClickEndsIt) {
    ThreeDatabases w;
    auto begin = [&](const std::string& sql) {
        Error error;
        corvane_brennic_contracts_database_iconnection_execute_no_query(w.connection(), sql.c_str(), nullptr, error.out());
        ASSERT_FALSE(error) << error->message;
    };
    begin("BEGIN; INSERT INTO twin VALUES (1, 'typed')");
    std::string pid;
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.b, w.a())).empty(); }, 10000))
        << testing::PrintToString(sessions(w.b, w.a()));

    // Stay.
    const std::string before = w.selected_name();
    ASSERT_TRUE(w.click(w.b.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    EXPECT_EQ(str_or(adw_message_dialog_get_body(w.app->note(heading_open(w.a())))),
              "Going to the database “" + w.b.name() + "” ends it. Commit it, roll it back, or stay on “" + w.a() + "”?");
    w.app->answer(heading_open(w.a()), "0");
    spin_for(300);
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.b, w.a()) == pid; }, 10000))
        << "the same session, still inside its transaction: " << testing::PrintToString(sessions(w.b, w.a()));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM twin WHERE id = 1"), "0") << "the row is not committed";
    EXPECT_EQ(w.selected_name(), before) << "the tree stays where it was";
    EXPECT_EQ(w.on_database(), w.a());

    // Commit, then the move.
    ASSERT_TRUE(w.click(w.b.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000));
    w.app->answer(heading_open(w.a()), "2");
    ASSERT_TRUE(spin_until([&] { return w.db.exec("SELECT count(*) FROM twin WHERE id = 1") == "1"; }, 10000));
    w.arrived(w.b.name());
    EXPECT_EQ(w.b.exec("SELECT count(*) FROM twin WHERE id = 1"), "0");

    // A transaction with a failed statement can only be rolled back: the question says so and
    // offers no Commit.
    w.go_to(w.a());
    begin("BEGIN; INSERT INTO twin VALUES (4, 'failed')");
    {
        Error error;
        corvane_brennic_contracts_database_iconnection_execute_no_query(w.connection(), "SELECT 1/0", nullptr, error.out());
        ASSERT_TRUE(error);
    }
    ASSERT_TRUE(spin_until([&] { return !transaction_session(w.b, w.a(), "idle in transaction (aborted)").empty(); }, 10000))
        << testing::PrintToString(sessions(w.b, w.a()));
    ASSERT_TRUE(w.click(w.b.name(), 0));
    const std::string failed = "A failed transaction is open on the database “" + w.a() + "”.";
    ASSERT_TRUE(spin_until([&] { return w.app->note(failed) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
    EXPECT_EQ(str_or(adw_message_dialog_get_body(w.app->note(failed))),
              "A statement in it failed, so nothing of it can be committed: going to the database “" + w.b.name() +
                  "” rolls it back. Roll it back, or stay on “" + w.a() + "”?");
    EXPECT_FALSE(adw_message_dialog_has_response(w.app->note(failed), "2")) << "Commit is offered";
    w.app->answer(failed, "1");
    w.arrived(w.b.name());
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM twin WHERE id = 4"), "0");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.b, w.a()).empty(); }, 10000));

    // Back on A, a new transaction there, then Roll Back and the move.
    w.go_to(w.a());
    begin("BEGIN; INSERT INTO twin VALUES (3, 'rolled back')");
    ASSERT_TRUE(spin_until([&] { return !transaction_session(w.b, w.a()).empty(); }, 10000))
        << testing::PrintToString(sessions(w.b, w.a()));
    ASSERT_TRUE(spin_until([&] { return w.row(w.c.name(), 0) != nullptr; }, 20000));
    ASSERT_TRUE(w.click(w.c.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000));
    w.app->answer(heading_open(w.a()), "1");
    ASSERT_TRUE(spin_until([&] { return w.on_database() == w.c.name(); }, 20000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM twin WHERE id = 3"), "0");
    EXPECT_EQ(w.c.exec("SELECT count(*) FROM twin WHERE id = 3"), "0");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.b, w.a()).empty(); }, 10000));
}

// What the server says besides the outcome shows in the message pane, where it came: a WARNING (a
// COMMIT with no transaction) in the colour of a failure, a NOTICE as it stands.
TEST(StaysWhereStarted, AServerWarningOrNoticeShowsInTheMessagePane) {
    QueryFixture f;
    f.type("COMMIT;");
    f.run();
    EXPECT_TRUE(contains(f.all_lines(), "WARNING: there is no transaction in progress")) << f.all_lines();
    f.type("DO $$BEGIN RAISE NOTICE 'counted %', 3; END$$; SELECT 1;");
    f.run();
    const auto lines = f.lines();
    auto notice = std::find(lines.begin(), lines.end(), "NOTICE: counted 3");
    ASSERT_NE(notice, lines.end()) << f.all_lines();
    // After the DO block's outcome, before the SELECT's.
    EXPECT_NE(std::find(notice, lines.end(), "affected rows: 1"), lines.end()) << f.all_lines();
}

// A worksheet moved to B by a tree click and one opened for C (as a search hit there opens it), the
// tab closed and the profile opened again: each comes back on its recorded database, says so, and
// runs there.
TEST(StaysWhereStarted, RestoredWorksheetsRunOnTheirRecordedDatabase) {
    ThreeDatabases w;
    ASSERT_TRUE(w.click(w.b.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.on_database() == w.b.name(); }, 20000));
    // The object list follows the tree there.
    ASSERT_TRUE(spin_until([&] {
        return str_or(static_cast<const char*>(g_object_get_data(G_OBJECT(w.explorer()), "object-database"))) == w.b.name();
    }, 20000));
    GtkWidget* moved = w.new_worksheet();
    EXPECT_EQ(str_or(corvane_interface_contracts_ide_iworksheet_get_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(moved))),
              w.b.name());
    auto hit = adopt(corvane_interface_contracts_ide_iworkspace_build_page(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW,
                                                                          "twin - Query", "corvane-object-query", w.c.name().c_str(),
                                                                          "public", "twin", "", FALSE));
    ASSERT_TRUE(hit);
    run(GTK_WIDGET(hit.get()), "SELECT current_database()");
    EXPECT_EQ(first_cell(GTK_WIDGET(hit.get())), w.c.name()) << "a page made for C runs on C";
    hit.reset();

    AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(w.app->bench()));
    adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
    ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs) == 0; }, 15000)) << testing::PrintToString(w.app->notes());
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    ASSERT_TRUE(w.app->activate("workbench.tab_new"));
    auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(w.workspace() ? corvane_interface_contracts_ide_iworkspace_get_starter(w.workspace())
                                                                         : corvane_interface_contracts_ide_iworkbench_get_starter(w.app->bench()));
    ASSERT_TRUE(select_row(starter, "Demo"));
    ASSERT_TRUE(w.app->activate("starter.open"));
    auto worksheets = [&] {
        std::vector<GtkWidget*> out;
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(w.workspace(), &n);
        for (gint i = 0; i < n; i++) {
            if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(list[i])) out.push_back(GTK_WIDGET(list[i]));
            g_object_unref(list[i]);  // the workspace keeps its pages
        }
        g_free(list);
        return out;
    };
    ASSERT_TRUE(spin_until([&] { return w.workspace() && worksheets().size() == 2; }, 20000));
    const std::string expected[] = {w.b.name(), w.c.name()};
    for (size_t i = 0; i < 2; i++) {
        GtkWidget* page = worksheets()[i];
        SCOPED_TRACE(expected[i]);
        EXPECT_TRUE(spin_until([&] { return contains(message_of(page), expected[i] + ".public."); }, 10000)) << message_of(page);
        EXPECT_TRUE(spin_until([&] { return contains(tab_tooltip(page), "“" + expected[i] + "”"); })) << tab_tooltip(page);
        run(page, "SELECT current_database()");
        EXPECT_EQ(first_cell(page), expected[i]);
    }
    EXPECT_EQ(w.on_database(), w.a()) << "the workspace opens on the profile's database";
}

// A worksheet made for the schema "far" (as the tree's Query on far.twin makes it) names the schema
// its unqualified names resolve in, public, and reads public.twin; once the user sets the search
// path, the status bar and the tab follow.
TEST(StaysWhereStarted, TheStatusBarsSchemaIsWhereUnqualifiedNamesResolve) {
    ThreeDatabases w;
    auto page = adopt(corvane_interface_contracts_ide_iworkspace_build_page(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW,
                                                                           "twin - Query", "corvane-object-query", w.a().c_str(), "far",
                                                                           "", "", FALSE));
    ASSERT_TRUE(page);
    GtkWidget* sheet = GTK_WIDGET(page.get());
    EXPECT_TRUE(spin_until([&] { return message_of(sheet) == w.a() + ".public.twin - Query"; }, 10000)) << message_of(sheet);
    EXPECT_TRUE(spin_until([&] { return contains(tab_tooltip(sheet), "schema “public”"); })) << tab_tooltip(sheet);
    run(sheet, "SELECT here FROM twin");
    EXPECT_EQ(first_cell(sheet), w.a()) << "public.twin, the one row naming its database";

    run(sheet, "SET search_path TO far, public");
    EXPECT_TRUE(spin_until([&] {
        return str_or(corvane_interface_contracts_ide_iworksheet_get_schema(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(sheet))) ==
               std::string("far");
    }, 10000));
    EXPECT_TRUE(spin_until([&] { return contains(tab_tooltip(sheet), "schema “far”"); })) << tab_tooltip(sheet);
}

// Content pages of "twin" in A and in B: each tab's tooltip and the status bar name the table's
// schema and database; once the tree moves the workspace's connection to C, the page of A still
// pages through A's rows.
TEST(StaysWhereStarted, ContentPagesNameTheirDatabaseAndStayOnIt) {
    ThreeDatabases w;
    w.b.exec("INSERT INTO twin VALUES (1, 'second')");
    std::vector<Ref<GObject>> pages;
    for (const std::string& database : {w.a(), w.b.name()}) {
        pages.push_back(adopt(G_OBJECT(corvane_interface_contracts_ide_iworkspace_build_page(
            w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "twin", "corvane-object-table", database.c_str(), "public", "twin", "",
            FALSE))));
        ASSERT_TRUE(pages.back());
    }
    auto rows_of = [](GObject* page) {
        auto* view = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page);
        auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview));
        return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0u;
    };
    const std::string databases[] = {w.a(), w.b.name()};
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(databases[i]);
        GtkWidget* page = GTK_WIDGET(pages[i].get());
        const std::string tooltip = "“twin” of the schema “public” in the database “" + databases[i] + "”";
        EXPECT_TRUE(spin_until([&] { return tab_tooltip(page) == tooltip; })) << tab_tooltip(page);
        EXPECT_TRUE(spin_until([&] { return rows_of(pages[i].get()) == i + 1; }, 15000));
        EXPECT_TRUE(spin_until([&] { return message_of(page).rfind("[" + databases[i] + "] SELECT", 0) == 0; }, 10000)) << message_of(page);
    }

    ASSERT_TRUE(w.click(w.c.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.on_database() == w.c.name(); }, 20000));
    w.c.exec("INSERT INTO twin VALUES (1, 'c'), (2, 'c')");
    auto* view = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(pages[0].get());
    bool done = false;
    corvane_interface_objects_content_view_apply_sql_changed(
        view, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 15000));
    spin_for(200);
    EXPECT_EQ(rows_of(pages[0].get()), 1u) << "A's one row, not C's three";
    EXPECT_TRUE(contains(message_of(pages[0].get()), "[" + w.a() + "] SELECT")) << message_of(pages[0].get());
}

// The triangle of a database the connection is not on lists that database's schemas, and below
// them its own objects; the connection stays where it is.
TEST(StaysWhereStarted, ADatabaseExpandedByItsTriangleListsItsSchemas) {
    ThreeDatabases w;
    auto database = w.row(w.b.name(), 0);
    ASSERT_TRUE(database);
    gtk_tree_list_row_set_expanded(database.get(), TRUE);
    ASSERT_TRUE(spin_until([&] { return ThreeDatabases::children(database.get()) == std::vector<std::string>({"far", "public"}); }, 15000))
        << testing::PrintToString(ThreeDatabases::children(database.get()));
    auto far = adopt(gtk_tree_list_row_get_child_row(database.get(), 0));
    gtk_tree_list_row_set_expanded(far.get(), TRUE);
    ASSERT_TRUE(spin_until([&] { return !ThreeDatabases::children(far.get()).empty(); }, 15000));
    Ref<GtkTreeListRow> tables;
    for (guint i = 0; !tables; i++) {
        auto child = adopt(gtk_tree_list_row_get_child_row(far.get(), i));
        if (!child) break;
        if (ThreeDatabases::name_of_row(child.get()) == "Tables") tables = child;
    }
    ASSERT_TRUE(tables) << testing::PrintToString(ThreeDatabases::children(far.get()));
    gtk_tree_list_row_set_expanded(tables.get(), TRUE);
    EXPECT_TRUE(spin_until([&] {
        return ThreeDatabases::children(tables.get()) == std::vector<std::string>({"only_" + w.b.name(), "twin"});
    }, 15000)) << testing::PrintToString(ThreeDatabases::children(tables.get()));
    EXPECT_EQ(w.on_database(), w.a());
}

// A database row offers no truncate (its command is insensitive); a table's asks, naming the table
// and its database, and empties that table there only.
TEST(StaysWhereStarted, TruncateIsOfferedOnTablesAndEmptiesTheOneNamed) {
    ThreeDatabases w;
    for (ScratchDb* d : {&w.db, &w.b, &w.c}) d->exec("INSERT INTO far.twin VALUES (1)");
    ASSERT_TRUE(w.click(w.a(), 0));
    ASSERT_TRUE(spin_until([&] { return w.selected_name() == w.a(); }));
    EXPECT_FALSE(w.enabled("repository", "truncate"));
    auto table = w.row("twin", 3);
    ASSERT_TRUE(table) << testing::PrintToString(w.rows());
    ASSERT_TRUE(w.click("twin", 3));
    EXPECT_TRUE(w.enabled("repository", "truncate"));
    ASSERT_TRUE(w.activate("repository.truncate"));
    // The first schema's (far) tables are on show.
    const std::string question = "Are you sure to delete all rows from the table “twin” of the schema “far” in the database “" + w.a() + "”?";
    ASSERT_TRUE(spin_until([&] { return w.app->note(question) != nullptr; })) << testing::PrintToString(w.app->notes());
    w.app->answer(question, "1");
    EXPECT_TRUE(spin_until([&] { return w.db.exec("SELECT count(*) FROM far.twin") == "0"; }, 10000));
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM public.twin"), "1");
    EXPECT_EQ(w.b.exec("SELECT count(*) FROM far.twin"), "1");
    EXPECT_EQ(w.c.exec("SELECT count(*) FROM far.twin"), "1");
}

// The object list names the database whose schemas it lists (not the database twice); the history
// page names the profile whose statements it shows; the search page names the database of the hits
// it lists, after the tree went to another database too.
TEST(StaysWhereStarted, StatusTextsNameThePlaceTheyShow) {
    ThreeDatabases w;
    auto* explorer = w.explorer();
    corvane_interface_objects_explorer_view_load_objects(explorer, w.a().c_str(), w.a().c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA,
                                                         "corvane-object-schema", "");
    EXPECT_TRUE(spin_until([&] { return message_of(explorer) == "Load Schema: " + w.a(); }, 10000)) << message_of(explorer);
    corvane_interface_objects_explorer_view_load_objects(explorer, w.a().c_str(), "far", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                         "corvane-object-table", "");
    EXPECT_TRUE(spin_until([&] { return message_of(explorer) == "Load Table: " + w.a() + ".far"; }, 10000)) << message_of(explorer);

    ASSERT_TRUE(w.activate("tools.history"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(w.current()); }));
    EXPECT_EQ(message_of(w.current()), "History logs: Demo");

    ASSERT_TRUE(w.click(w.b.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.on_database() == w.b.name(); }, 20000));
    ASSERT_TRUE(w.activate("workspace.search"));
    ASSERT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(w.current()); }));
    auto* search = CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(w.current());
    const std::string only = "only_" + w.b.name();
    corvane_interface_objects_search_view_set_keyword(search, only.c_str());
    // The metadata of B is collected after the move.
    EXPECT_TRUE(spin_until([&] {
        corvane_interface_objects_search_view_search(search);
        return g_list_model_get_n_items(G_LIST_MODEL(search->model_search)) > 0;
    }, 20000));
    EXPECT_EQ(message_of(search), "Search “" + only + "”: " + w.b.name());
}
