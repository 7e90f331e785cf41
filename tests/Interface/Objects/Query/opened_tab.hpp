// A workbench with a tab open on a scratch database of the test server, as a user has it after
// opening the "Demo" profile from the start page.
#pragma once

#include <memory>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

namespace corvane::test {

struct OpenedTab {
    ScratchDb db{"qa"};
    std::unique_ptr<Activated> app;
    // `setup` runs on the scratch database before the profile opens.
    explicit OpenedTab(std::initializer_list<const char*> setup = {}) {
        for (const char* sql : setup) db.exec(sql);
        auto profile = local_server(db.name());
        corvane_providers_contracts_server_set_title(profile.get(), "Demo");
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Demo"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
        // With tables to show, the tree selects the first one once it has read the database, and the
        // object list comes to the front then: a page opened before that would lose the front to it.
        bool tables = false;
        for (const char* sql : setup) tables = tables || g_str_has_prefix(sql, "CREATE TABLE");
        if (tables) {
            EXPECT_TRUE(spin_until([&] { return tree_selected(); }, 15000)) << "the tree selected its first table";
        }
    }
    bool tree_selected() const {
        auto* ws = workspace();
        auto* tree = ws ? corvane_interface_contracts_ide_iworkspace_get_repository(ws) : nullptr;
        return tree && corvane_interface_contracts_ide_irepository_tree_list_selected(tree, nullptr);
    }
    ~OpenedTab() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    GObject* current() const {
        auto* ws = workspace();
        return ws ? G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws)) : nullptr;
    }
    View* new_query() {
        EXPECT_TRUE(app->activate("workspace.query"));
        View* view = nullptr;
        EXPECT_TRUE(spin_until([&] {
            GObject* sheet = current();
            view = CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet) : nullptr;
            return view != nullptr;
        }));
        return view;
    }
    GVariant* state(const char* action) const {
        GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group("query");
        return group ? g_action_group_get_action_state(group, action) : nullptr;
    }
};

// The titles of a SQL worksheet's result pages, in order.
inline std::vector<std::string> result_titles(View* view) {
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(exe(view));
    std::vector<std::string> out;
    for (int i = 1; i < gtk_notebook_get_n_pages(book); i++) {
        GtkWidget* label = gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, i));
        out.push_back(corvane_interface_widgets_book_title_bar_get_text(CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(label)));
    }
    return out;
}

// The rows the first result page's grid shows.
inline guint rows_on_screen(View* view) {
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(exe(view));
    if (gtk_notebook_get_n_pages(book) < 2) return 0;
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(
        CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(gtk_notebook_get_nth_page(book, 1)));
    GtkSelectionModel* model = grid ? gtk_column_view_get_model(grid) : nullptr;
    return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0;
}

}  // namespace corvane::test
