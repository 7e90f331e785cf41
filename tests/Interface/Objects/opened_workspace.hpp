// The running program with one connection open from the start page: a scratch database of the test
// server set up with `setup`, its profile "Demo" opened into a workspace showing its pages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

namespace corvane::test {

struct OpenedWorkspace {
    ScratchDb db;
    std::unique_ptr<Activated> app;

    // `password` goes into the profile (the test server does not ask for it).
    explicit OpenedWorkspace(const std::vector<std::string>& setup = {}, const std::string& password = "",
                             const std::string& prefix = "ws")
        : db(prefix) {
        for (const auto& s : setup) db.exec(s);
        business::set_collect_delay(50);
        auto profile = local_server(db.name());
        corvane_providers_contracts_server_set_title(profile.get(), "Demo");
        app = std::make_unique<Activated>([&](Setting* tree) {
            // Stored sealed, as the connection dialog stores it.
            if (!password.empty()) {
                corvane_providers_contracts_server_set_password(profile.get(), password.c_str());
                EXPECT_TRUE(corvane_brennic_helpers_password_helper_encrypt_password(profile.get(), nullptr));
            }
            add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get());
        });
        EXPECT_TRUE(select_row(app->starter(), "Demo"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
        EXPECT_TRUE(spin_until([&] { return explorer() && !corvane_interface_objects_explorer_view_get_loading(explorer()); }, 15000));
    }
    ~OpenedWorkspace() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        business::set_collect_delay(5000);
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    CorvaneInterfaceObjectsExplorerView* explorer() const {
        auto* ws = workspace();
        auto* page = ws ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
        return CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(page) ? CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(page) : nullptr;
    }
    // The page in front.
    GObject* current() const {
        auto* ws = workspace();
        return ws ? G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws)) : nullptr;
    }
    CorvaneBrennicContractsDatabaseIConnection* connection() const {
        return CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(workspace()));
    }
    // The uuid of the connection (its log and its metadata host are registered under it).
    std::string uuid() const {
        auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection());
        return str_or(corvane_providers_contracts_server_get_uuid(server));
    }
    // The name of the connection's log: its saved profile's, which every connection of the profile writes to.
    std::string log_name() const {
        return corvane_brennic_foundation_logging_service_connection_log(corvane_brennic_contracts_database_iconnection_get_server(connection()));
    }
    // Activates "group.action" as the window's menus and buttons do.
    bool activate(const char* action, GVariant* parameter = nullptr) {
        return gtk_widget_activate_action_variant(GTK_WIDGET(app->window), action, parameter);
    }
    bool enabled(const char* group, const char* action) const {
        GActionGroup* g = corvane_interface_helpers_action_helper_lookup_group(group);
        return g && g_action_group_get_action_enabled(g, action);
    }
};

}  // namespace corvane::test
