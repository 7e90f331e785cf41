// Work kept through a server that crashed and started again, in the running program: a table's
// pending edit is saved by the next Save, the object tree expands what it had not read yet, and the
// workspace's tab closes (or asks first, and saves when asked to) at the first click.
#include <gtest/gtest.h>
#include <libpanel.h>
#include <libpq-fe.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "Brennic/Helpers/service_helper.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Content = CorvaneInterfaceObjectsContentView;
using Row = CorvaneProvidersContractsRowModel;

void set_submit_mode(const char* mode) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_brennic_contracts_setting_data_grid_setting_set_submit_mode(corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get()),
                                                                        mode);
}

// A cluster of the test's own, with a table and a second schema, and a workbench with a tab open on it.
struct CrashedTab {
    PrivateServer server;
    std::unique_ptr<Activated> app;

    CrashedTab() {
        EXPECT_GT(server.port(), 0);
        sql("CREATE TABLE items (id int PRIMARY KEY, name text)");
        sql("INSERT INTO items VALUES (1, 'a'), (2, 'b')");
        sql("CREATE SCHEMA sales");
        sql("CREATE TABLE sales.leads (id int)");
        auto profile = local_server("postgres");
        corvane_providers_contracts_server_set_title(profile.get(), "Crashing");
        corvane_providers_contracts_server_set_host(profile.get(), server.dir().c_str());
        corvane_providers_contracts_server_set_port(profile.get(), guint16(server.port()));
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Crashing"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
        // The workspace has read what it shows first before the server is touched: a read still under
        // way when it crashes would rightly say so.
        EXPECT_TRUE(spin_until([&] { return settled(); }, 15000));
    }
    ~CrashedTab() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        set_submit_mode("live");
    }
    // A statement on a session of the test's own; its first cell.
    std::string sql(const std::string& statement) {
        std::string info = "host=" + server.dir() + " port=" + std::to_string(server.port()) + " user=postgres dbname=postgres";
        PGconn* conn = PQconnectdb(info.c_str());
        std::string out = PQstatus(conn) == CONNECTION_OK ? pg_exec(conn, statement) : "";
        PQfinish(conn);
        return out;
    }
    // The server's processes (the postmaster first, then its children) get `signal`: SIGSTOP holds
    // every statement where it is, SIGKILL then ends the server as a crash does.
    void signal_server(int signal) {
        std::ifstream pid_file(server.dir() + "/data/postmaster.pid");
        pid_t postmaster = 0;
        pid_file >> postmaster;
        ASSERT_GT(postmaster, 0);
        std::vector<pid_t> all{postmaster};
        for (const std::string& entry : files_in("/proc")) {
            std::ifstream stat("/proc/" + entry + "/stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            // pid (name) state ppid ...
            std::istringstream rest(line.substr(line.rfind(')') + 1));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == postmaster) all.push_back(pid_t(std::stol(entry)));
        }
        for (pid_t pid : all) kill(pid, signal);
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    // Whether the tree shows public.items and the object list has listed public's tables.
    bool settled() const {
        auto* ws = workspace();
        auto* tree = ws ? corvane_interface_contracts_ide_iworkspace_get_repository(ws) : nullptr;
        auto* list = ws ? corvane_interface_contracts_ide_iworkspace_get_explorer(ws) : nullptr;
        return tree && adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(tree, nullptr, "items", FALSE)) &&
               CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(list) &&
               !corvane_interface_objects_explorer_view_get_loading(CORVANE_INTERFACE_OBJECTS_EXPLORER_VIEW(list)) &&
               GPOINTER_TO_INT(g_object_get_data(G_OBJECT(list), "object-type")) == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE &&
               g_strcmp0(static_cast<const char*>(g_object_get_data(G_OBJECT(list), "object-schema")), "public") == 0;
    }
    AdwTabView* tabs() const { return ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(app->bench())); }
    // The content page of public.items, opened as the tree opens it, once it shows its rows.
    Content* open_items() {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "items",
                                                                           "corvane-object-table", "postgres", "public", "items", "", FALSE);
        if (!sheet) return nullptr;
        auto* view = CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(sheet);
        g_object_unref(sheet);  // the workspace keeps it
        EXPECT_TRUE(spin_until([&] { return rows(view) == 2; }, 20000));
        return view;
    }
    static CorvaneInterfaceDataGridIStorable* storable(Content* view) { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview); }
    static guint rows(Content* view) {
        auto* model = corvane_interface_data_grid_istorable_get_model(storable(view));
        return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0;
    }
    // Types `text` into the second column of the first row, as the grid's editor does.
    static void type(Content* view, const char* text) {
        auto* model = corvane_interface_data_grid_istorable_get_model(storable(view));
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(model), 0)));
        corvane_interface_data_grid_istorable_edit(storable(view), row.get());
        corvane_interface_data_grid_istorable_update(storable(view), row.get(), 1, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, text);
    }
    // Saves the page as its Save does; whether it was saved.
    static bool save(Content* view) {
        struct Outcome {
            bool done = false, saved = false;
        } outcome;
        corvane_interface_objects_worksheet_save(
            CORVANE_INTERFACE_OBJECTS_WORKSHEET(view),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* o = static_cast<Outcome*>(data);
                o->saved = corvane_interface_objects_worksheet_save_outcome(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result, nullptr);
                o->done = true;
            },
            &outcome);
        EXPECT_TRUE(spin_until([&] { return outcome.done; }, 30000));
        return outcome.saved;
    }
};

}  // namespace

// A table's pending edit, the server crashed and started again: the next Save saves it (the
// connection is opened again for it), in either submit mode that waits for Save, and says nothing
// went wrong.
TEST(KeptWork, APendingEditIsSavedOnceTheServerIsBack) {
    for (const char* mode : {"cache", "transaction"}) {
        SCOPED_TRACE(mode);
        set_submit_mode(mode);
        CrashedTab tab;
        Content* view = tab.open_items();
        ASSERT_TRUE(view);
        CrashedTab::type(view, "kept");
        ASSERT_TRUE(corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view)));

        ASSERT_TRUE(tab.server.crash());
        ASSERT_TRUE(tab.server.restart());
        EXPECT_TRUE(CrashedTab::save(view));
        EXPECT_EQ(tab.sql("SELECT name FROM items WHERE id = 1"), "kept");
        EXPECT_FALSE(corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view)));
        EXPECT_TRUE(tab.app->notes().empty()) << tab.app->notes().front();
    }
}

// While the server is away a Save fails and says why, keeping the edit; the Save after it came back
// saves it.
TEST(KeptWork, AnEditSavedWhileTheServerIsAwayIsKeptForTheNextSave) {
    set_submit_mode("transaction");
    CrashedTab tab;
    Content* view = tab.open_items();
    ASSERT_TRUE(view);
    CrashedTab::type(view, "later");
    ASSERT_TRUE(tab.server.crash());
    EXPECT_FALSE(CrashedTab::save(view));
    ASSERT_TRUE(spin_until([&] { return !tab.app->notes().empty(); }));
    tab.app->close_toplevels();
    EXPECT_TRUE(corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view)));
    ASSERT_TRUE(tab.server.restart());
    EXPECT_TRUE(CrashedTab::save(view));
    EXPECT_EQ(tab.sql("SELECT name FROM items WHERE id = 1"), "later");
}

// The object tree, the server crashed and started again: a schema it had not read yet expands and
// lists its tables, without a note.
TEST(KeptWork, TheTreeExpandsAgainOnceTheServerIsBack) {
    CrashedTab tab;
    auto* tree = corvane_interface_contracts_ide_iworkspace_get_repository(tab.workspace());
    ASSERT_TRUE(tree);
    Ref<GtkTreeListRow> sales;
    ASSERT_TRUE(spin_until([&] {
        sales = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(tree, nullptr, "sales", FALSE));
        return sales != nullptr;
    }, 15000));
    spin_for(300);
    ASSERT_TRUE(tab.server.crash());
    ASSERT_TRUE(tab.server.restart());
    gtk_tree_list_row_set_expanded(sales.get(), TRUE);
    Ref<GtkTreeListRow> leads;
    EXPECT_TRUE(spin_until([&] {
        if (auto folder = adopt(gtk_tree_list_row_get_child_row(sales.get(), 0))) gtk_tree_list_row_set_expanded(folder.get(), TRUE);
        leads = adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(tree, nullptr, "leads", FALSE));
        return leads != nullptr;
    }, 20000));
    EXPECT_TRUE(tab.app->notes().empty()) << tab.app->notes().front();
}

// The server crashed (and stays away): the first click on a tab's close button, the workspace's or
// the table page's own, closes a tab with nothing unsaved, and asks first for one with a pending
// edit; "Don't save" then closes it. Nothing else is said.
TEST(KeptWork, TheTabClosesOrAsksAtTheFirstClickAfterACrash) {
    for (bool page : {false, true})
        for (bool pending : {false, true}) {
            SCOPED_TRACE(std::string(page ? "the page's tab, " : "the workspace's tab, ") + (pending ? "a pending edit" : "nothing unsaved"));
            set_submit_mode("transaction");
            CrashedTab tab;
            Content* view = tab.open_items();
            ASSERT_TRUE(view);
            if (pending) CrashedTab::type(view, "unsaved");
            ASSERT_TRUE(tab.server.crash());
            if (page) {
                GWeakRef gone;
                g_weak_ref_init(&gone, view);
                corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(tab.workspace()));
                if (pending) {
                    AdwMessageDialog* asked = nullptr;
                    EXPECT_TRUE(spin_until([&] {
                        auto shown = visible_windows(PANEL_TYPE_SAVE_DIALOG);
                        asked = shown.empty() ? nullptr : ADW_MESSAGE_DIALOG(shown.front());
                        return asked != nullptr;
                    }));
                    if (asked) adw_message_dialog_response(asked, "discard");
                }
                EXPECT_TRUE(spin_until([&] {
                    auto still = adopt(static_cast<GtkWidget*>(g_weak_ref_get(&gone)));
                    return !still || !gtk_widget_get_parent(still.get());
                }, 15000));
                g_weak_ref_clear(&gone);
            } else {
                adw_tab_view_close_page(tab.tabs(), adw_tab_view_get_selected_page(tab.tabs()));
                if (pending) {
                    EXPECT_TRUE(spin_until([&] { return tab.app->note("Do you want to save changes?") != nullptr; }));
                    tab.app->answer("Do you want to save changes?", "1");
                }
                EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tab.tabs()) == 0; }, 15000));
            }
            spin_for(300);
            EXPECT_TRUE(tab.app->notes().empty()) << tab.app->notes().front();
        }
}

// A table's page closed while it still reads the table's columns, the server crashing meanwhile
// (its processes held still while the page opens and closes, then killed): the closed page says
// nothing, neither of its columns nor of its rows.
TEST(KeptWork, APageClosedWhileItReadsItsColumnsSaysNothingWhenTheServerCrashes) {
    CrashedTab tab;
    ASSERT_TRUE(tab.settled());
    tab.signal_server(SIGSTOP);
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(tab.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, "items",
                                                                       "corvane-object-table", "postgres", "public", "items", "", FALSE);
    ASSERT_TRUE(sheet);
    GWeakRef gone;
    g_weak_ref_init(&gone, sheet);
    g_object_unref(sheet);  // the workspace keeps it
    panel_widget_close(PANEL_WIDGET(sheet));
    EXPECT_TRUE(spin_until([&] {
        auto still = adopt(static_cast<GtkWidget*>(g_weak_ref_get(&gone)));
        return !still || !gtk_widget_get_parent(still.get());
    }, 15000));
    tab.signal_server(SIGKILL);
    // The page goes once its reads ended.
    EXPECT_TRUE(spin_until([&] { return !adopt(static_cast<GtkWidget*>(g_weak_ref_get(&gone))); }, 30000));
    g_weak_ref_clear(&gone);
    spin_for(300);
    EXPECT_TRUE(tab.app->notes().empty()) << tab.app->notes().front();
}

// The server crashed and started again, a table's edit pending: Save at the tab's close question
// saves it and closes the tab, at the first click.
TEST(KeptWork, SaveAtTheTabsCloseQuestionSavesOnceTheServerIsBack) {
    set_submit_mode("transaction");
    CrashedTab tab;
    Content* view = tab.open_items();
    ASSERT_TRUE(view);
    CrashedTab::type(view, "closing");
    ASSERT_TRUE(tab.server.crash());
    ASSERT_TRUE(tab.server.restart());
    adw_tab_view_close_page(tab.tabs(), adw_tab_view_get_selected_page(tab.tabs()));
    ASSERT_TRUE(spin_until([&] { return tab.app->note("Do you want to save changes?") != nullptr; }));
    tab.app->answer("Do you want to save changes?", "2");
    EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tab.tabs()) == 0; }, 30000));
    EXPECT_EQ(tab.sql("SELECT name FROM items WHERE id = 1"), "closing");
    EXPECT_TRUE(tab.app->notes().empty()) << tab.app->notes().front();
}
