// The Query and Model panes of a real workspace, clicked as a person clicks them: a right click acts
// on the row under the pointer, a double click opens the file, Open with nothing selected says what
// it needs, and the panes list the user's files only, as they are on disk.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <libpanel.h>
#include <algorithm>
#include <set>

#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

// A workspace on a scratch database whose tree has selected its table, with a Queries and a Models
// folder of files.
struct PaneTab {
    ScratchDb db{"panes"};
    std::unique_ptr<Activated> app;
    Ref<Conn> conn;
    Ref<CorvaneInterfaceContractsIdeIWorkspace> workspace;
    std::string queries, models;

    PaneTab() {
        db.exec("CREATE TABLE orders (id integer PRIMARY KEY)");
        app = std::make_unique<Activated>();
        gtk_window_set_default_size(GTK_WINDOW(app->window), 1100, 800);
        auto server = make_server("Panes");
        corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
        corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
        corvane_providers_contracts_server_set_username(server.get(), "postgres");
        corvane_providers_contracts_server_set_initial(server.get(), db.name().c_str());
        Error error;
        conn = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                        server.get(), FALSE, error.out()));
        EXPECT_TRUE(conn) << (error ? error->message : "");
        workspace = adopt(corvane_interface_workbench_create_workspace(app->window));
        corvane_interface_contracts_ide_iworkspace_build_repository(workspace.get(), G_OBJECT(conn.get()));
        EXPECT_TRUE(spin_until([&] { return tree_selected(); }, 10000));
        CString folder(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(app->app.get()),
                                                                corvane_brennic_contracts_database_iconnection_get_server(conn.get())));
        queries = path_join(folder.get(), "Queries");
        models = path_join(folder.get(), "Models");
        write_file(path_join(queries, "report.sql"), "SELECT 1;");
        write_file(path_join(models, "a.cvn"), "PK");
        write_file(path_join(models, "b.cvn"), "PK");
    }
    ~PaneTab() {
        park_real_pointer(GTK_WIDGET(app->window));
        app.reset();
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    CorvaneInterfaceWorkspace* ws() const { return CORVANE_INTERFACE_WORKSPACE(workspace.get()); }
    bool tree_selected() const {
        auto* tree = corvane_interface_contracts_ide_iworkspace_get_repository(workspace.get());
        return tree && corvane_interface_contracts_ide_irepository_tree_list_selected(tree, nullptr);
    }
    // Shows `pane` in the left frame, pointed at `folder`, once it lists `name`.
    void show(CorvaneInterfacePanesFilePane* pane, const std::string& folder, const std::string& name) {
        corvane_interface_panes_file_pane_initialize(pane, folder.c_str());
        panel_frame_set_visible_child(ws()->frame_left, PANEL_WIDGET(gtk_widget_get_ancestor(GTK_WIDGET(pane), PANEL_TYPE_WIDGET)));
        ASSERT_TRUE(spin_until([&] { return position(pane, name) != GTK_INVALID_LIST_POSITION && row_widget(pane, name); }, 10000)) << name;
    }
    static std::set<std::string> listed(CorvaneInterfacePanesFilePane* pane) {
        std::set<std::string> out;
        GListModel* rows = G_LIST_MODEL(pane->selection);
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
            auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
            auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row.get())));
            out.insert(g_file_info_get_name(info.get()));
        }
        return out;
    }
    static guint position(CorvaneInterfacePanesFilePane* pane, const std::string& name) {
        GListModel* rows = G_LIST_MODEL(pane->selection);
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
            auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
            auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row.get())));
            if (name == g_file_info_get_name(info.get())) return i;
        }
        return GTK_INVALID_LIST_POSITION;
    }
    static std::string selected(CorvaneInterfacePanesFilePane* pane) {
        auto* row = GTK_TREE_LIST_ROW(gtk_single_selection_get_selected_item(pane->selection));
        if (!row) return "";
        auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row)));
        return g_file_info_get_name(info.get());
    }
    // The widget that shows the row of `name` (its expander).
    static GtkWidget* row_widget(CorvaneInterfacePanesFilePane* pane, const std::string& name) {
        return find_widget(GTK_WIDGET(pane), [&](GtkWidget* w) {
            if (!GTK_IS_TREE_EXPANDER(w) || !gtk_widget_get_mapped(w)) return false;
            auto* row = gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(w));
            auto item = adopt(row ? G_OBJECT(gtk_tree_list_row_get_item(row)) : nullptr);
            return G_IS_FILE_INFO(item.get()) && name == g_file_info_get_name(G_FILE_INFO(item.get()));
        });
    }
    // Clicks the row of `name` as the pointer does, once the view shows it; any click on a row
    // selects it. The view makes its row widgets again as the news of the files just written comes
    // in, so a row's widget may go or move while it is being clicked: it is held meanwhile, and a
    // click that did not select its row is made again on the row's new widget.
    static bool click_row(CorvaneInterfacePanesFilePane* pane, const std::string& name, guint button = GDK_BUTTON_PRIMARY,
                          int count = 1) {
        for (int attempt = 0; attempt < 3; attempt++) {
            GtkWidget* w = nullptr;
            if (!spin_until([&] { return (w = row_widget(pane, name)) != nullptr; }, 10000)) return false;
            auto held = retain(w);
            if (click_real(w, button, count) && spin_until([&] { return selected(pane) == name; }, 3000)) return true;
        }
        return false;
    }
    gint worksheets() const {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace.get(), &n);
        for (gint i = 0; i < n; i++) g_object_unref(list[i]);
        g_free(list);
        return n;
    }
};

}  // namespace

// Left-click a.cvn, right-click b.cvn: the menu's Delete asks about b.cvn, the row under the pointer.
// A right click below the rows selects none, and Delete and Open then say what they need.
TEST(KeptWork, TheFilePanesRightClickActsOnTheRowUnderThePointer) {
    PaneTab tab;
    auto* pane = tab.ws()->pane_model;
    tab.show(pane, tab.models, "b.cvn");
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(pane)));
    ASSERT_TRUE(PaneTab::click_row(pane, "a.cvn"));
    ASSERT_TRUE(spin_until([&] { return PaneTab::selected(pane) == "a.cvn"; }));
    ASSERT_TRUE(PaneTab::click_row(pane, "b.cvn", GDK_BUTTON_SECONDARY));
    EXPECT_EQ(PaneTab::selected(pane), "b.cvn");
    GtkWidget* menu = find_widget(GTK_WIDGET(pane), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); });
    ASSERT_TRUE(menu);
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(menu); }));
    gtk_popover_popdown(GTK_POPOVER(menu));
    ASSERT_TRUE(tab.app->activate("repository.file-delete"));
    EXPECT_TRUE(spin_until([&] { return tab.app->note("Are you sure to delete b.cvn ?") != nullptr; }));
    EXPECT_EQ(tab.app->note("Are you sure to delete a.cvn ?"), nullptr);
    tab.app->answer("Are you sure to delete b.cvn ?", "0");
    EXPECT_TRUE(exists(path_join(tab.models, "b.cvn")));

    // Below the last row: no row is under the pointer.
    GtkWidget* view = find_widget(GTK_WIDGET(pane), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
    ASSERT_TRUE(view);
    ASSERT_TRUE(click_real(view, 20, gtk_widget_get_height(view) - 10, GDK_BUTTON_SECONDARY));
    EXPECT_EQ(PaneTab::selected(pane), "");
    gtk_popover_popdown(GTK_POPOVER(menu));
    const struct {
        const char* action;
        const char* said;
    } needs[] = {{"repository.file-delete", "Select a file to delete first."}, {"repository.file-open", "Select a file to open first."}};
    for (const auto& n : needs) {
        SCOPED_TRACE(n.action);
        ASSERT_TRUE(tab.app->activate(n.action));
        EXPECT_TRUE(spin_until([&] { return tab.app->note(n.said) != nullptr; }));
        tab.app->close_toplevels();
    }
    EXPECT_TRUE(exists(path_join(tab.models, "a.cvn")));
    EXPECT_TRUE(exists(path_join(tab.models, "b.cvn")));
}

// A double click on a file that was not selected opens it, in the Query pane as a worksheet bound to
// the file; a double click on a folder opens no page (it opens the folder in the pane).
TEST(KeptWork, TheFilePanesDoubleClickOpensTheFile) {
    PaneTab tab;
    g_mkdir_with_parents(path_join(tab.queries, "old").c_str(), 0700);
    auto* pane = tab.ws()->pane_query;
    tab.show(pane, tab.queries, "old");
    ASSERT_TRUE(spin_until([&] { return PaneTab::row_widget(pane, "report.sql") != nullptr; }));
    ASSERT_TRUE(real_keys_available(GTK_WIDGET(pane)));
    const gint before = tab.worksheets();
    ASSERT_TRUE(PaneTab::click_row(pane, "old", GDK_BUTTON_PRIMARY, 2));
    spin_for(200);
    EXPECT_EQ(tab.worksheets(), before);
    ASSERT_TRUE(PaneTab::click_row(pane, "report.sql", GDK_BUTTON_PRIMARY, 2));
    ASSERT_TRUE(spin_until([&] { return tab.worksheets() == before + 1; }, 15000));
    auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(tab.workspace.get());
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(sheet));
    EXPECT_EQ(str_or(corvane_interface_objects_query_view_get_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet))),
              path_join(tab.queries, "report.sql"));
    EXPECT_TRUE(tab.app->notes().empty());
}

// The panes list what is on disk for the user: not the work folders of open model files, not the
// temporary files of a save, not a file created and gone again at once; a file saved by a rename
// shows under its own name only.
TEST(KeptWork, TheFilePanesListOnlyTheUsersFilesOnDisk) {
    PaneTab tab;
    g_mkdir_with_parents(path_join(tab.models, ".~lock.corvane.a.cvn").c_str(), 0700);
    write_file(path_join(tab.models, ".goutputstream-ABC123"), "half");
    auto* pane = tab.ws()->pane_model;
    tab.show(pane, tab.models, "b.cvn");
    spin_for(300);
    EXPECT_EQ(PaneTab::listed(pane), (std::set<std::string>{"a.cvn", "b.cvn"}));

    // While the pane watches: bursts of changes as saves and other programs make them.
    for (int i = 0; i < 20; i++) {
        const std::string gone = path_join(tab.models, "gone" + std::to_string(i) + ".cvn");
        write_file(gone, "x");
        g_remove(gone.c_str());
    }
    const std::string temporary = path_join(tab.models, ".goutputstream-XYZ789");
    write_file(temporary, "PK");
    ASSERT_EQ(g_rename(temporary.c_str(), path_join(tab.models, "c.cvn").c_str()), 0);
    write_file(path_join(tab.models, "d.cvn.tmp"), "PK");
    ASSERT_EQ(g_rename(path_join(tab.models, "d.cvn.tmp").c_str(), path_join(tab.models, "d.cvn").c_str()), 0);
    EXPECT_TRUE(spin_until([&] { return PaneTab::listed(pane) == std::set<std::string>{"a.cvn", "b.cvn", "c.cvn", "d.cvn"}; }, 10000));
    spin_for(500);
    EXPECT_EQ(PaneTab::listed(pane), (std::set<std::string>{"a.cvn", "b.cvn", "c.cvn", "d.cvn"}));
}
