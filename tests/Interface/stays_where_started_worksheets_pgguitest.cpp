// Work stays on the database and the session where the user started it, in the running program on
// three databases of one server holding same-named tables: an open transaction survives a click in
// the object tree unless the user ends it; the server's warnings reach the message pane; restored
// worksheets run where they were saved; the status bar and the tabs name where each page works; the
// tree lists another database's schemas by its triangle; truncate is offered where it empties a
// table; the status texts of the object list, the history and the search name the right place.
#include "tests/Interface/Objects/opened_workspace.hpp"

#include <adwaita.h>
#include <libpanel.h>
#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/History/history_view.hpp"
#include "Interface/Objects/Search/search_view.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Widgets/color_text_view.hpp"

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
struct ThreeDatabases : OtherDatabases, OpenedWorkspace {
    ThreeDatabases()
        : OpenedWorkspace({"CREATE TABLE twin (id int, here text)", "INSERT INTO twin VALUES (0, current_database())",
                           "CREATE SCHEMA far", "CREATE TABLE far.twin (id int)", "CREATE TABLE only_a (id int)"}) {
        // The tree selects its first table once it is built: the workspace has settled then.
        EXPECT_TRUE(spin_until([&] { return selected_name() != ""; }, 15000));
    }
    const std::string a() const { return db.name(); }

    // ---- the object tree
    GtkWidget* pane() const { return GTK_WIDGET(corvane_interface_contracts_ide_iworkspace_get_repository(workspace())); }
    GtkSelectionModel* tree() const {
        return GTK_SELECTION_MODEL(gtk_widget_get_template_child(pane(), CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "selection"));
    }
    static std::string name_of_row(GtkTreeListRow* row) {
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row)));
        return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())
                   ? str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())))
                   : "";
    }
    // The rows on show, each with its depth.
    std::vector<std::pair<std::string, guint>> rows() const {
        std::vector<std::pair<std::string, guint>> out;
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto row = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            out.emplace_back(name_of_row(row.get()), gtk_tree_list_row_get_depth(row.get()));
        }
        return out;
    }
    // The first row on show named `name` at `depth`, or none.
    Ref<GtkTreeListRow> row(const std::string& name, guint depth) const {
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto r = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            if (name_of_row(r.get()) == name && gtk_tree_list_row_get_depth(r.get()) == depth) return r;
        }
        return {};
    }
    // The names shown right below `parent`.
    static std::vector<std::string> children(GtkTreeListRow* parent) {
        std::vector<std::string> out;
        for (guint i = 0;; i++) {
            auto child = adopt(gtk_tree_list_row_get_child_row(parent, i));
            if (!child) break;
            out.push_back(name_of_row(child.get()));
        }
        return out;
    }
    // A click on the row named `name` at `depth`.
    bool click(const std::string& name, guint depth) {
        GListModel* list = G_LIST_MODEL(tree());
        for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
            auto r = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(list, i)));
            if (name_of_row(r.get()) == name && gtk_tree_list_row_get_depth(r.get()) == depth)
                return gtk_selection_model_select_item(tree(), i, TRUE);
        }
        return false;
    }
    std::string selected_name() const {
        GtkBitset* bits = gtk_selection_model_get_selection(tree());
        std::string out;
        if (!gtk_bitset_is_empty(bits)) {
            auto r = adopt(static_cast<GtkTreeListRow*>(g_list_model_get_item(G_LIST_MODEL(tree()), gtk_bitset_get_minimum(bits))));
            out = name_of_row(r.get());
        }
        gtk_bitset_unref(bits);
        return out;
    }
    // The database the workspace's connection is on now, as the server says.
    std::string on_database() const {
        auto value = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection(), "SELECT current_database()", nullptr,
                                                                                           nullptr));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        return str_or(text.get());
    }

    // ---- worksheets
    // A new worksheet, as the toolbar's Query opens it where the object list is.
    GtkWidget* new_worksheet() {
        EXPECT_TRUE(activate("workspace.query"));
        EXPECT_TRUE(spin_until([&] { return CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(current()); }));
        return GTK_WIDGET(current());
    }
};

CorvaneInterfaceContractsIViewExecutable* exe(GtkWidget* page) { return CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page); }

// Runs `sql` in the worksheet as its Execute does, and waits for the run to end.
void run(GtkWidget* page, const std::string& sql) {
    corvane_interface_objects_query_view_set_sql(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), sql.c_str());
    bool done = false;
    corvane_interface_contracts_iview_executable_parse_and_execute_sql(
        exe(page), [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }, 30000)) << sql;
}

// The message pane's text.
std::string messages(GtkWidget* page) {
    auto* pane = corvane_interface_contracts_iview_executable_get_view_message(exe(page));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(pane->editor_message);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString all(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return str_or(all.get());
}

// The first cell of the first row of the worksheet's first result page.
std::string first_cell(GtkWidget* page) {
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(exe(page));
    if (gtk_notebook_get_n_pages(book) < 2) return "";
    CorvaneProvidersContractsTableModel* model = nullptr;
    g_object_get(gtk_notebook_get_nth_page(book, 1), "model", &model, nullptr);
    if (!model) return "";
    auto held = adopt(model);
    if (g_list_model_get_n_items(G_LIST_MODEL(model)) == 0) return "";
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, 0, 0));
    CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    return str_or(text.get());
}

std::string message_of(gpointer page) {
    return str_or(corvane_interface_contracts_ide_iworksheet_get_message(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page)));
}

// The tooltip of the tab that shows `page`.
std::string tab_tooltip(GtkWidget* page) {
    GtkWidget* view = gtk_widget_get_ancestor(page, ADW_TYPE_TAB_VIEW);
    AdwTabPage* tab = view ? adw_tab_view_get_page(ADW_TAB_VIEW(view), page) : nullptr;
    return str_or(tab ? adw_tab_page_get_tooltip(tab) : nullptr);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The sessions of `database` as the server lists them: pid and state.
std::vector<std::pair<std::string, std::string>> sessions(ScratchDb& any, const std::string& database) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string list = any.exec("SELECT string_agg(pid || '=' || coalesce(state, ''), ',' ORDER BY pid) FROM pg_stat_activity WHERE datname = '" +
                                database + "' AND pid <> pg_backend_pid()");
    StrV parts(g_strsplit(list.c_str(), ",", -1));
    for (gchar** p = parts.get(); p && *p; p++) {
        std::string part = *p;
        auto eq = part.find('=');
        if (eq != std::string::npos) out.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    return out;
}

std::string transaction_session(ScratchDb& any, const std::string& database) {
    for (const auto& [pid, state] : sessions(any, database))
        if (state == "idle in transaction") return pid;
    return "";
}

std::string heading_open(const std::string& database) { return "A transaction is open on the database “" + database + "”."; }

}  // namespace

// BEGIN and an INSERT in a worksheet, then a click on another database in the tree: the user is
// asked first. "Stay" keeps the session (the same backend, still in its transaction, its row unseen
// by others), the database and the tree where they were, and the COMMIT typed next lands where the
// BEGIN ran, with no warning. "Commit" and "Roll Back" end the transaction where it began, then the
// tree and the connection go where the user clicked.
TEST(StaysWhereStarted, AnOpenTransactionSurvivesATreeClickUnlessTheUserEndsIt) {
    ThreeDatabases w;
    GtkWidget* sheet = w.new_worksheet();
    run(sheet, "BEGIN; INSERT INTO twin VALUES (1, 'typed');");
    // The session is idle in its transaction between the reads the program makes on it.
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
    run(sheet, "COMMIT;");
    EXPECT_EQ(w.db.exec("SELECT count(*) FROM twin WHERE id = 1"), "1");
    EXPECT_EQ(w.b.exec("SELECT count(*) FROM twin WHERE id = 1"), "0");
    EXPECT_FALSE(contains(messages(sheet), "WARNING")) << messages(sheet);
    EXPECT_EQ(w.on_database(), w.a());

    // Commit, then the move.
    run(sheet, "BEGIN; INSERT INTO twin VALUES (2, 'committed');");
    ASSERT_TRUE(w.click(w.b.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.a())) != nullptr; }, 10000));
    w.app->answer(heading_open(w.a()), "2");
    ASSERT_TRUE(spin_until([&] { return w.db.exec("SELECT count(*) FROM twin WHERE id = 2") == "1"; }, 10000));
    ASSERT_TRUE(spin_until([&] { return w.on_database() == w.b.name(); }, 20000));
    EXPECT_EQ(w.b.exec("SELECT count(*) FROM twin WHERE id = 2"), "0");

    // Roll back, then the move.
    run(sheet, "BEGIN; INSERT INTO twin VALUES (3, 'rolled back');");
    ASSERT_TRUE(spin_until([&] { return !transaction_session(w.b, w.b.name()).empty(); }, 10000))
        << testing::PrintToString(sessions(w.b, w.b.name()));
    ASSERT_TRUE(spin_until([&] { return !w.rows().empty() && w.row(w.c.name(), 0); }, 20000));
    ASSERT_TRUE(w.click(w.c.name(), 0));
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading_open(w.b.name())) != nullptr; }, 10000));
    w.app->answer(heading_open(w.b.name()), "1");
    ASSERT_TRUE(spin_until([&] { return w.on_database() == w.c.name(); }, 20000));
    EXPECT_EQ(w.b.exec("SELECT count(*) FROM twin WHERE id = 3"), "0");
    EXPECT_EQ(w.c.exec("SELECT count(*) FROM twin WHERE id = 3"), "0");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.b, w.b.name()).empty(); }, 10000));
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
