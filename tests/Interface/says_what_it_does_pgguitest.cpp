// The pages of the running program say where they are, on the test server: editors of same-named
// objects of two databases have titles of their own and tooltips naming their databases; a content
// page restored for a database that is gone says so on the page, and again on Refresh.
#include "tests/Interface/tree_workspace.hpp"

#include <set>

#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::string title_of(GtkWidget* page) { return str_or(panel_widget_get_title(PANEL_WIDGET(page))); }

GtkWidget* build(CorvaneInterfaceContractsIdeIWorkspace* workspace, GType type, const std::string& title, const std::string& database,
                 const std::string& object, const std::string& extend = "") {
    auto* page = corvane_interface_contracts_ide_iworkspace_build_page(workspace, type, title.c_str(), "corvane-object-table", database.c_str(),
                                                                       "public", object.c_str(), extend.c_str(), FALSE);
    EXPECT_TRUE(page) << title;
    if (page) g_object_unref(page);  // the workspace keeps its pages
    return GTK_WIDGET(page);
}

// A statement on a session of the test's own in `database`.
void admin(const std::string& sql, const std::string& database = "postgres") {
    PGconn* conn = pg_connect(database);
    pg_exec(conn, sql);
    PQfinish(conn);
}

}  // namespace

// Table designers, index editors and content pages of "place" (and its index "place_name") on two
// databases, opened from one workspace: no two pages share a title, and each tab's tooltip names
// its object, its schema and its database. A page opened after another of that title was closed
// takes no title that is still in use.
TEST(SaysWhatItDoes, SameNamedPagesOfTwoDatabasesHaveTitlesOfTheirOwnAndTooltipsNamingTheirDatabases) {
    const char* place = "CREATE TABLE place (id int PRIMARY KEY, name text); CREATE INDEX place_name ON place (name)";
    ScratchDb south("south");
    south.exec(place);
    TreeWorkspace w({place});
    const std::string north = w.a();
    struct Opened {
        GtkWidget* page;
        std::string database, object;
    };
    std::vector<Opened> opened;
    for (const std::string& database : {north, south.name()}) {
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "place", database, "place"), database, "place"});
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "place_name", database, "place_name", "place"), database,
                          "place_name"});
        opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "place", database, "place"), database, "place"});
    }
    auto titles_differ = [&] {
        std::set<std::string> titles;
        for (const auto& o : opened) titles.insert(title_of(o.page));
        return titles.size() == opened.size();
    };
    EXPECT_TRUE(titles_differ());
    for (const auto& o : opened) {
        const std::string expected = "“" + o.object + "” of the schema “public” in the database “" + o.database + "”";
        EXPECT_TRUE(spin_until([&] { return tab_tooltip(o.page) == expected; }, 10000)) << title_of(o.page) << ": " << tab_tooltip(o.page);
    }
    EXPECT_TRUE(w.app->notes().empty()) << testing::PrintToString(w.app->notes());

    // The first designer closed, south's opened again: its title is none of those still open.
    panel_widget_close(PANEL_WIDGET(opened[0].page));
    ASSERT_TRUE(spin_until([&] {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(w.workspace(), &n);
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);
        return n == int(opened.size()) - 1;
    }, 10000));
    opened.erase(opened.begin());
    opened.push_back({build(w.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW, "place", south.name(), "place"), south.name(), "place"});
    EXPECT_TRUE(titles_differ()) << title_of(opened.back().page);
}

// A content page of "north" is open when the workspace closes; "north" is renamed meanwhile. The
// workspace opened again brings the page back: the page says that its database is not there, and a
// Refresh says so again, reading nothing.
TEST(SaysWhatItDoes, ARestoredContentPageOfADatabaseThatIsGoneSaysSo) {
    const std::string north = "north_" + std::to_string(g_random_int_range(0, 100000000));
    admin("CREATE DATABASE " + north);
    admin("CREATE TABLE place (id int PRIMARY KEY, name text); INSERT INTO place VALUES (1, 'here')", north);
    {
        OpenedWorkspace ws;
        GtkWidget* page = build(ws.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "place", north, "place");
        auto* grid = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page)->gridview;
        ASSERT_TRUE(spin_until([&] {
            auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid));
            return model && g_list_model_get_n_items(G_LIST_MODEL(model)) == 1;
        }, 15000));
        AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(ws.app->bench()));
        adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
        ASSERT_TRUE(spin_until([&] {
            if (ws.app->note("Do you want to save changes?")) ws.app->answer("Do you want to save changes?", "1");
            return adw_tab_view_get_n_pages(tabs) == 0;
        }, 15000)) << testing::PrintToString(ws.app->notes());
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + north + "'");
        admin("ALTER DATABASE " + north + " RENAME TO " + north + "_gone");

        // Opened again from the start page.
        ASSERT_TRUE(ws.app->activate("workbench.tab_new"));
        auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(corvane_interface_contracts_ide_iworkspace_get_starter(ws.workspace()));
        ASSERT_TRUE(select_row(starter, "Demo"));
        ASSERT_TRUE(ws.app->activate("starter.open"));
        ASSERT_TRUE(spin_until([&] { return ws.workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws.workspace()); },
                               15000));
        GtkWidget* restored = nullptr;
        ASSERT_TRUE(spin_until([&] {
            gint n = 0;
            auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws.workspace(), &n);
            for (gint i = 0; i < n; i++) {
                if (CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(list[i]) &&
                    north == str_or(corvane_interface_contracts_ide_iworksheet_get_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(list[i]))))
                    restored = GTK_WIDGET(list[i]);
                g_object_unref(list[i]);
            }
            g_free(list);
            return restored != nullptr;
        }, 20000));
        auto says_gone = [&] {
            return find_widget(restored, [&](GtkWidget* w) {
                       return GTK_IS_LABEL(w) && gtk_widget_get_visible(w) &&
                              contains(gtk_label_get_text(GTK_LABEL(w)), "The database “" + north + "” of this page is not there") &&
                              contains(gtk_label_get_text(GTK_LABEL(w)), "does not exist");
                   }) != nullptr;
        };
        auto noted = [&] {
            for (const auto& note : ws.app->notes())
                if (note.rfind("Failed to open database " + north, 0) == 0) return true;
            return false;
        };
        EXPECT_TRUE(spin_until([&] { return says_gone() && noted(); }, 15000)) << testing::PrintToString(ws.app->notes());
        ws.app->close_toplevels();
        ASSERT_FALSE(noted());

        // Refresh reads nothing and says so again; the page still says it.
        auto* grid2 = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(restored)->gridview;
        corvane_interface_data_grid_data_grid_view_page_refresh_clicked_handler(grid2);
        EXPECT_TRUE(spin_until(noted, 10000)) << testing::PrintToString(ws.app->notes());
        EXPECT_TRUE(says_gone());
        auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid2));
        EXPECT_EQ(model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0u, 0u);
    }
    admin("DROP DATABASE IF EXISTS " + north + "_gone WITH (FORCE)");
    admin("DROP DATABASE IF EXISTS " + north + " WITH (FORCE)");
}
