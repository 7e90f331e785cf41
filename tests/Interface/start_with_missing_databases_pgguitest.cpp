// A workspace that brings back pages of several databases that are gone: one note names them all
// (in the server's words, no bare codes), and each page says on itself that its database could not
// be opened.
#include "tests/Interface/tree_workspace.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "Interface/Objects/Query/query_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int kOutcome = 120000;

// A cluster of the test's own with four databases, and the program with a profile of it whose
// initial database is left empty, as the connection dialog leaves it.
struct FourDatabases {
    PrivateServer server;
    std::unique_ptr<Activated> app;
    const std::vector<std::string> names{"north", "east", "south", "west"};

    FourDatabases() {
        EXPECT_GT(server.port(), 0);
        for (const auto& name : names) sql("postgres", "CREATE DATABASE " + name);
        auto profile = local_server("");
        corvane_providers_contracts_server_set_title(profile.get(), "Four");
        corvane_providers_contracts_server_set_host(profile.get(), server.dir().c_str());
        corvane_providers_contracts_server_set_port(profile.get(), guint16(server.port()));
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Four"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
    }
    ~FourDatabases() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    std::string sql(const std::string& database, const std::string& statement) {
        const std::string info = "host=" + server.dir() + " port=" + std::to_string(server.port()) + " user=postgres dbname=" + database;
        PGconn* conn = PQconnectdb(info.c_str());
        const std::string out = pg_exec(conn, statement);
        PQfinish(conn);
        return out;
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    // The profile opened again in a new tab, as the start page opens it.
    void reopen() {
        ASSERT_TRUE(app->activate("workbench.tab_new"));
        ASSERT_TRUE(workspace());
        auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(corvane_interface_contracts_ide_iworkspace_get_starter(workspace()));
        ASSERT_TRUE(select_row(starter, "Four"));
        ASSERT_TRUE(app->activate("starter.open"));
        ASSERT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
    }
    std::vector<GtkWidget*> worksheets() const {
        std::vector<GtkWidget*> out;
        gint n = 0;
        auto** list = workspace() ? corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace(), &n) : nullptr;
        for (gint i = 0; i < n; i++) {
            if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(list[i])) out.push_back(GTK_WIDGET(list[i]));
            g_object_unref(list[i]);  // the workspace keeps its pages
        }
        g_free(list);
        return out;
    }
};

}  // namespace

// Worksheets of four databases, the workspace closed and three of the databases dropped: opened
// again, one note names the three (each with the server's words and no bare code), and each of their
// pages says on itself that its database could not be opened.
TEST(NoListStandsStill, AStartWithThreeMissingDatabasesShowsOneNoteNamingThem) {
    FourDatabases f;
    for (const auto& database : f.names) {
        auto* page = corvane_interface_contracts_ide_iworkspace_build_page(f.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW,
                                                                           (database + " query").c_str(), "corvane-object-table",
                                                                           database.c_str(), "public", "", "", FALSE);
        ASSERT_TRUE(page) << database;
        g_object_unref(page);
    }
    AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(f.app->bench()));
    adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
    ASSERT_TRUE(spin_until([&] {
        if (f.app->note("Do you want to save changes?")) f.app->answer("Do you want to save changes?", "1");
        return adw_tab_view_get_n_pages(tabs) == 0;
    }, kOutcome)) << testing::PrintToString(f.app->notes());
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    const std::vector<std::string> gone{"east", "south", "west"};
    for (const auto& database : gone) f.sql("postgres", "DROP DATABASE " + database + " WITH (FORCE)");

    ASSERT_NO_FATAL_FAILURE(f.reopen());
    ASSERT_TRUE(spin_until([&] { return f.worksheets().size() == 4; }, kOutcome));
    // Every page has tried its database: each of the three says so on itself.
    for (const auto& database : gone) {
        GtkWidget* page = nullptr;
        for (GtkWidget* p : f.worksheets())
            if (database == str_or(corvane_interface_contracts_ide_iworksheet_get_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(p)))) page = p;
        ASSERT_TRUE(page) << database;
        EXPECT_TRUE(spin_until([&] {
            return find_widget(page, [&](GtkWidget* w) {
                       return GTK_IS_LABEL(w) && gtk_widget_get_visible(w) &&
                              std::string(gtk_label_get_text(GTK_LABEL(w))).rfind("Failed to open database " + database + ":", 0) == 0;
                   }) != nullptr;
        }, kOutcome)) << database << " does not say so on its page";
    }
    spin_for(500);
    const auto notes = f.app->notes();
    ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
    AdwMessageDialog* note = f.app->note(notes[0]);
    ASSERT_TRUE(note);
    const std::string said = notes[0] + "\n" + str_or(adw_message_dialog_get_body(note));
    for (const auto& database : gone) EXPECT_NE(notes[0].find(database), std::string::npos) << notes[0];
    EXPECT_EQ(notes[0].find("north"), std::string::npos) << notes[0];
    EXPECT_NE(said.find("does not exist"), std::string::npos) << said;
    EXPECT_EQ(said.find("1 :"), std::string::npos) << said;
    EXPECT_EQ(said.find("PGRES_"), std::string::npos) << said;
}
