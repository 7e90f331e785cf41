// The SQL builder window in the running program: opened by "query.builder" on a SQL worksheet of
// an opened profile, it writes the built statement into that worksheet (and runs it on Execute),
// and every way of closing it gives the workbench back.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Interface/Builder/builder_view.hpp"
#include "Interface/Dialogs/sql_builder_dialog.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"
#include "tests/Interface/Objects/Query/opened_tab.hpp"
#include "tests/Interface/running_job.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Dialog = CorvaneInterfaceDialogsSqlBuilderDialog;
using BView = CorvaneInterfaceBuilderBuilderView;

const std::initializer_list<const char*> kSetup = {
    "CREATE TABLE public.customers (id integer PRIMARY KEY, name text)",
    "CREATE TABLE public.orders (id integer PRIMARY KEY, customer_id integer REFERENCES public.customers, total numeric)",
    "INSERT INTO public.customers VALUES (1, 'Ann'), (2, 'Bob')",
    "INSERT INTO public.orders VALUES (1, 1, 20), (2, 1, 5), (3, 2, 50)",
};

const std::string kOrders = "SELECT \n  * \nFROM \n  \"public\".\"orders\" \n";

Dialog* builder_window(OpenedTab& tab) {
    GtkWindow* w = nullptr;
    spin_until([&] {
        w = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(w); });
        return w != nullptr && gtk_widget_get_mapped(GTK_WIDGET(w));
    }, 20000);  // the first builder of a run reads the catalogue and lays out its pages
    return w ? CORVANE_INTERFACE_DIALOGS_SQL_BUILDER_DIALOG(w) : nullptr;
}

BView* builder_in(Dialog* dialog) {
    return CORVANE_INTERFACE_BUILDER_BUILDER_VIEW(
        find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(w); }));
}

ExprView* from_page(BView* view) {
    return EV(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, "from"));
}

// Chooses public.orders in the FROM page.
void choose_orders(BView* view) {
    ExprView* from = from_page(view);
    right_click(from, 0);
    corvane_interface_builder_expression_view_insert_expression(from, "\"public\".\"orders\"", FALSE);
}

void press(Dialog* dialog, const char* label) {
    GtkWidget* button = find_button(GTK_WIDGET(dialog), label);
    ASSERT_TRUE(button) << label;
    g_signal_emit_by_name(button, "clicked");
}

// The window's own shortcut for a key, as the key press runs it.
bool run_shortcut(GtkWidget* widget, guint keyval) { return static_cast<bool (*)(GtkWidget*, guint)>(&press_key)(widget, keyval); }

// Whether the window went (destroyed, not just hidden).
// The builder has left the screen (a loaded machine can take a while to close it).
bool gone(OpenedTab& tab) {
    return spin_until([&] {
        return tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(w); }) == nullptr;
    }, 10000);
}

bool workbench_sensitive(OpenedTab& tab) { return gtk_widget_get_sensitive(GTK_WIDGET(tab.app->window)); }

std::string editor_text(View* view) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(corvane_interface_contracts_iview_executable_get_view_editor(exe(view))->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return str_or(text.get());
}

std::string selected_text(View* view) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(corvane_interface_contracts_iview_executable_get_view_editor(exe(view))->buffer);
    GtkTextIter a, b;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &a, &b)) return "";
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return str_or(text.get());
}

// A query page holding `text` with the cursor at its end.
View* query_with(OpenedTab& tab, const char* text) {
    View* view = tab.new_query();
    if (!view) return nullptr;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(corvane_interface_contracts_iview_executable_get_view_editor(exe(view))->buffer);
    gtk_text_buffer_set_text(buffer, text, -1);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_place_cursor(buffer, &end);
    return view;
}

}  // namespace

TEST(SqlBuilderDialog, OkInsertsTheStatementAtTheCursorSelectedAndRunsNothing) {
    OpenedTab tab(kSetup);
    View* view = query_with(tab, "select 1;\n");
    ASSERT_TRUE(view);
    ASSERT_TRUE(tab.app->activate("query.builder"));
    Dialog* dialog = builder_window(tab);
    ASSERT_TRUE(dialog);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "SQL builder");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(tab.app->window));
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_FALSE(workbench_sensitive(tab));
    BView* builder = builder_in(dialog);
    ASSERT_TRUE(builder);
    ASSERT_NO_FATAL_FAILURE(choose_orders(builder));

    // The statement pane's visibility does not change what is inserted; a hand edit of the pane is
    // what the user made, and OK inserts it (runs nothing).
    GtkWidget* toggle = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Show or hide statement view") == 0;
    });
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)));
    g_signal_emit_by_name(toggle, "clicked");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(builder->statement)));
    corvane_interface_editor_code_view_set_text(builder->statement, "DROP TABLE public.orders");
    press(dialog, "OK");
    EXPECT_TRUE(gone(tab));
    EXPECT_TRUE(workbench_sensitive(tab));
    EXPECT_EQ(editor_text(view), "select 1;\nDROP TABLE public.orders");
    EXPECT_EQ(selected_text(view), "DROP TABLE public.orders");
    spin_for(300);
    EXPECT_TRUE(result_titles(view).empty());
    EXPECT_EQ(tab.db.exec("SELECT count(*) FROM public.orders"), "3");
}

TEST(SqlBuilderDialog, ExecuteRunsOnlyTheInsertedStatement) {
    OpenedTab tab(kSetup);
    View* view = query_with(tab, "select 1/0;\n");
    ASSERT_TRUE(view);
    ASSERT_TRUE(tab.app->activate("query.builder"));
    Dialog* dialog = builder_window(tab);
    ASSERT_TRUE(dialog);
    ASSERT_NO_FATAL_FAILURE(choose_orders(builder_in(dialog)));
    press(dialog, "Execute");
    EXPECT_TRUE(gone(tab));
    EXPECT_TRUE(workbench_sensitive(tab));
    ASSERT_TRUE(spin_until([&] { return rows_on_screen(view) == 3; }, 15000));
    EXPECT_EQ(result_titles(view), std::vector<std::string>{"Result 1"});
    EXPECT_EQ(editor_text(view), "select 1/0;\n" + kOrders);
    // The division by zero before it never ran.
    auto* pane = corvane_interface_contracts_iview_executable_get_view_message(exe(view));
    GtkTextBuffer* messages = gtk_text_view_get_buffer(pane->editor_message);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(messages, &a, &b);
    CString lines(gtk_text_buffer_get_text(messages, &a, &b, FALSE));
    EXPECT_EQ(std::string(lines.get()).find("division by zero"), std::string::npos) << lines.get();
}

TEST(SqlBuilderDialog, WithAnotherKindOfWorksheetInFrontOkAndExecuteOnlyClose) {
    OpenedTab tab(kSetup);
    ASSERT_TRUE(spin_until([&] { return tab.current() != nullptr; }));
    ASSERT_FALSE(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(tab.current()));
    auto* connection = corvane_interface_contracts_ide_iworkspace_get_connection(tab.workspace());
    ASSERT_TRUE(connection);
    for (const char* button : {"OK", "Execute"}) {
        SCOPED_TRACE(button);
        Dialog* dialog = corvane_interface_dialogs_sql_builder_dialog_new();
        corvane_interface_dialogs_sql_builder_dialog_initialize(dialog, CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection));
        gtk_window_present(GTK_WINDOW(dialog));
        ASSERT_EQ(builder_window(tab), dialog);
        EXPECT_FALSE(workbench_sensitive(tab));
        ASSERT_NO_FATAL_FAILURE(choose_orders(builder_in(dialog)));
        press(dialog, button);
        EXPECT_TRUE(gone(tab));
        EXPECT_TRUE(workbench_sensitive(tab));
        EXPECT_FALSE(CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(tab.current()));
    }
}

TEST(SqlBuilderDialog, EveryWayOfClosingGivesTheWorkbenchBack) {
    OpenedTab tab(kSetup);
    View* view = query_with(tab, "");
    ASSERT_TRUE(view);
    const std::vector<std::string> ways = {"window manager", "Escape", "Cancel"};
    for (const auto& way : ways) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(tab.app->activate("query.builder"));
        Dialog* dialog = builder_window(tab);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(workbench_sensitive(tab));
        ASSERT_NO_FATAL_FAILURE(choose_orders(builder_in(dialog)));
        GObject* watch = G_OBJECT(dialog);
        g_object_add_weak_pointer(watch, reinterpret_cast<gpointer*>(&watch));
        auto close = [&] {
            if (way == "window manager") gtk_window_close(GTK_WINDOW(dialog));
            else if (way == "Escape") EXPECT_TRUE(run_shortcut(GTK_WIDGET(dialog), GDK_KEY_Escape));
            else press(dialog, "Cancel");
        };
        close();
        if (way != "Cancel") {
            // A built query is not dropped without a question: "Cancel" keeps the builder as it was,
            // "Discard" closes it.
            AdwMessageDialog* asked = wait_question("Discard the query you built?");
            ASSERT_TRUE(asked);
            answer(asked, 0);
            spin_for(200);
            EXPECT_TRUE(watch != nullptr) << "the builder closed without its query";
            EXPECT_FALSE(workbench_sensitive(tab));
            // The builder asks again once it has heard the first answer; on a loaded machine that can
            // take a moment, and a close while it still waits for the answer is ignored, so the user's
            // close is repeated until the question comes.
            asked = nullptr;
            for (int tries = 0; !asked && tries < 20; tries++) {
                close();
                asked = wait_question("Discard the query you built?", 1000);
            }
            ASSERT_TRUE(asked);
            answer(asked, 1);
        }
        EXPECT_TRUE(gone(tab));
        // On a loaded machine the window's last reference can go some seconds after it closed.
        EXPECT_TRUE(spin_until([&] { return watch == nullptr; }, 20000)) << "the window is destroyed, not hidden";
        if (watch) g_object_remove_weak_pointer(watch, reinterpret_cast<gpointer*>(&watch));
        EXPECT_TRUE(workbench_sensitive(tab));
        // Nothing was written.
        EXPECT_EQ(editor_text(view), "");
    }
}

// The statement pane shows its lines where the user sees them: its editor is no wider than the part
// of the window the pane has, so a line longer than the pane wraps inside it rather than running
// under the window's edge.
TEST(SqlBuilderDialog, TheStatementShowsItsLinesInsideItsPane) {
    OpenedTab tab(kSetup);
    ASSERT_TRUE(query_with(tab, ""));
    ASSERT_TRUE(tab.app->activate("query.builder"));
    Dialog* dialog = builder_window(tab);
    ASSERT_TRUE(dialog);
    BView* builder = builder_in(dialog);
    ASSERT_TRUE(builder);
    ASSERT_NO_FATAL_FAILURE(choose_orders(builder));
    GtkWidget* editor = find_widget(GTK_WIDGET(builder->statement), [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
    ASSERT_TRUE(editor);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(editor); }));
    spin_for(300);
    graphene_rect_t pane, text;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(builder->paned), GTK_WIDGET(dialog), &pane));
    ASSERT_TRUE(gtk_widget_compute_bounds(editor, GTK_WIDGET(dialog), &text));
    EXPECT_LE(text.origin.x + text.size.width, pane.origin.x + pane.size.width + 0.5f)
        << "the statement's editor runs " << text.origin.x + text.size.width - (pane.origin.x + pane.size.width)
        << " pixels past its pane";
}
