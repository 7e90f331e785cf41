// The "query" actions in the running program: a profile opened from the start page, a new query
// page, F5, and the rows on screen; the actions that need an SQL worksheet and their states.
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/DataGrid/igridable.hpp"
#include "Interface/Dialogs/snippet_dialog.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "tests/Interface/Objects/Query/opened_tab.hpp"

using namespace corvane;
using namespace corvane::test;

TEST(QueryActions, ANewUserTypesAQueryPressesF5AndSeesTheRows) {
    OpenedTab tab;
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(view)), "New query");
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(view));
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor->buffer), "SELECT g, md5(g::text) FROM generate_series(1, 50) g", -1);
    EXPECT_TRUE(corvane_interface_contracts_ide_iworksheet_get_dirty(sheet(view)));

    // F5 is the execute key of the window.
    StrV accels(gtk_application_get_accels_for_action(GTK_APPLICATION(tab.app->app.get()), "query.execute"));
    ASSERT_TRUE(accels.get()[0]);
    EXPECT_STREQ(accels.get()[0], "F5");
    // The window's shortcut for it, as the key press would run it.
    auto shortcut = static_cast<bool (*)(GtkWidget*, guint)>(&press_key);
    ASSERT_TRUE(shortcut(GTK_WIDGET(tab.app->window), GDK_KEY_F5));
    ASSERT_TRUE(spin_until([&] { return rows_on_screen(view) == 50; }, 15000));
    EXPECT_EQ(result_titles(view), std::vector<std::string>{"Result 1"});
    // The status bar's message becomes the statement once the run is over.
    EXPECT_TRUE(spin_until([&] {
        return g_strcmp0(corvane_interface_contracts_ide_iworksheet_get_message(sheet(view)),
                         "SELECT g, md5(g::text) FROM generate_series(1, 50) g") == 0;
    }));
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS")) {
        // What the user sees, kept for a look.
        spin_for(300);
        GtkWidget* w = GTK_WIDGET(tab.app->window);
        auto paintable = adopt(gtk_widget_paintable_new(w));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable.get(), snapshot, gtk_widget_get_width(w), gtk_widget_get_height(w));
        if (GskRenderNode* node = gtk_snapshot_free_to_node(snapshot)) {
            graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, float(gtk_widget_get_width(w)), float(gtk_widget_get_height(w)));
            auto texture = adopt(gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(w)), node, &area));
            gdk_texture_save_to_png(texture.get(), (std::string(keep) + "/query_view_f5.png").c_str());
            gsk_render_node_unref(node);
        }
    }
    // The data-grid actions find the page's grid.
    GtkWidget* grid = nullptr;
    g_object_get(view, "datagrid", &grid, nullptr);
    EXPECT_TRUE(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(grid));
    g_clear_object(&grid);

    // Output hides the book and shows it again.
    GtkWidget* book = GTK_WIDGET(corvane_interface_contracts_iview_executable_get_book_results(exe(view)));
    EXPECT_TRUE(gtk_widget_get_visible(book));
    EXPECT_TRUE(tab.app->activate("query.output"));
    EXPECT_FALSE(gtk_widget_get_visible(book));
    EXPECT_TRUE(tab.app->activate("query.output"));
    EXPECT_TRUE(gtk_widget_get_visible(book));

    // Explain with a format keeps the format as its state; the page is a plan.
    EXPECT_TRUE(tab.app->activate("query.explain", "JSON"));
    ASSERT_TRUE(spin_until([&] { return result_titles(view).front() == "Explain 1"; }, 15000));
    GVariant* state = tab.state("explain");
    ASSERT_TRUE(state);
    EXPECT_STREQ(g_variant_get_string(state, nullptr), "JSON");
    g_variant_unref(state);
}

TEST(QueryActions, WorksheetActionsDoNothingElsewhereButKeepTheirState) {
    OpenedTab tab;
    // The object list page is the current worksheet: no SQL worksheet to act on.
    ASSERT_TRUE(spin_until([&] { return tab.current() != nullptr; }));
    ASSERT_FALSE(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(tab.current()));
    EXPECT_TRUE(tab.app->activate("query.explain", "JSON"));
    EXPECT_TRUE(tab.app->activate("query.transform", "gpt"));
    EXPECT_TRUE(tab.app->activate("query.execute"));
    EXPECT_TRUE(tab.app->activate("query.output"));
    EXPECT_TRUE(tab.app->activate("query.snippet"));
    spin_for(200);
    for (auto [action, expected] : {std::pair{"explain", "JSON"}, std::pair{"transform", "gpt"}}) {
        GVariant* state = tab.state(action);
        ASSERT_TRUE(state) << action;
        EXPECT_STREQ(g_variant_get_string(state, nullptr), expected);
        g_variant_unref(state);
    }
    EXPECT_TRUE(tab.app->dialogs().empty());

    // In a query page with nothing selected, a snippet opens nothing and beautify changes nothing.
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    corvane_interface_objects_query_view_set_sql(view, "select 1");
    EXPECT_TRUE(tab.app->activate("query.snippet"));
    EXPECT_TRUE(tab.app->activate("query.beautify"));
    spin_for(200);
    EXPECT_TRUE(tab.app->dialogs().empty());
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(view));
    CString text(corvane_interface_editor_code_view_get_text(editor));
    EXPECT_STREQ(text.get(), "select 1");

    // With a selection, the snippet window opens on it.
    corvane_interface_editor_code_view_select_all(editor);
    EXPECT_TRUE(tab.app->activate("query.snippet"));
    GtkWindow* snippet = nullptr;
    ASSERT_TRUE(spin_until([&] {
        snippet = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_SNIPPET_DIALOG(w); });
        return snippet != nullptr;
    }));
    EXPECT_STREQ(gtk_window_get_title(snippet), "Append snippet");
    EXPECT_EQ(gtk_window_get_transient_for(snippet), GTK_WINDOW(tab.app->window));
}

// F5 from the editor: the results come forward while the keyboard stays in the editor, so that what
// the user types next goes on into the SQL. When the last statement failed, the book shows its
// message, not the grid of the run before.
TEST(QueryActions, F5KeepsTheKeyboardInTheEditorAndAFailureBringsItsMessageForward) {
    OpenedTab tab;
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(view));
    GtkWidget* text = GTK_WIDGET(editor->editor);
    GtkNotebook* book = corvane_interface_contracts_iview_executable_get_book_results(exe(view));
    auto focus = [&] { return gtk_root_get_focus(GTK_ROOT(tab.app->window)); };
    auto f5 = static_cast<bool (*)(GtkWidget*, guint)>(&press_key);
    // How many times the message pane holds `line`.
    auto count = [&](const std::string& line) {
        auto* pane = corvane_interface_contracts_iview_executable_get_view_message(exe(view));
        GtkTextBuffer* messages = gtk_text_view_get_buffer(pane->editor_message);
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(messages, &a, &b);
        CString all(gtk_text_buffer_get_text(messages, &a, &b, FALSE));
        int n = 0;
        for (size_t at = std::string(all.get()).find(line); at != std::string::npos; at = std::string(all.get()).find(line, at + 1)) n++;
        return n;
    };
    // Runs `sql` with F5 from the editor and waits for the line that ends the run.
    auto run = [&](const char* sql, const std::string& last_line) {
        int before = count(last_line);
        gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor->buffer), sql, -1);
        gtk_widget_grab_focus(text);
        ASSERT_EQ(focus(), text);
        ASSERT_TRUE(f5(GTK_WIDGET(tab.app->window), GDK_KEY_F5));
        ASSERT_TRUE(spin_until([&] { return count(last_line) > before; }, 15000)) << sql;
        spin_for(50);
    };

    run("SELECT 1 AS a", "affected rows: 1");
    EXPECT_EQ(result_titles(view), std::vector<std::string>{"Result 1"});
    EXPECT_EQ(gtk_notebook_get_current_page(book), 1);
    EXPECT_EQ(focus(), text);

    run("SELECT 1/0", "division by zero");
    EXPECT_EQ(gtk_notebook_get_current_page(book), 0) << "the Message page";
    EXPECT_EQ(focus(), text);

    // The next run that gives a table shows its grid again.
    run("SELECT 2 AS b", "affected rows: 1");
    EXPECT_TRUE(spin_until([&] { return gtk_notebook_get_current_page(book) == 1; }));
    EXPECT_EQ(focus(), text);
}
