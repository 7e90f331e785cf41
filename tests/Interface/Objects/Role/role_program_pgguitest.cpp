// The role editor in the running program: the object list of roles opens the selected role in the
// editor, and "role.save" saves the editor in front.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

TEST(RoleProgram, TheRoleListOpensARoleThatRoleSaveSaves) {
    ScratchDb db{"rp"};
    // Roles belong to the whole cluster and not to the scratch database, so a random number keeps
    // runs apart. The spaces make quotes necessary in SQL.
    const std::string role = "listed role " + std::to_string(g_random_int_range(0, 100000000));
    PGconn* admin = pg_connect();
    pg_exec(admin, "CREATE ROLE \"" + role + "\" NOLOGIN");
    auto profile = local_server(db.name());
    corvane_providers_contracts_server_set_title(profile.get(), "Roles");
    auto app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
    ASSERT_TRUE(select_row(app->starter(), "Roles"));
    ASSERT_TRUE(app->activate("starter.open"));
    auto workspace = [&] { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); };
    // Looks the page up anew on each call and gives nullptr while there is no workspace or its
    // explorer is of another type, so it can be polled while the window is still being built.
    auto explorer = [&]() -> CorvaneInterfaceObjectsExplorerView* {
        auto* ws = workspace();
        auto* page = ws ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
        return CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page) ? CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page) : nullptr;
    };
    ASSERT_TRUE(spin_until([&] { return explorer() && !corvane_interface_objects_explorer_view_get_loading(explorer()); }, 15000));
    spin_for(500);
    GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group("explorer");
    g_action_group_activate_action(group, "role", g_variant_new_string(""));
    // The role's row, selected.
    int index = -1;
    // The list fills while the main loop runs, so the model is read afresh on each try and skipped
    // while loading. Column 0 is compared with the role's name, and index stays -1 until a row
    // matches.
    ASSERT_TRUE(spin_until([&] {
        if (corvane_interface_objects_explorer_view_get_loading(explorer())) return false;
        GListModel* model = G_LIST_MODEL(explorer()->selection);
        for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
            // g_list_model_get_item hands over a reference, which adopt takes so that it is
            // dropped on each turn.
            auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(model, i)));
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 0));
            CString text(corvane_providers_contracts_value_object_to_string(value.get()));
            if (role == text.get()) index = int(i);
        }
        return index >= 0;
    }, 15000));
    // TRUE unselects the other rows, which leaves this role as the one to edit.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(explorer()->selection), guint(index), TRUE);
    // Enabled directly, so the step does not depend on the selection having updated the action by
    // now.
    corvane_interface_helpers_action_helper_update_action("explorer", "edit", TRUE);
    g_action_group_activate_action(group, "edit", nullptr);
    CorvaneInterfaceObjectsRoleView* view = nullptr;
    GtkWidget* info = nullptr;
    // Captures info by reference and reads it when called, so it can be used once info holds the
    // role's information page. The wait below checks the type before it calls this.
    auto entry = [&](const char* name) { return GTK_EDITABLE(gtk_widget_get_template_child(info, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, name)); };
    // Waiting for the name to appear in its entry, not just for the view, means the loaded role
    // has reached the form before the limit is typed in.
    ASSERT_TRUE(spin_until([&] {
        auto* sheet = workspace() ? corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace()) : nullptr;
        if (!CORVANE_INTERFACE_OBJECTS_IS_ROLE_VIEW(sheet)) return false;
        view = CORVANE_INTERFACE_OBJECTS_ROLE_VIEW(sheet);
        info = gtk_notebook_get_nth_page(view->book_main, 0);
        return CORVANE_INTERFACE_OBJECTS_IS_ROLE_INFORMATION_POSTGRE_SQL(info) && role == gtk_editable_get_text(entry("entry_role_name"));
    }, 15000));
    // The role was created with no limit, which PostgreSQL stores as -1, so 12 can come from this
    // edit alone.
    gtk_editable_set_text(entry("entry_role_limit"), "12");
    GActionGroup* roles = corvane_interface_helpers_action_helper_lookup_group("role");
    ASSERT_TRUE(g_action_group_get_action_enabled(roles, "save"));
    g_action_group_activate_action(roles, "save", nullptr);
    // Polled, since activating the action need not mean the save has finished. The query runs on
    // the scratch database's own connection; pg_roles shows the whole cluster's roles.
    EXPECT_TRUE(spin_until([&] { return db.exec("SELECT rolconnlimit FROM pg_roles WHERE rolname = '" + role + "'") == "12"; }, 15000));
    // Windows first, then the program's connections, so that its sessions are closed before the
    // role is dropped and before db, the first local declared, is destroyed last.
    app->close_toplevels();
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    pg_exec(admin, "DROP ROLE \"" + role + "\"");
    PQfinish(admin);
}
