#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <gtksourceview/gtksource.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Contracts/text_view.hpp"
#include "Interface/Contracts/workspace_layout.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Explorer/explorer_view.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Panes/context_pane.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Interface/Shell/workspace_save_delegate.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/activated_app.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

// ---------------------------------------------------------------------------------------------
// The pages are the program's SQL worksheets. Their text, cursor, bound file and dirty flag are read
// and set through the worksheet itself.

namespace {

using Query = CorvaneInterfaceObjectsQueryView;
#define QUERY_PAGE CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW

Query* query_of(gpointer page) { return CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page); }
CorvaneInterfaceEditorCodeView* code_of(gpointer page) {
    return corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
}
GtkSourceView* source_of(gpointer page) { return code_of(page)->editor; }
GtkTextBuffer* buffer_of(gpointer page) { return GTK_TEXT_BUFFER(code_of(page)->buffer); }

std::string text_of(gpointer page) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer_of(page), &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer_of(page), &start, &end, FALSE);
    std::string out = text;
    g_free(text);
    return out;
}

int cursor_of(gpointer page) { return corvane_interface_objects_query_view_get_position(query_of(page)); }
void place_cursor(gpointer page, int offset) { corvane_interface_objects_query_view_set_position(query_of(page), offset); }
std::string filename_of(gpointer page) { return str_or(corvane_interface_objects_query_view_get_filename(query_of(page))); }
bool dirty_of(gpointer page) { return corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page)); }

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

std::string unique_title(const char* base) {
    static int n = 0;
    return std::string(base) + " " + std::to_string(++n) + " " + std::to_string(g_get_monotonic_time());
}

// An activated application with its window, destroyed at the end.
struct Activated : ActivatedApp {
    std::string document() const { return corvane_interface_kapplication_get_document(app.get()); }
};

// A connection that never opened (nothing listens on its socket folder), with its own profile.
Ref<GObject> fake_connection(const std::string& title, const char* initial = "postgres") {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), title.c_str());
    corvane_providers_contracts_server_set_host(server.get(), "/nonexistent-corvane-socket-dir");
    corvane_providers_contracts_server_set_port(server.get(), 5432);
    corvane_providers_contracts_server_set_username(server.get(), "nobody");
    corvane_providers_contracts_server_set_initial(server.get(), initial);
    auto conn = adopt(G_OBJECT(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_FALSE(corvane_brennic_contracts_database_iconnection_open(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(conn.get()),
                                                                     server.get(), nullptr, error.out()));
    return conn;
}

CorvaneInterfaceContractsIdeIWorkspace* WS(const Ref<GObject>& w) { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(w.get()); }
CorvaneInterfaceWorkspace* WW(const Ref<GObject>& w) { return CORVANE_INTERFACE_WORKSPACE(w.get()); }

// A workspace tab with the connection opened into it, as the connection-open action does it.
struct Opened {
    Ref<GObject> workspace;
    Ref<GObject> connection;
    AdwTabPage* page = nullptr;
    std::string title;
    Opened(Activated& a, const std::string& t) : title(t) {
        workspace = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
        page = adw_tab_view_get_selected_page(a.tabs);
        connection = fake_connection(title);
        auto* ws = WS(workspace);
        corvane_interface_contracts_ide_iworkspace_set_title(ws, title.c_str());
        corvane_interface_contracts_ide_iworkspace_set_icon(ws, "corvane-server-postgresql");
        corvane_interface_contracts_ide_iworkspace_build_repository(ws, connection.get());
    }
    std::string folder(Activated& a) const {
        auto* server = corvane_brennic_contracts_database_iconnection_get_server(
            CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection.get()));
        CString f(corvane_interface_workspace_build_folder(a.document().c_str(), server));
        return f.get();
    }
    GtkWidget* build(const char* title, GType type = QUERY_PAGE, gboolean reuse = FALSE) {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(WS(workspace), type, title, "corvane-object-query",
                                                                           "db", "public", "", "", reuse);
        if (sheet) g_object_unref(sheet);  // the workspace keeps its pages
        return GTK_WIDGET(sheet);
    }
    std::vector<std::string> titles() {
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(WS(workspace), &n);
        std::vector<std::string> out;
        for (gint i = 0; i < n; i++) {
            out.push_back(panel_widget_get_title(PANEL_WIDGET(list[i])));
            g_object_unref(list[i]);
        }
        g_free(list);
        return out;
    }
};

std::vector<std::string> found(CorvaneInterfaceContractsIdeIWorkspace* ws, const char* title, GType type) {
    gint n = 0;
    auto** list = corvane_interface_contracts_ide_iworkspace_find_worksheets(ws, title, type, &n);
    std::vector<std::string> out;
    for (gint i = 0; i < n; i++) {
        out.push_back(panel_widget_get_title(PANEL_WIDGET(list[i])));
        g_object_unref(list[i]);
    }
    g_free(list);
    return out;
}

// The user's typing: the editor's whole text replaced as an edit.
void type_text(GtkWidget* page, const char* text) { gtk_text_buffer_set_text(buffer_of(page), text, -1); }

// Binds a page to `path`, waiting until a file that exists there has been read.
void bind_file(GtkWidget* page, const std::string& path) {
    corvane_interface_objects_query_view_set_filename(query_of(page), path.c_str());
    if (exists(path)) {
        EXPECT_TRUE(spin_until([&] { return text_of(page) == read_file(path); }));
    }
}

// A visible note or question whose heading begins with `heading`, waiting for it.
AdwMessageDialog* wait_note(const std::string& heading) {
    AdwMessageDialog* dialog = nullptr;
    spin_until([&] {
        GListModel* tops = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(tops) && !dialog; i++) {
            auto w = adopt(static_cast<GObject*>(g_list_model_get_item(tops, i)));
            if (ADW_IS_MESSAGE_DIALOG(w.get()) && gtk_widget_get_visible(GTK_WIDGET(w.get())) &&
                g_str_has_prefix(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w.get()))), heading.c_str()))
                dialog = ADW_MESSAGE_DIALOG(w.get());
        }
        return dialog != nullptr;
    });
    return dialog;
}

// The same, waiting `ms` at the most (NULL when none came).
AdwMessageDialog* wait_note_for(const std::string& heading, int ms) {
    AdwMessageDialog* dialog = nullptr;
    spin_until([&] {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
            if (g_str_has_prefix(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))), heading.c_str())) dialog = ADW_MESSAGE_DIALOG(w);
        return dialog != nullptr;
    }, ms);
    return dialog;
}

// Answers a question or note and closes it, as its button does.
void respond(AdwMessageDialog* dialog, const char* response) {
    adw_message_dialog_response(dialog, response);
    gtk_window_destroy(GTK_WINDOW(dialog));
}

// The save dialog a worksheet opens for a file of its own, dismissed as the user's Cancel does.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
bool cancel_file_dialog() {
    GtkWidget* chooser = nullptr;
    spin_until([&] {
        GListModel* tops = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(tops) && !chooser; i++) {
            auto w = adopt(static_cast<GObject*>(g_list_model_get_item(tops, i)));
            if (GTK_IS_FILE_CHOOSER_DIALOG(w.get()) && gtk_widget_get_visible(GTK_WIDGET(w.get()))) chooser = GTK_WIDGET(w.get());
        }
        return chooser != nullptr;
    });
    if (!chooser) return false;
    spin_for(200);  // a chooser closed the moment it shows trips GTK 4.8
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    return true;
}
G_GNUC_END_IGNORE_DEPRECATIONS

// Answers the open save question with the button `answer` (0 Cancel, 1 Don't save, 2 Save).
bool answer_question(int answer) {
    AdwMessageDialog* dialog = nullptr;
    spin_until([&] {
        GListModel* tops = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(tops) && !dialog; i++) {
            auto* w = static_cast<GObject*>(g_list_model_get_item(tops, i));
            // The save question, not the object tree's note about a connection that never opened.
            if (ADW_IS_MESSAGE_DIALOG(w) && gtk_widget_get_visible(GTK_WIDGET(w)) &&
                g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), "Do you want to save changes?") == 0)
                dialog = ADW_MESSAGE_DIALOG(w);
            g_object_unref(w);
        }
        return dialog != nullptr;
    });
    if (!dialog) return false;
    EXPECT_STREQ(adw_message_dialog_get_heading(dialog), "Do you want to save changes?");
    std::string id = std::to_string(answer);
    adw_message_dialog_response(dialog, id.c_str());
    gtk_window_destroy(GTK_WINDOW(dialog));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(Workspace, PagesAreNumberedAndReused) {
    Activated a;
    Opened o(a, unique_title("Numbering"));
    auto* ws = WS(o.workspace);
    GtkWidget* first = o.build("Query");
    o.build("Query");
    GtkWidget* third = o.build("Query");
    EXPECT_EQ(o.titles(), (std::vector<std::string>{"Query", "2 - Query", "3 - Query"}));
    // Reuse raises the newest match and builds nothing.
    EXPECT_EQ(o.build("Query", QUERY_PAGE, TRUE), third);
    EXPECT_EQ(o.titles().size(), 3u);
    // Titles match by suffix, newest first, among pages of exactly the type asked for: the worksheet
    // base class finds none of its subclasses. A page of another class takes no title in use either.
    EXPECT_EQ(found(ws, "Query", QUERY_PAGE), (std::vector<std::string>{"3 - Query", "2 - Query", "Query"}));
    EXPECT_TRUE(found(ws, "Query", CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET).empty());
    o.build("Query", CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET);
    EXPECT_EQ(found(ws, "Query", CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET), (std::vector<std::string>{"4 - Query"}));
    EXPECT_EQ(found(ws, "Query", G_TYPE_INVALID).size(), 4u);
    (void)first;
}

TEST(Workspace, NumberingCountsTheOpenMatches) {
    Activated a;
    Opened o(a, unique_title("Numbering"));
    o.build("Query");
    GtkWidget* second = o.build("Query");
    o.build("Query");
    panel_widget_close(PANEL_WIDGET(second));
    ASSERT_TRUE(spin_until([&] { return o.titles().size() == 2; }));
    // Two open matches make it the third, but "3 - Query" is open still: it takes the next free number.
    EXPECT_EQ(panel_widget_get_title(PANEL_WIDGET(o.build("Query"))), std::string("4 - Query"));
}


TEST(Workspace, CloseWorksheetClosesTheNewestPageOfThatObject) {
    Activated a;
    Opened o(a, unique_title("CloseByName"));
    auto* ws = WS(o.workspace);
    GtkWidget* older = o.build("A");
    GtkWidget* newer = o.build("B");
    for (GtkWidget* page : {older, newer})
        corvane_interface_contracts_ide_iworksheet_set_object(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page), "orders");
    auto held = retain(newer);
    std::string older_title = panel_widget_get_title(PANEL_WIDGET(older));
    corvane_interface_contracts_ide_iworkspace_close_worksheet(ws, "nothing");
    EXPECT_EQ(o.titles().size(), 2u);
    corvane_interface_contracts_ide_iworkspace_close_worksheet(ws, "orders");
    // The page leaves the workspace's list once its frame has closed it.
    EXPECT_TRUE(spin_until([&] { return o.titles().size() == 1; }));
    EXPECT_EQ(o.titles(), (std::vector<std::string>{older_title}));
    EXPECT_EQ(gtk_widget_get_parent(held.get()), nullptr);
    EXPECT_NE(gtk_widget_get_parent(older), nullptr);
}

TEST(Workspace, FramesStartWithAPinnedObjectList) {
    Activated a;
    Opened o(a, unique_title("Frames"));
    auto* ws = WS(o.workspace);
    auto* explorer = corvane_interface_contracts_ide_iworkspace_get_explorer(ws);
    ASSERT_TRUE(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_VIEW(explorer));
    // Filled for the connection: the profile's initial database, nothing else.
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_database(explorer), "postgres");
    EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(explorer), "object-database")), "postgres");
    PanelFrame* frame = panel_grid_get_most_recent_frame(WW(o.workspace)->grid);
    EXPECT_TRUE(corvane_interface_compat_panel_frame_get_child_pinned(frame, PANEL_WIDGET(explorer)));
    // A pinned page does not close; it is not a built page either.
    panel_widget_close(PANEL_WIDGET(explorer));
    spin_for(50);
    EXPECT_EQ(corvane_interface_contracts_ide_iworkspace_get_explorer(ws), explorer);
    EXPECT_TRUE(o.titles().empty());
    // The explorer is the current worksheet until a page is opened.
    EXPECT_EQ(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws), explorer);
    GtkWidget* page = o.build("Query");
    EXPECT_EQ(GTK_WIDGET(corvane_interface_contracts_ide_iworkspace_get_worksheet(ws)), page);
    auto held = adopt(corvane_interface_workspace_get_page(WW(o.workspace), 0));
    EXPECT_EQ(held.get(), GTK_WIDGET(explorer));
    EXPECT_EQ(corvane_interface_workspace_get_page(WW(o.workspace), 5), nullptr);
    // The side frames by area.
    auto left = adopt(corvane_interface_contracts_ide_iworkspace_get_frame(ws, 2));
    auto right = adopt(corvane_interface_contracts_ide_iworkspace_get_frame(ws, 3));
    EXPECT_EQ(left.get(), GTK_WIDGET(WW(o.workspace)->frame_left));
    EXPECT_EQ(right.get(), GTK_WIDGET(WW(o.workspace)->frame_right));
    EXPECT_EQ(corvane_interface_contracts_ide_iworkspace_get_frame(ws, 1), nullptr);
}

TEST(Workspace, TheRightDockFollowsTheVisiblePage) {
    Activated a;
    Opened o(a, unique_title("Dock"));
    auto* self = WW(o.workspace);
    GtkWidget* page = o.build("Query");
    EXPECT_TRUE(panel_dock_get_reveal_end(self->dock));
    EXPECT_EQ(panel_frame_get_visible_child(self->frame_right), self->widget_snippet);
    auto* explorer = corvane_interface_contracts_ide_iworkspace_get_explorer(WS(o.workspace));
    panel_widget_raise(PANEL_WIDGET(explorer));
    EXPECT_FALSE(panel_dock_get_reveal_end(self->dock));
    panel_widget_raise(PANEL_WIDGET(page));
    EXPECT_TRUE(panel_dock_get_reveal_end(self->dock));
}

TEST(Workspace, TitleIconAndFillingFollowTheConnection) {
    Activated a;
    auto ws_ref = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
    auto* ws = WS(ws_ref);
    AdwTabPage* tab = adw_tab_view_get_selected_page(a.tabs);
    EXPECT_FALSE(corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws));
    EXPECT_EQ(corvane_interface_contracts_ide_iworkspace_get_connection(ws), nullptr);
    std::vector<std::string> events;
    on(ws, "titled", [&](GObject*, const char* title) { events.push_back(std::string("titled ") + title); });
    on(ws, "notify::title", [&](GObject*, GParamSpec*) { events.push_back("notify"); });
    corvane_interface_contracts_ide_iworkspace_set_title(ws, "Sales");
    EXPECT_EQ(events, (std::vector<std::string>{"titled Sales", "notify"}));
    EXPECT_STREQ(adw_tab_page_get_title(tab), "Sales");
    EXPECT_STREQ(corvane_interface_contracts_ide_iworkspace_get_icon(ws), "");
    corvane_interface_contracts_ide_iworkspace_set_icon(ws, "corvane-server-postgresql");
    EXPECT_STREQ(corvane_interface_contracts_ide_iworkspace_get_icon(ws), "corvane-server-postgresql");

    auto conn = fake_connection(unique_title("Filling"));
    corvane_interface_contracts_ide_iworkspace_build_repository(ws, conn.get());
    EXPECT_TRUE(corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws));
    EXPECT_EQ(corvane_interface_contracts_ide_iworkspace_get_connection(ws), conn.get());
    EXPECT_EQ(corvane_interface_panes_context_pane_get_connection(WW(ws_ref)->pane_context), conn.get());
    EXPECT_FALSE(corvane_interface_contracts_ide_iworkspace_get_dirty(ws));
    gint n = -1;
    g_free(corvane_interface_contracts_ide_iworkspace_get_workpanels(ws, &n));
    EXPECT_EQ(n, 0);
    // The toolbar got the PostgreSQL object buttons, one radio group.
    auto* toolbar = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(ws), CORVANE_INTERFACE_TYPE_WORKSPACE, "toolbar"));
    std::vector<std::string> actions;
    for (GtkWidget* c = gtk_widget_get_first_child(toolbar); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_ACTIONABLE(c) && gtk_actionable_get_action_name(GTK_ACTIONABLE(c)))
            actions.push_back(gtk_actionable_get_action_name(GTK_ACTIONABLE(c)));
    EXPECT_EQ(actions, (std::vector<std::string>{"workspace.query", "workspace.search", "explorer.schema", "explorer.table",
                                                 "explorer.view", "explorer.materialized", "explorer.routine", "explorer.user",
                                                 "explorer.role", "tools.dumper", "tools.export", "tools.import",
                                                 "tools.document", "tools.transfer", "tools.diagram", "tools.history"}));
}

TEST(Workspace, TheMainToolbarAndItsAddedButtonsFollowTheUserSetting) {
    Activated a;
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(setting.get());
    struct Case { bool main_icon, main_text; } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.main_icon);
        corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(general, c.main_icon);
        corvane_brennic_contracts_setting_general_setting_set_toolbar_main_text(general, c.main_text);
        auto ws_ref = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
        corvane_interface_contracts_ide_iworkspace_build_repository(WS(ws_ref), fake_connection(unique_title("Look")).get());
        auto* toolbar = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(ws_ref.get()), CORVANE_INTERFACE_TYPE_WORKSPACE, "toolbar"));
        ASSERT_TRUE(CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(toolbar));
        // Template buttons and the vendor, "Others" and tool buttons added for the connection alike.
        int buttons = 0;
        for (GtkWidget* b = gtk_widget_get_first_child(toolbar); b; b = gtk_widget_get_next_sibling(b)) {
            GtkWidget* box = GTK_IS_BUTTON(b) ? gtk_button_get_child(GTK_BUTTON(b))
                             : GTK_IS_MENU_BUTTON(b) ? gtk_menu_button_get_child(GTK_MENU_BUTTON(b))
                             : ADW_IS_SPLIT_BUTTON(b) ? adw_split_button_get_child(ADW_SPLIT_BUTTON(b)) : nullptr;
            if (!box) continue;
            buttons++;
            GtkWidget* icon = gtk_widget_get_first_child(box);
            ASSERT_TRUE(GTK_IS_IMAGE(icon));
            EXPECT_EQ(gtk_image_get_icon_size(GTK_IMAGE(icon)), c.main_icon ? GTK_ICON_SIZE_LARGE : GTK_ICON_SIZE_NORMAL);
            EXPECT_TRUE(gtk_widget_get_visible(icon));
            EXPECT_EQ(bool(gtk_widget_get_visible(gtk_widget_get_last_child(box))), c.main_text);
        }
        EXPECT_EQ(buttons, 2 + 7 + 1 + 7);
    }
    // The core library's defaults again, for the tests that follow.
    corvane_brennic_contracts_setting_general_setting_set_toolbar_main_icon(general, FALSE);
    corvane_brennic_contracts_setting_general_setting_set_toolbar_main_text(general, TRUE);
}

TEST(Workspace, ClosingTheStartPageAsksNothing) {
    Activated a;
    auto ws_ref = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
    int closed = 0;
    on(ws_ref.get(), "closed", [&](GObject*, GObject*) { closed++; });
    adw_tab_view_close_page(a.tabs, adw_tab_view_get_selected_page(a.tabs));
    EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }));
    EXPECT_EQ(closed, 1);
}

// Every way of closing a workspace in its work view: whether a question comes, the answer, and
// what is left afterwards. A page bound to a file saves into it; an unbound one asks for a file,
// and cancelling that question keeps the workspace open with the text in it.
TEST(Workspace, TryCloseFollowsTheAnswer) {
    struct Case { const char* name; bool dirty; int answer; bool bound; bool closes; bool saved; };
    const Case cases[] = {
        {"clean", false, -1, true, true, false},
        {"cancel", true, 0, true, false, false},
        {"dont-save", true, 1, true, true, false},
        {"save", true, 2, true, true, true},
        {"save-dialog-cancelled", true, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Activated a;
        Opened o(a, unique_title(c.name));
        GtkWidget* page = o.build("Query");
        TempDir files;
        std::string file = files.file("query.sql");
        write_file(file, "select 0;\n");
        if (c.bound) bind_file(page, file);
        if (c.dirty) type_text(page, "select 1;\n");
        auto held = retain(page);
        std::string layout = path_join(o.folder(a), "layout.json");
        g_remove(layout.c_str());
        int closed = 0;
        on(o.workspace.get(), "closed", [&](GObject*, GObject*) { closed++; });
        adw_tab_view_close_page(a.tabs, o.page);
        if (c.answer >= 0) {
            ASSERT_TRUE(answer_question(c.answer));
        }
        if (!c.bound && c.answer == 2) {
            ASSERT_TRUE(cancel_file_dialog());
            // A cancel is the user's own choice: nothing is said about it.
            spin_for(200);
            EXPECT_FALSE(wait_note_for("Failed to save file: ", 300));
        }
        if (c.closes) {
            EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }));
            EXPECT_EQ(closed, 1);
            EXPECT_TRUE(exists(layout));
            EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(
                          CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(o.connection.get())),
                      CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED);
        } else {
            spin_for(100);
            EXPECT_EQ(adw_tab_view_get_n_pages(a.tabs), 1);
            EXPECT_EQ(closed, 0);
            EXPECT_FALSE(exists(layout));
            EXPECT_TRUE(corvane_interface_contracts_ide_iworkspace_get_dirty(WS(o.workspace)));
            EXPECT_EQ(text_of(page), "select 1;\n");
            EXPECT_NE(corvane_brennic_contracts_database_iconnection_get_status(
                          CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(o.connection.get())),
                      CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED);
            // The workspace can still be closed afterwards.
            adw_tab_view_close_page(a.tabs, o.page);
            ASSERT_TRUE(answer_question(1));
            EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }));
        }
        EXPECT_EQ(read_file(file), c.saved ? "select 1;\n" : "select 0;\n");
    }
}

TEST(Workspace, SaveSavesTheDirtyPagesOnly) {
    Activated a;
    Opened o(a, unique_title("SaveAll"));
    GtkWidget* clean = o.build("A");
    GtkWidget* dirty = o.build("B");
    TempDir files;
    write_file(files.file("a.sql"), "select 1;\n");
    write_file(files.file("b.sql"), "select 1;\n");
    bind_file(clean, files.file("a.sql"));
    bind_file(dirty, files.file("b.sql"));
    EXPECT_FALSE(corvane_interface_contracts_ide_iworkspace_get_dirty(WS(o.workspace)));
    auto written = [&](const char* name) {
        struct stat st {};
        stat(files.file(name).c_str(), &st);
        return std::pair<long, long>(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    auto clean_written = written("a.sql");
    type_text(dirty, "select 2;\n");
    EXPECT_TRUE(corvane_interface_contracts_ide_iworkspace_get_dirty(WS(o.workspace)));
    bool done = false;
    corvane_interface_contracts_ide_iworkspace_save(WS(o.workspace), [](GObject* s, GAsyncResult* r, gpointer d) {
        corvane_interface_contracts_ide_iworkspace_save_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        *static_cast<bool*>(d) = true;
    }, &done);
    ASSERT_TRUE(spin_until([&] { return done; }));
    EXPECT_EQ(written("a.sql"), clean_written);
    EXPECT_EQ(read_file(files.file("b.sql")), "select 2;\n");
    EXPECT_FALSE(corvane_interface_contracts_ide_iworkspace_get_dirty(WS(o.workspace)));
}

// The workspace and its pages go away with the tab: no timer keeps it, no page stays in the dock.
TEST(Workspace, AClosedWorkspaceIsReleased) {
    Activated a;
    GObject* workspace = nullptr;
    GObject* page = nullptr;
    {
        Opened o(a, unique_title("Released"));
        page = G_OBJECT(o.build("Query"));
        workspace = o.workspace.get();
        g_object_add_weak_pointer(workspace, reinterpret_cast<gpointer*>(&workspace));
        g_object_add_weak_pointer(page, reinterpret_cast<gpointer*>(&page));
        adw_tab_view_close_page(a.tabs, o.page);
        ASSERT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }));
    }
    EXPECT_TRUE(spin_until([&] { return workspace == nullptr && page == nullptr; }, 20000));
    if (workspace) g_object_remove_weak_pointer(workspace, reinterpret_cast<gpointer*>(&workspace));
    if (page) g_object_remove_weak_pointer(page, reinterpret_cast<gpointer*>(&page));
}

TEST(Workspace, StatusBarFollowsTheVisiblePage) {
    Activated a;
    Opened o(a, unique_title("Status"));
    auto* self = GTK_WIDGET(o.workspace.get());
    auto child = [&](const char* name) {
        return GTK_WIDGET(gtk_widget_get_template_child(self, CORVANE_INTERFACE_TYPE_WORKSPACE, name));
    };
    GtkWidget* page = o.build("Query");
    corvane_interface_objects_worksheet_set_message(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page), "db.public.orders");
    gtk_text_buffer_set_text(buffer_of(page), "select 1;\nselect 2;", -1);
    place_cursor(page, 12);
    auto* view = source_of(page);
    gtk_source_view_set_indent_on_tab(view, TRUE);
    gtk_source_view_set_insert_spaces_instead_of_tabs(view, TRUE);
    gtk_source_view_set_tab_width(view, 4);
    gtk_source_view_set_indent_width(view, 2);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_NONE);
    ASSERT_TRUE(spin_until([&] { return g_strcmp0(gtk_label_get_text(GTK_LABEL(child("client_message"))), "db.public.orders") == 0; }));
    ASSERT_TRUE(spin_until([&] { return !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(child("editor_word_wrap"))); }));
    // Following an editor that wraps by words turns the toggle on, which switches it to
    // word-or-character wrapping.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
    EXPECT_TRUE(spin_until([&] { return gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view)) == GTK_WRAP_WORD_CHAR; }));
    EXPECT_TRUE(gtk_widget_get_visible(child("editor_position")));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(child("editor_position_label"))), "Ln 2, Col 3, Pos 12");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(child("editor_indentation_label"))), "Spaces: 4:2");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(child("editor_encoding_label"))), "UTF-8");

    // The object list has no editor: the controls hide and its own message shows.
    auto* explorer = corvane_interface_contracts_ide_iworkspace_get_explorer(WS(o.workspace));
    panel_widget_raise(PANEL_WIDGET(explorer));
    ASSERT_TRUE(spin_until([&] { return !gtk_widget_get_visible(child("editor_position")); }));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(child("client_message"))), "postgres.");

    // The go-to field moves the cursor of the visible editor; its column counts from 1, as the
    // label's does.
    panel_widget_raise(PANEL_WIDGET(page));
    gtk_editable_set_text(GTK_EDITABLE(child("editor_position_entry")), " 1:4 ");
    EXPECT_EQ(cursor_of(page), 3);
    gtk_editable_set_text(GTK_EDITABLE(child("editor_position_entry")), "1:1");
    EXPECT_EQ(cursor_of(page), 0);
}

TEST(Workspace, LabelTexts) {
    auto view = adopt(GTK_SOURCE_VIEW(g_object_ref_sink(gtk_source_view_new())));
    struct Case { bool on_tab; bool spaces; guint tab; int indent; const char* text; };
    const Case cases[] = {
        {false, true, 4, 2, "Indent: Off"}, {true, true, 4, -1, "Spaces: 4"}, {true, false, 4, -1, "Tabs: 4"},
        {true, true, 4, 2, "Spaces: 4:2"},  {true, false, 8, 8, "Tabs: 8"},
    };
    for (const Case& c : cases) {
        gtk_source_view_set_indent_on_tab(view.get(), c.on_tab);
        gtk_source_view_set_insert_spaces_instead_of_tabs(view.get(), c.spaces);
        gtk_source_view_set_tab_width(view.get(), c.tab);
        gtk_source_view_set_indent_width(view.get(), c.indent);
        CString text(corvane_interface_workspace_indent_text(view.get()));
        EXPECT_STREQ(text.get(), c.text);
    }
    // A selection counts bytes: é and a are three.
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view.get()));
    gtk_text_buffer_set_text(buffer, "xéa", -1);
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, 1);
    gtk_text_buffer_get_iter_at_offset(buffer, &end, 3);
    gtk_text_buffer_select_range(buffer, &start, &end);
    CString selected(corvane_interface_workspace_position_text(view.get(), "1:1"));
    EXPECT_STREQ(selected.get(), "Ln 1, Col 2, Sel 3");  // the column counted from 1
    gtk_text_buffer_place_cursor(buffer, &end);
    CString cursor(corvane_interface_workspace_position_text(view.get(), "1:3"));
    EXPECT_STREQ(cursor.get(), "Ln 1, Col 4, Pos 3");
}

TEST(Workspace, SaveDelegateSavesThePage) {
    Activated a;
    Opened o(a, unique_title("Delegate"));
    GtkWidget* page = o.build("Query");
    PanelSaveDelegate* delegate = panel_widget_get_save_delegate(PANEL_WIDGET(page));
    ASSERT_TRUE(CORVANE_INTERFACE_IS_WORKSPACE_SAVE_DELEGATE(delegate));
    EXPECT_EQ(corvane_interface_workspace_save_delegate_get_widget(CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(delegate)),
              PANEL_WIDGET(page));
    EXPECT_STREQ(panel_save_delegate_get_title(delegate), "Query");
    TempDir files;
    bind_file(page, files.file("delegate.sql"));
    type_text(page, "select 3;\n");
    int result = -1;
    panel_save_delegate_save_async(delegate, nullptr, [](GObject* s, GAsyncResult* r, gpointer d) {
        *static_cast<int*>(d) = panel_save_delegate_save_finish(PANEL_SAVE_DELEGATE(s), r, nullptr);
    }, &result);
    ASSERT_TRUE(spin_until([&] { return result >= 0; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(read_file(files.file("delegate.sql")), "select 3;\n");
    EXPECT_FALSE(panel_widget_get_modified(PANEL_WIDGET(page)));

    // A page that is no worksheet cannot be saved, and says so.
    auto plain = adopt(PANEL_WIDGET(g_object_ref_sink(panel_widget_new())));
    auto other = adopt(corvane_interface_workspace_save_delegate_new(plain.get()));
    Error error;
    bool finished = false, ok = true;
    struct Out { bool* finished; bool* ok; GError** error; } out{&finished, &ok, error.out()};
    panel_save_delegate_save_async(other.get(), nullptr, [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* o = static_cast<Out*>(d);
        *o->ok = panel_save_delegate_save_finish(PANEL_SAVE_DELEGATE(s), r, o->error);
        *o->finished = true;
    }, &out);
    ASSERT_TRUE(spin_until([&] { return finished; }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error);
}

namespace {

GActionGroup* action_group(Activated& a, const char* name) {
    auto groups = adopt(corvane_interface_actions_action_manager_groups(corvane_interface_kapplication_get_action(a.app.get())));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
    GActionGroup* found = nullptr;
    while (gee_iterator_next(it.get())) {
        auto* g = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
        if (g_strcmp0(corvane_interface_actions_actions_base_get_name(g), name) == 0)
            found = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(g));
        g_object_unref(g);
    }
    return found;
}

void activate(Activated& a, const char* action, GVariant* parameter = nullptr) {
    GActionGroup* group = action_group(a, "workspace");
    ASSERT_NE(group, nullptr);
    g_action_group_activate_action(group, action, parameter);
}

Variant state(Activated& a, const char* action) {
    return Variant(g_action_group_get_action_state(action_group(a, "workspace"), action));
}

}  // namespace

TEST(WorkspaceActions, NewQueriesOpenOnTheExplorersDatabase) {
    g_type_ensure(QUERY_PAGE);  // the query page class, by its name
    Activated a;
    Opened o(a, unique_title("Actions"));
    activate(a, "query");
    activate(a, "query");
    EXPECT_EQ(o.titles(), (std::vector<std::string>{"New query", "2 - New query"}));
    auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(WS(o.workspace));
    ASSERT_NE(sheet, nullptr);
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_database(sheet), "postgres");
    EXPECT_STREQ(panel_widget_get_icon_name(PANEL_WIDGET(sheet)), "corvane-object-query");

    // The page menu: save the visible page.
    TempDir files;
    bind_file(GTK_WIDGET(sheet), files.file("new.sql"));
    type_text(GTK_WIDGET(sheet), "select 4;\n");
    activate(a, "tab_save");
    EXPECT_TRUE(spin_until([&] { return !dirty_of(sheet); }));
    EXPECT_EQ(read_file(files.file("new.sql")), "select 4;\n");
}

TEST(WorkspaceActions, EditorSettingsChangeTheVisibleEditor) {
    Activated a;
    Opened o(a, unique_title("Editor"));
    GtkWidget* page = o.build("Query");
    GtkSourceView* view = source_of(page);
    CorvaneInterfaceEditorCodeView* editor = code_of(page);
    gtk_source_view_set_tab_width(view, 4);

    activate(a, "indent-width", g_variant_new_int32(-1));
    EXPECT_EQ(gtk_source_view_get_indent_width(view), 4);
    EXPECT_EQ(g_variant_get_int32(state(a, "indent-width").get()), 4);  // the width in effect, not -1
    activate(a, "indent-width", g_variant_new_int32(2));
    EXPECT_EQ(gtk_source_view_get_indent_width(view), 2);

    activate(a, "indent-style", g_variant_new_string("space"));
    EXPECT_TRUE(gtk_source_view_get_insert_spaces_instead_of_tabs(view));
    EXPECT_TRUE(gtk_source_view_get_indent_on_tab(view));
    auto* label = GTK_LABEL(gtk_widget_get_template_child(GTK_WIDGET(o.workspace.get()), CORVANE_INTERFACE_TYPE_WORKSPACE,
                                                          "editor_indentation_label"));
    EXPECT_STREQ(gtk_label_get_text(label), "Spaces: 4:2");
    activate(a, "indent-style", g_variant_new_string("tab"));
    EXPECT_FALSE(gtk_source_view_get_insert_spaces_instead_of_tabs(view));

    gboolean before = gtk_source_view_get_auto_indent(view);
    activate(a, "auto-indent");
    EXPECT_NE(gtk_source_view_get_auto_indent(view), before);
    EXPECT_EQ(g_variant_get_boolean(state(a, "auto-indent").get()), !before);
    activate(a, "auto-indent");
    EXPECT_EQ(gtk_source_view_get_auto_indent(view), before);

    activate(a, "tabkey-width", g_variant_new_int32(8));
    EXPECT_EQ(gtk_source_view_get_tab_width(view), 8u);
    activate(a, "line-ending", g_variant_new_int32(1));
    EXPECT_EQ(corvane_interface_editor_code_view_get_line_ending(editor), GTK_SOURCE_NEWLINE_TYPE_CR);
    activate(a, "language", g_variant_new_string("json"));
    EXPECT_STREQ(corvane_interface_editor_code_view_get_language(editor), "JSON");

    // An unknown character set puts the editor on UTF-8 and keeps the requested name as the state.
    activate(a, "encoding", g_variant_new_string("ISO-8859-15"));
    EXPECT_STREQ(gtk_source_encoding_get_charset(corvane_interface_editor_code_view_get_encoding(editor)), "ISO-8859-15");
    activate(a, "encoding", g_variant_new_string("no-such-charset"));
    EXPECT_EQ(corvane_interface_editor_code_view_get_encoding(editor), gtk_source_encoding_get_utf8());
    EXPECT_STREQ(g_variant_get_string(state(a, "encoding").get(), nullptr), "no-such-charset");
}

namespace {

void save_layout(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    bool done = false;
    corvane_interface_contracts_ide_iworkspace_save_layout(ws, [](GObject* s, GAsyncResult* r, gpointer d) {
        corvane_interface_contracts_ide_iworkspace_save_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
        *static_cast<bool*>(d) = true;
    }, &done);
    EXPECT_TRUE(spin_until([&] { return done; }, 20000));
}

gint load_layout(CorvaneInterfaceContractsIdeIWorkspace* ws) {
    gint n = -1;
    corvane_interface_contracts_ide_iworkspace_load_layout(ws, [](GObject* s, GAsyncResult* r, gpointer d) {
        *static_cast<gint*>(d) = corvane_interface_contracts_ide_iworkspace_load_layout_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(s), r);
    }, &n);
    // (Reading pages back with their backups takes a while on a busy machine.)
    EXPECT_TRUE(spin_until([&] { return n >= 0; }, 20000));
    return n;
}

}  // namespace

TEST(WorkspaceLayout, RecordsTheBuiltPagesInOrder) {
    Activated a;
    Opened o(a, unique_title("Records"));
    GtkWidget* first = o.build("Query");
    GtkWidget* second = o.build("Query");
    type_text(second, "select 42;");
    place_cursor(second, 7);
    TempDir files;
    std::string report = files.file("report.sql");
    bind_file(second, report);
    save_layout(WS(o.workspace));
    std::string path = path_join(o.folder(a), "layout.json");
    auto layout = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), nullptr));
    ASSERT_TRUE(layout);
    GeeArrayList* views = corvane_interface_contracts_workspace_layout_get_views(layout.get());
    ASSERT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(views)), 2);  // the object list is not kept
    auto record = [&](int i) {
        return adopt(static_cast<CorvaneInterfaceContractsWorkView*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(views), i)));
    };
    auto r0 = record(0), r1 = record(1);
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_view(r0.get()), "CorvaneInterfaceObjectsQueryView");
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_title(r0.get()), "Query");
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_title(r1.get()), "report.sql");  // a bound page shows its file
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_database(r1.get()), "db");
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_schema(r1.get()), "public");
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_icon(r1.get()), "corvane-object-query");
    ASSERT_TRUE(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(r1.get()));
    auto* text = CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(r1.get());
    EXPECT_EQ(corvane_interface_contracts_text_view_get_position(text), 7);
    EXPECT_TRUE(corvane_interface_contracts_text_view_get_dirty(text));
    EXPECT_FALSE(corvane_interface_contracts_text_view_get_dirty(CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(r0.get())));
    EXPECT_STREQ(corvane_interface_contracts_file_view_get_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(text)), report.c_str());
    (void)first;
}

TEST(WorkspaceLayout, AMissingLayoutOpensNothing) {
    Activated a;
    Opened o(a, unique_title("Missing"));
    MainLogProbe log;
    EXPECT_EQ(load_layout(WS(o.workspace)), 0);
    EXPECT_TRUE(o.titles().empty());
    // A first open has no layout yet: nothing failed.
    EXPECT_FALSE(log.has("Failed to load workspace layout")) << log.lines();
}

// A layout.json written by someone else: records of unknown classes and pages, and backup paths
// that lead out of the connection's AutoSave folder. Nothing outside it is read or deleted.
TEST(WorkspaceLayout, AHostileLayoutIsReadSafely) {
    g_type_ensure(QUERY_PAGE);
    Activated a;
    Opened o(a, unique_title("Hostile"));
    std::string folder = o.folder(a);
    TempDir outside;
    std::string victim = outside.file("victim.sql");
    write_file(victim, "drop table important;");
    std::string link = path_join(path_join(folder, "AutoSave"), "link.sql");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    std::string climbing = path_join(folder, "AutoSave/../layout.json");
    auto text_record = [](const std::string& title, const std::string& content) {
        return "{\"class\": \"CorvaneInterfaceContractsTextView\", \"view\": \"CorvaneInterfaceObjectsQueryView\", \"title\": \"" +
               title + "\", \"icon\": \"\", \"database\": \"db\", \"schema\": \"public\", \"content\": \"" + content +
               "\", \"filename\": \"\", \"dirty\": true}";
    };
    std::string json = "{\"views\": [" + text_record("Outside", victim) + ", " + text_record("Climbing", climbing) + ", " +
                       text_record("Link", link) + ", " +
                       "{\"class\": \"GtkWindow\", \"view\": \"CorvaneInterfaceObjectsQueryView\", \"title\": \"Window\"}, " +
                       "{\"class\": \"CorvaneInterfaceContractsWorkView\", \"view\": \"GtkWindow\", \"title\": \"Unknown\"}]}";
    write_file(path_join(folder, "layout.json"), json);

    // The record of an unknown class is dropped on reading; the unknown page class builds nothing.
    EXPECT_EQ(load_layout(WS(o.workspace)), 4);
    EXPECT_EQ(o.titles(), (std::vector<std::string>{"Outside", "Climbing", "Link"}));
    EXPECT_TRUE(exists(victim));
    EXPECT_TRUE(exists(path_join(folder, "layout.json")));
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK));
    gint n = 0;
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(WS(o.workspace), &n);
    for (gint i = 0; i < n; i++) {
        EXPECT_EQ(text_of(pages[i]), "");
        g_object_unref(pages[i]);
    }
    g_free(pages);
}

// Two dirty pages and a clean one go through layout.json and come back with their text, cursor,
// file and dirty state; each backup stays after its page has been restored from it (until the page
// is saved or closed), and a page whose backup cannot be read back says so (and what stands in its
// place is left alone). A clean page bound to a file is read back from its file.
TEST(WorkspaceLayout, UnsavedWorkSurvivesARestart) {
    g_type_ensure(QUERY_PAGE);
    // The first run's workspace holds its unsaved pages while it lives: the run ends (its window
    // destroyed, as a crash leaves it) before the profile is opened again.
    auto first_run = std::make_unique<Activated>();
    std::string title = unique_title("Restart");
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    std::string folder, autosave, broken_backup;
    std::vector<std::string> backups;
    TempDir files;
    std::string second_file = files.file("second.sql"), report = files.file("report.sql");
    write_file(report, "select 3;");
    {
        Opened o(*first_run, title);
        folder = o.folder(*first_run);
        autosave = path_join(folder, "AutoSave");
        GtkWidget* first = o.build("Query");
        GtkWidget* second = o.build("Query");
        GtkWidget* clean = o.build("Report");
        GtkWidget* broken = o.build("Broken");
        type_text(first, "select 1;\nselect 11;");
        place_cursor(first, 14);
        type_text(second, "select 'ä', 2;");
        place_cursor(second, 9);
        bind_file(second, second_file);
        bind_file(clean, report);
        type_text(broken, "broken text");
        // A layout written while the work is unsaved (the window's shut-down after saves that did not
        // all succeed) keeps the unsaved work; "Don't save" never does (QueryReliability).
        save_layout(WS(o.workspace));
        backups = files_in(autosave);
        EXPECT_EQ(backups.size(), 3u);  // the clean page is its file
        EXPECT_FALSE(exists(second_file));
        for (const auto& b : backups)
            if (read_file(path_join(autosave, b)) == "broken text") broken_backup = b;
        ASSERT_FALSE(broken_backup.empty());
        corvane_providers_contracts_server_set_uuid(server.get(), corvane_providers_contracts_server_get_uuid(
            corvane_brennic_contracts_database_iconnection_get_server(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(o.connection.get()))));
    }
    first_run.reset();
    Activated a;

    // One backup that cannot be read back: something else took its place.
    std::string spoiled = path_join(autosave, broken_backup);
    ASSERT_EQ(g_remove(spoiled.c_str()), 0);
    ASSERT_EQ(g_mkdir(spoiled.c_str(), 0700), 0);

    // The same profile opened again in a new tab.
    auto ws_ref = adopt(G_OBJECT(corvane_interface_workbench_create_workspace(a.window)));
    auto* ws = WS(ws_ref);
    corvane_providers_contracts_server_set_title(server.get(), title.c_str());
    corvane_providers_contracts_server_set_host(server.get(), "/nonexistent-corvane-socket-dir");
    auto conn = adopt(G_OBJECT(corvane_brennic_supports_database_postgre_sql_connection_new()));
    corvane_brennic_contracts_database_iconnection_open(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(conn.get()), server.get(),
                                                        nullptr, nullptr);
    corvane_interface_contracts_ide_iworkspace_build_repository(ws, conn.get());
    EXPECT_EQ(load_layout(ws), 4);

    gint n = 0;
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws, &n);
    ASSERT_EQ(n, 4);
    std::vector<GtkWidget*> p;
    for (gint i = 0; i < n; i++) p.push_back(GTK_WIDGET(pages[i]));
    EXPECT_EQ(panel_widget_get_title(PANEL_WIDGET(p[0])), std::string("Query"));
    EXPECT_EQ(panel_widget_get_title(PANEL_WIDGET(p[1])), std::string("second.sql"));
    EXPECT_EQ(text_of(p[0]), "select 1;\nselect 11;");
    EXPECT_EQ(cursor_of(p[0]), 14);
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(p[0])));
    EXPECT_EQ(text_of(p[1]), "select 'ä', 2;");
    EXPECT_EQ(cursor_of(p[1]), 9);
    EXPECT_EQ(filename_of(p[1]), second_file);
    EXPECT_TRUE(panel_widget_get_modified(PANEL_WIDGET(p[1])));
    EXPECT_EQ(text_of(p[2]), "select 3;");
    EXPECT_EQ(filename_of(p[2]), report);
    EXPECT_FALSE(panel_widget_get_modified(PANEL_WIDGET(p[2])));
    EXPECT_EQ(text_of(p[3]), "");  // its backup could not be read back, and a note says so
    AdwMessageDialog* note = nullptr;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (g_strcmp0(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w)), "Unsaved work could not be brought back") == 0)
            note = ADW_MESSAGE_DIALOG(w);
    ASSERT_TRUE(note);
    std::string body = str_or(adw_message_dialog_get_body(note));
    EXPECT_NE(body.find("“Broken”: its backup “" + spoiled + "” could not be read."), std::string::npos) << body;
    gtk_window_destroy(GTK_WINDOW(note));
    // Every backup stays until its page is saved or closed; what could not be read stays where it was.
    EXPECT_EQ(files_in(autosave), backups);
    // Each restored worksheet's status bar message names the worksheet, never the backup it was read from.
    for (GtkWidget* page : p) {
        const std::string message = corvane::str_or(corvane_interface_contracts_ide_iworksheet_get_message(
            CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page)));
        const std::string name = panel_widget_get_title(PANEL_WIDGET(page));
        EXPECT_EQ(message.find("AutoSave"), std::string::npos) << message;
        EXPECT_TRUE(message.size() >= name.size() && message.compare(message.size() - name.size(), name.size(), name) == 0)
            << message << " / " << name;
    }
    for (gint i = 0; i < n; i++) g_object_unref(pages[i]);
    g_free(pages);
}

// Quitting (Ctrl+Q, "app.exit") or closing the window with an unsaved worksheet, answering "Save",
// then cancelling the file question: the program stays, with the text in the worksheet. Saving
// into a bound file then quits.
TEST(WorkbenchQuit, ACancelledSaveDialogKeepsTheProgramAndTheText) {
    for (const bool exit_action : {true, false}) {
        SCOPED_TRACE(exit_action ? "app.exit" : "close-request");
        Activated a;
        Opened o(a, unique_title("Quit"));
        GtkWidget* page = o.build("Query");
        type_text(page, "select 'keep me';\n");
        auto ended = [&] { return gtk_application_get_windows(GTK_APPLICATION(a.app.get())) == nullptr; };
        auto quit = [&] {
            if (exit_action) EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(a.window), "app.exit", nullptr));
            else gtk_window_close(GTK_WINDOW(a.window));
        };
        quit();
        AdwMessageDialog* question = wait_note("Do you want to save workspace changes?");
        ASSERT_TRUE(question);
        respond(question, "2");
        ASSERT_TRUE(cancel_file_dialog());
        spin_for(200);
        EXPECT_FALSE(wait_note_for("Failed to save file: ", 300)) << "a cancel says nothing";
        ASSERT_FALSE(ended()) << "the program ended";
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(a.window)));
        EXPECT_EQ(text_of(page), "select 'keep me';\n");
        EXPECT_TRUE(dirty_of(page));

        // Asked again, a save into a file ends the program.
        TempDir files;
        bind_file(page, files.file("kept.sql"));
        quit();
        question = wait_note("Do you want to save workspace changes?");
        ASSERT_TRUE(question);
        respond(question, "2");
        EXPECT_TRUE(spin_until(ended, 10000));
        EXPECT_EQ(read_file(files.file("kept.sql")), "select 'keep me';\n");
        if (ended()) a.window = nullptr;
    }
}

// Quitting with two unsaved worksheets of no file, answering "Save": the first file dialog names the
// worksheet it saves, and its Cancel ends the whole round. No second dialog opens, nothing is said,
// the program stays with both texts and their marks, and no layout is written.
TEST(WorkbenchQuit, CancelInTheFirstFileDialogEndsTheRound) {
    Activated a;
    Opened o(a, unique_title("QuitRound"));
    GtkWidget* first = o.build("First");
    GtkWidget* second = o.build("Second");
    type_text(first, "select 'first';\n");
    type_text(second, "select 'second';\n");
    std::string layout = path_join(o.folder(a), "layout.json");
    g_remove(layout.c_str());
    EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(a.window), "app.exit", nullptr));
    AdwMessageDialog* question = wait_note("Do you want to save workspace changes?");
    ASSERT_TRUE(question);
    respond(question, "2");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    ASSERT_TRUE(spin_until([] { return !visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty(); }));
    EXPECT_STREQ(gtk_window_get_title(visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).front()), "Save “First”");
    G_GNUC_END_IGNORE_DEPRECATIONS
    ASSERT_TRUE(cancel_file_dialog());
    spin_for(500);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_TRUE(visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty()) << "a second file dialog opened";
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_FALSE(wait_note_for("Failed to save file", 300)) << "a cancel says nothing";
    EXPECT_NE(gtk_application_get_windows(GTK_APPLICATION(a.app.get())), nullptr);
    EXPECT_EQ(text_of(first), "select 'first';\n");
    EXPECT_EQ(text_of(second), "select 'second';\n");
    EXPECT_TRUE(dirty_of(first));
    EXPECT_TRUE(dirty_of(second));
    EXPECT_FALSE(exists(layout));
}

// Text the program puts into a worksheet (an object's query, its source) is no edit of the user's:
// the page is not marked, so closing or quitting asks nothing about it; its text still goes into the
// layout's backup. Typing into it marks it.
TEST(Workspace, GeneratedTextIsNoUnsavedWork) {
    Activated a;
    Opened o(a, unique_title("Generated"));
    GtkWidget* page = o.build("v - Source");
    corvane_interface_objects_query_view_set_sql(query_of(page), "CREATE VIEW v AS SELECT 1;");
    EXPECT_FALSE(dirty_of(page));
    EXPECT_FALSE(corvane_interface_contracts_ide_iworkspace_get_dirty(WS(o.workspace)));
    adw_tab_view_close_page(a.tabs, o.page);
    EXPECT_TRUE(spin_until([&] { return adw_tab_view_get_n_pages(a.tabs) == 0; }));
    EXPECT_FALSE(wait_note_for("Do you want to save changes?", 200));
}

// Commands whose page or window is not part of the program yet are insensitive, and so are the
// toolbar buttons that name them; the ones that work are not.
TEST(WorkspaceActions, CommandsWithoutTheirPageAreInsensitive) {
    Activated a;
    Opened o(a, unique_title("Honest"));
    struct Case { const char* group; const char* action; bool enabled; };
    const Case cases[] = {
        {"workspace", "query", true},     {"workspace", "table", true},   {"workspace", "view", true},
        {"workspace", "search", true},    {"query", "builder", true},     {"query", "execute", true},
        {"tools", "import", true},        {"tools", "export", true},      {"tools", "history", true},
        {"tools", "document", true},      {"tools", "diagram", true},     {"tools", "dumper", true},
        {"tools", "transfer", true},      {"tools", "sync-data", true},   {"tools", "sync-structure", true},
        {"repository", "executor", true}, {"repository", "query", true},
        {"role", "save", true},           {"user", "save", true},
        {"routine", "save", true},        {"routine", "debug", true},     {"routine", "execute", true},
        {"routine", "output", true},      {"routine", "beautify", false}, {"routine", "minify", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "." + c.action);
        GActionGroup* group = action_group(a, c.group);
        ASSERT_TRUE(group);
        ASSERT_TRUE(g_action_group_has_action(group, c.action));
        EXPECT_EQ(bool(g_action_group_get_action_enabled(group, c.action)), c.enabled);
    }
    // The workspace toolbar as the user sees it.
    auto* toolbar = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(o.workspace.get()), CORVANE_INTERFACE_TYPE_WORKSPACE, "toolbar"));
    int checked = 0;
    spin_for(50);
    for (GtkWidget* b = gtk_widget_get_first_child(toolbar); b; b = gtk_widget_get_next_sibling(b)) {
        if (!GTK_IS_ACTIONABLE(b) || !gtk_actionable_get_action_name(GTK_ACTIONABLE(b))) continue;
        std::string name = gtk_actionable_get_action_name(GTK_ACTIONABLE(b));
        SCOPED_TRACE(name);
        // The object list's kind commands list those objects once the object list is there.
        bool lists = name.rfind("explorer.", 0) == 0;
        bool works = name == "workspace.query" || name == "workspace.search" || name == "tools.history" ||
                     name == "tools.export" || name == "tools.import" || name == "tools.document" || name == "tools.dumper" ||
                     name == "tools.diagram" || name == "tools.transfer" || lists;
        // A split button's own part runs the command; its arrow lists the commands beside it.
        GtkWidget* part = b;
        if (ADW_IS_SPLIT_BUTTON(b)) {
            std::function<GtkWidget*(GtkWidget*)> own = [&](GtkWidget* w) -> GtkWidget* {
                for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) {
                    if (GTK_IS_BUTTON(c) && GTK_IS_ACTIONABLE(c) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(c)), name.c_str()) == 0)
                        return c;
                    if (GtkWidget* found = own(c)) return found;
                }
                return nullptr;
            };
            part = own(b);
            ASSERT_TRUE(part);
        }
        if (lists) spin_until([&] { return gtk_widget_is_sensitive(part); }, 5000);
        EXPECT_EQ(bool(gtk_widget_is_sensitive(part)), works);
        checked++;
    }
    EXPECT_GT(checked, 10);
}

// Pages restored from their AutoSave backups stand for their own file, or for none yet: what the
// status bar shows of them names the page (its file, or its title while it has none), never the
// backup their text came from; a clean page read from its own file is named the same way.
TEST(KeptWork, ARestoredWorksheetIsNamedAfterItsOwnFileNotItsBackup) {
    g_type_ensure(QUERY_PAGE);
    Activated a;
    Opened o(a, unique_title("Named"));
    const std::string autosave = path_join(o.folder(a), "AutoSave");
    ASSERT_EQ(g_mkdir_with_parents(autosave.c_str(), 0700), 0);
    TempDir files;
    const std::string own = files.file("own.sql");
    write_file(own, "select 'saved';");
    const std::string fresh_backup = path_join(autosave, "query-1.sql"), bound_backup = path_join(autosave, "query-2.sql");
    write_file(fresh_backup, "select 'fresh';");
    write_file(bound_backup, "select 'edited';");
    const struct {
        const char* title;
        std::string content, filename;
        bool dirty;
        const char* text;
        const char* message;
    } cases[] = {
        {"Fresh", fresh_backup, "", true, "select 'fresh';", ".public.Fresh"},
        {"own.sql", bound_backup, own, true, "select 'edited';", ".public.own.sql"},
        {"own.sql", own, own, false, "select 'saved';", ".public.own.sql"},
    };
    std::string json = "{\"views\": [";
    for (const auto& c : cases)
        json += std::string(&c == cases ? "" : ", ") +
                "{\"class\": \"CorvaneInterfaceContractsTextView\", \"view\": \"CorvaneInterfaceObjectsQueryView\", \"title\": \"" + c.title +
                "\", \"icon\": \"corvane-object-query\", \"database\": \"db\", \"schema\": \"public\", \"content\": \"" + c.content +
                "\", \"filename\": \"" + c.filename + "\", \"dirty\": " + (c.dirty ? "true" : "false") + "}";
    write_file(path_join(o.folder(a), "layout.json"), json + "]}");

    ASSERT_EQ(load_layout(WS(o.workspace)), 3);
    gint n = 0;
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(WS(o.workspace), &n);
    ASSERT_EQ(n, 3);
    for (gint i = 0; i < n; i++) {
        SCOPED_TRACE(cases[i].content);
        EXPECT_EQ(text_of(pages[i]), cases[i].text);
        auto* sheet = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(pages[i]);
        // The database named is the one the page runs on: the workspace's connection.
        const std::string message = str_or(corvane_interface_contracts_ide_iworksheet_get_message(sheet));
        EXPECT_TRUE(g_str_has_suffix(message.c_str(), cases[i].message)) << message;
        EXPECT_EQ(message.find("AutoSave"), std::string::npos) << message;
        EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_object(sheet), cases[i].filename.empty() ? "" : "own.sql");
        g_object_unref(pages[i]);
    }
    g_free(pages);
}
