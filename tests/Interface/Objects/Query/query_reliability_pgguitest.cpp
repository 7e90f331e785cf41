// The SQL worksheet in the running program when things go wrong: "Don't save" keeps the unsaved
// text only in a backup of the user's own on every close path, and a worksheet runs again after its
// server was killed and started again.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <glib/gstdio.h>

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Starter/starter_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A workbench with a tab open on a profile.
struct Tab {
    std::unique_ptr<Activated> app;
    explicit Tab(Ref<CorvaneProvidersContractsServer> profile) {
        corvane_providers_contracts_server_set_title(profile.get(), "Reliability");
        app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Reliability"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] { return workspace() && corvane_interface_contracts_ide_iworkspace_get_is_work_view(workspace()); }, 15000));
    }
    ~Tab() {
        app->close_toplevels();
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    }
    CorvaneInterfaceContractsIdeIWorkspace* workspace() const { return corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench()); }
    View* new_query() {
        EXPECT_TRUE(app->activate("workspace.query"));
        View* view = nullptr;
        EXPECT_TRUE(spin_until([&] {
            auto* ws = workspace();
            GObject* sheet = ws ? G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws)) : nullptr;
            view = CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(sheet) : nullptr;
            return view != nullptr;
        }));
        return view;
    }
    // The folder of the workspace's files (layout.json, AutoSave).
    std::string folder() const {
        auto* conn = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(workspace()));
        CString path(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(app->app.get()),
                                                              corvane_brennic_contracts_database_iconnection_get_server(conn)));
        return path.get();
    }
    AdwTabView* tabs() const { return ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(app->bench())); }
};

guint rows_on_screen(View* view) {
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(exe(view));
    if (gtk_notebook_get_n_pages(book) < 2) return 0;
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(
        CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(gtk_notebook_get_nth_page(book, 1)));
    GtkSelectionModel* model = grid ? gtk_column_view_get_model(grid) : nullptr;
    return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0;
}

void type_into(View* view, const char* text) {
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(view));
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor->buffer), text, -1);
}

}  // namespace

// A worksheet holding a password, closed with "Don't save" (its connection's tab, or the window):
// its text is kept for the next start in one backup that only the user can read, in a folder only
// the user can enter, and nowhere else (the layout names the backup, not the text).
TEST(QueryReliability, DontSaveKeepsTheTextOnlyInTheUsersBackup) {
    for (bool whole_window : {false, true}) {
        SCOPED_TRACE(whole_window ? "window" : "tab");
        ScratchDb db("ds");
        Tab tab(local_server(db.name()));
        View* view = tab.new_query();
        ASSERT_TRUE(view);
        type_into(view, "ALTER ROLE bob PASSWORD 'kept-nowhere'");
        ASSERT_TRUE(corvane_interface_contracts_ide_iworksheet_get_dirty(sheet(view)));
        std::string folder = tab.folder();
        std::string autosave = path_join(folder, "AutoSave");
        if (whole_window) {
            gtk_window_close(GTK_WINDOW(tab.app->window));
            ASSERT_TRUE(spin_until([&] { return tab.app->note("Do you want to save workspace changes?") != nullptr; }));
            tab.app->answer("Do you want to save workspace changes?", "1");
            ASSERT_TRUE(spin_until([&] { return !gtk_widget_get_visible(GTK_WIDGET(tab.app->window)); }, 15000));
        } else {
            adw_tab_view_close_page(tab.tabs(), adw_tab_view_get_selected_page(tab.tabs()));
            ASSERT_TRUE(spin_until([&] { return tab.app->note("Do you want to save changes?") != nullptr; }));
            tab.app->answer("Do you want to save changes?", "1");
            ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tab.tabs()) == 0; }, 15000));
        }
        auto backups = files_in(autosave);
        ASSERT_EQ(backups.size(), 1u);
        const std::string backup = path_join(autosave, backups.front());
        EXPECT_EQ(read_file(backup).rfind("ALTER ROLE bob PASSWORD 'kept-nowhere'", 0), 0u);
        std::string layout = read_file(path_join(folder, "layout.json"));
        EXPECT_FALSE(layout.empty());
        EXPECT_EQ(layout.find("kept-nowhere"), std::string::npos);
        EXPECT_NE(layout.find(backups.front()), std::string::npos) << layout;
        // The backup and the folder of backups are the user's alone.
        GStatBuf st;
        ASSERT_EQ(g_stat(backup.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u);
        ASSERT_EQ(g_stat(autosave.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u);
        g_remove(backup.c_str());
    }
}

// The server of an open tab is killed and started again: the old worksheet runs its next statement
// (the connection is opened again for it), and so does a new worksheet on the profile.
TEST(QueryReliability, AWorksheetRunsAfterItsServerWasKilledAndStartedAgain) {
    PrivateServer server;
    ASSERT_GT(server.port(), 0);
    auto profile = local_server("postgres");
    corvane_providers_contracts_server_set_host(profile.get(), server.dir().c_str());
    corvane_providers_contracts_server_set_port(profile.get(), guint16(server.port()));
    Tab tab(profile);
    View* first = tab.new_query();
    ASSERT_TRUE(first);
    type_into(first, "SELECT g FROM generate_series(1, 3) g");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    ASSERT_TRUE(spin_until([&] { return rows_on_screen(first) == 3; }, 15000));

    ASSERT_TRUE(server.crash());
    ASSERT_TRUE(server.restart());
    // The first statement after the crash finds the connection lost, and runs once it is open again.
    type_into(first, "SELECT g FROM generate_series(1, 2) g");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    auto* conn = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(tab.workspace()));
    EXPECT_TRUE(spin_until([&] { return rows_on_screen(first) == 2; }, 20000));
    spin_for(200);

    View* second = tab.new_query();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    type_into(second, "SELECT g FROM generate_series(1, 5) g");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    EXPECT_TRUE(spin_until([&] { return rows_on_screen(second) == 5; }, 20000));
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn), CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED);
}

// The tab of a connection closed while its worksheet's statement runs: the window goes on at once
// (the close waits for nothing), the statement is cancelled and the server's backend ends. Were the
// close to wait for the statement (an hour), the test would time out.
TEST(QueryReliability, ClosingTheTabDuringAStatementCancelsItWithoutWaiting) {
    ScratchDb db("cl");
    Tab tab(local_server(db.name()));
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    type_into(view, "SELECT pg_sleep(3600)");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    const std::string running = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query = 'SELECT pg_sleep(3600)'";
    ASSERT_TRUE(spin_until([&] { return db.exec(running) == "1"; }, 15000));
    adw_tab_view_close_page(tab.tabs(), adw_tab_view_get_selected_page(tab.tabs()));
    ASSERT_TRUE(spin_until([&] { return tab.app->note("Do you want to save changes?") != nullptr; }));
    tab.app->answer("Do you want to save changes?", "1");
    EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(tab.tabs()) == 0; }, 15000));
    EXPECT_TRUE(spin_until([&] { return db.exec(running) == "0"; }, 15000));
    EXPECT_TRUE(spin_until([&] {
        return db.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                       "AND backend_type = 'client backend'") == "0";
    }, 15000));
}

namespace {

// The message pane's text of a worksheet.
std::string messages(View* view) {
    auto* pane = corvane_interface_contracts_iview_executable_get_view_message(exe(view));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(pane->editor_message);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString all(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return all.get();
}

// Whether the worksheet's Stop button can be pressed.
bool stop_enabled(View* view) {
    GtkWidget* button = find_widget(GTK_WIDGET(view), [](GtkWidget* w) {
        return GTK_IS_ACTIONABLE(w) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), "executable.stop") == 0;
    });
    EXPECT_TRUE(button);
    return button && gtk_widget_is_sensitive(button);
}

}  // namespace

// A worksheet closed ("Discard") while its statement runs: the statement is cancelled on the
// server before the page goes, so its backend is idle at once, and the workspace's connection runs
// the next statement at once instead of waiting an hour behind it.
TEST(QueryReliability, ClosingAWorksheetDuringAStatementCancelsItAndFreesTheConnection) {
    ScratchDb db("ws");
    Tab tab(local_server(db.name()));
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    type_into(view, "SELECT pg_sleep(3600)");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    const std::string running = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query = 'SELECT pg_sleep(3600)' AND state = 'active'";
    ASSERT_TRUE(spin_until([&] { return db.exec(running) == "1"; }, 15000));
    EXPECT_TRUE(stop_enabled(view));
    auto kept = retain(view);
    panel_widget_close(PANEL_WIDGET(view));
    // The page was typed into: the close asks, and "Discard" closes it.
    AdwMessageDialog* question = nullptr;
    ASSERT_TRUE(spin_until([&] {
        for (GtkWindow* w : tab.app->dialogs())
            if (ADW_IS_MESSAGE_DIALOG(w)) question = ADW_MESSAGE_DIALOG(w);
        return question != nullptr;
    }));
    ASSERT_TRUE(adw_message_dialog_has_response(question, "discard"));
    adw_message_dialog_response(question, "discard");
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_parent(GTK_WIDGET(kept.get())) == nullptr; }));
    EXPECT_TRUE(spin_until([&] { return db.exec(running) == "0"; }, 10000)) << "the statement still runs";
    // The next statement of the workspace runs at once.
    View* next = tab.new_query();
    ASSERT_TRUE(next);
    ASSERT_NE(next, view);
    type_into(next, "SELECT 'next' AS answer");
    const gint64 started = g_get_monotonic_time();
    ASSERT_TRUE(tab.app->activate("query.execute"));
    ASSERT_TRUE(spin_until([&] { return messages(next).find("affected rows: 1") != std::string::npos; }, 20000)) << messages(next);
    EXPECT_LT(g_get_monotonic_time() - started, gint64(20) * G_USEC_PER_SEC);
    EXPECT_EQ(messages(next).find("Waiting"), std::string::npos) << messages(next);
}

// Each worksheet runs on a session of its own: a second worksheet runs at once while the first one's
// statement takes an hour. A second run in the first worksheet has to wait for its statement, and
// says so; Stop there cancels the statement that runs and gives up the wait, so the waiting text
// never runs.
TEST(QueryReliability, AStatementWaitingBehindAnotherSaysSoAndCanBeStopped) {
    ScratchDb db("wt");
    Tab tab(local_server(db.name()));
    View* first = tab.new_query();
    ASSERT_TRUE(first);
    EXPECT_FALSE(stop_enabled(first));
    type_into(first, "SELECT pg_sleep(3600)");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    const std::string running = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query = 'SELECT pg_sleep(3600)' AND state = 'active'";
    ASSERT_TRUE(spin_until([&] { return db.exec(running) == "1"; }, 15000));

    View* second = tab.new_query();
    ASSERT_TRUE(second);
    type_into(second, "SELECT 'beside' AS ran");
    ASSERT_TRUE(tab.app->activate("query.execute"));
    ASSERT_TRUE(spin_until([&] { return messages(second).find("affected rows: 1") != std::string::npos; }, 20000)) << messages(second);
    EXPECT_EQ(messages(second).find("Waiting"), std::string::npos) << messages(second);
    EXPECT_EQ(db.exec(running), "1");  // the first page's statement is untouched

    panel_widget_raise(PANEL_WIDGET(first));
    bool done = false;
    corvane_interface_contracts_iview_executable_execute_and_show(
        exe(first), "SELECT 'behind' AS waited", [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    ASSERT_TRUE(spin_until([&] { return messages(first).find("Waiting for the statement running on this connection") != std::string::npos; }))
        << messages(first);
    // The message page comes on screen to say it.
    GtkWidget* pane = GTK_WIDGET(corvane_interface_contracts_iview_executable_get_view_message(exe(first)));
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(pane); })) << "the message page is on screen";
    EXPECT_TRUE(stop_enabled(first));
    ASSERT_TRUE(gtk_widget_activate_action(GTK_WIDGET(first), "executable.stop", nullptr));
    EXPECT_TRUE(spin_until([&] { return db.exec(running) == "0"; }, 10000));
    ASSERT_TRUE(spin_until([&] { return done; }, 15000));
    EXPECT_TRUE(spin_until([&] { return messages(first).find("canceling statement due to user request") != std::string::npos; }))
        << messages(first);
    EXPECT_NE(messages(first).find("Stopped before it ran."), std::string::npos) << messages(first);
    EXPECT_EQ(messages(first).find("affected rows"), std::string::npos) << "the waiting text never ran: " << messages(first);
    EXPECT_TRUE(spin_until([&] { return !stop_enabled(first); }));
}
