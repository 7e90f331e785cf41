// Table-content pages that the workspace's layout brings back open on the database their layout
// entry records, not on the one the profile's connection opens on.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Ws = CorvaneInterfaceContractsIdeIWorkspace;

Ws* workspace_of(Activated& app) { return corvane_interface_contracts_ide_iworkbench_get_workspace(app.bench()); }

// Opens the profile `title` from the start page of the tab in front; true once its workspace works.
bool open_profile(Activated& app, const char* title) {
    auto* ws = workspace_of(app);
    auto* starter = CORVANE_INTERFACE_STARTER_STARTER_VIEW(ws ? corvane_interface_contracts_ide_iworkspace_get_starter(ws)
                                                             : corvane_interface_contracts_ide_iworkbench_get_starter(app.bench()));
    if (!select_row(starter, title) || !app.activate("starter.open")) return false;
    return spin_until([&] { return workspace_of(app) && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace_of(app)); }, 15000);
}

// The content pages of the workspace, oldest first.
std::vector<CorvaneInterfaceObjectsContentView*> content_pages(Ws* ws) {
    std::vector<CorvaneInterfaceObjectsContentView*> out;
    gint n = 0;
    auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws, &n);
    for (gint i = 0; i < n; i++) {
        if (CORVANE_INTERFACE_OBJECTS_IS_CONTENT_VIEW(list[i])) out.push_back(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(list[i]));
        g_object_unref(list[i]);  // the workspace keeps its pages
    }
    g_free(list);
    return out;
}

std::vector<std::string> first_cells(CorvaneInterfaceObjectsContentView* view) {
    std::vector<std::string> out;
    auto* model = corvane_interface_data_grid_istorable_get_model(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview));
    for (guint r = 0, n = model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0; r < n; r++) {
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, 0, gint(r)));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        out.push_back(text ? text.get() : "");
    }
    return out;
}

}  // namespace

// Content pages of two tables of another database (opened after the tree moved the connection
// there), the tab closed and the profile opened again: each page comes back on its own database and
// shows its rows, with no note; closing the tab again keeps them for the next time.
TEST(KeptWork, RestoredContentPagesOpenOnTheirRecordedDatabase) {
    ScratchDb home("rh"), other("ro");
    other.exec("CREATE SCHEMA \"Mixed Case\"");
    other.exec("CREATE TABLE \"Mixed Case\".\"Order\" (id int PRIMARY KEY)");
    other.exec("INSERT INTO \"Mixed Case\".\"Order\" VALUES (7), (8)");
    other.exec("CREATE TABLE nokey (label text)");
    other.exec("INSERT INTO nokey VALUES ('only here')");
    auto profile = local_server(home.name());
    corvane_providers_contracts_server_set_title(profile.get(), "Restored");
    Activated app([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    ASSERT_TRUE(open_profile(app, "Restored"));
    auto* conn = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(workspace_of(app)));

    // As a double click on the other database in the tree does it.
    bool switched = false;
    corvane_interface_business_connection_manager_switch_database_async(
        corvane_interface_business_connection_manager_get_singleton(), conn, other.name().c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            *static_cast<bool*>(data) = corvane_interface_business_connection_manager_switch_database_finish(
                CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source), result, nullptr);
        },
        &switched);
    ASSERT_TRUE(spin_until([&] { return switched; }, 15000));
    const struct {
        const char* schema;
        const char* table;
        std::vector<std::string> rows;
    } tables[] = {{"Mixed Case", "Order", {"7", "8"}}, {"public", "nokey", {"only here"}}};
    for (const auto& t : tables) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(workspace_of(app), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW,
                                                                           t.table, "corvane-object-table", other.name().c_str(), t.schema,
                                                                           t.table, "", FALSE);
        ASSERT_TRUE(sheet);
        g_object_unref(sheet);
    }
    ASSERT_TRUE(spin_until([&] {
        auto pages = content_pages(workspace_of(app));
        return pages.size() == 2 && first_cells(pages[0]) == tables[0].rows && first_cells(pages[1]) == tables[1].rows;
    }, 20000));

    AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(app.bench()));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "opened again" : "and again");
        adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs));
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tabs) == 0; }, 15000));
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        ASSERT_TRUE(app.activate("workbench.tab_new"));
        ASSERT_TRUE(open_profile(app, "Restored"));
        EXPECT_TRUE(spin_until([&] {
            auto pages = content_pages(workspace_of(app));
            return pages.size() == 2 && first_cells(pages[0]) == tables[0].rows && first_cells(pages[1]) == tables[1].rows;
        }, 20000));
        for (auto* page : content_pages(workspace_of(app)))
            EXPECT_EQ(str_or(corvane_interface_contracts_ide_iworksheet_get_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page))),
                      other.name());
        spin_for(300);
        EXPECT_TRUE(app.notes().empty()) << app.notes().front();
    }
    app.close_toplevels();
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
}
