// The frame's initialization of a table page: the lists filled from the server one after the other,
// and a failing one that stops the rest, shows its message and still leaves the page clean.
#include "tests/Interface/Objects/Table/table_page_support.hpp"

#include <adwaita.h>

#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/comment_page.hpp"

using namespace corvane;
using namespace corvane::test;
namespace frame = corvane::ui::table_page;

namespace {

// Runs a page's list filling against the test server with three queries, the second of which
// fails, and checks the lists, the page state and the message dialog afterwards. The queries run
// asynchronously and report through a task, so the test spins the main loop until the task's
// callback sets a flag. The lists are then read back in order as plain strings, with a null shown
// as "(null)".
std::vector<std::string> entries(GtkListStore* store) {
    std::vector<std::string> out;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it); ok; ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it)) {
        gchar* text = nullptr;
        // The model hands out a copy of the string, which is freed after it has been stored.
        gtk_tree_model_get(GTK_TREE_MODEL(store), &it, 0, &text, -1);
        out.push_back(text ? text : "(null)");
        g_free(text);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return out;
}

}  // namespace

TEST(TablePageFrame, ListsFillInTurnAndAFailureStopsThemCleanly) {
    PageFixture f;
    auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new());
    f.page = page;
    gtk_window_set_child(f.window, GTK_WIDGET(page));
    gtk_window_present(f.window);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto first = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    auto failing = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    auto never = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    // A row put in beforehand tells a list that was never reached from one that was emptied or
    // refilled.
    gtk_list_store_insert_with_values(never.get(), nullptr, -1, 0, "untouched", -1);
    G_GNUC_END_IGNORE_DEPRECATIONS
    corvane_interface_objects_work_page_make_dirty_and_event(page);

    bool done = false;
    GTask* task = g_task_new(page, nullptr, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    // This comes before the lists are filled; the page has its connection and database as soon as
    // the call returns, as the next checks show.
    frame::begin_initialize(page, f.conn.get(), f.db.name().c_str(), "public");
    EXPECT_EQ(corvane_interface_objects_work_page_get_connection(page), f.conn.get());
    EXPECT_STREQ(corvane_interface_objects_work_page_get_database(page), f.db.name().c_str());
    EXPECT_EQ(frame::support_sql(page, 65).find("SELECT"), 0u) << "the schemas query of the inspector";
    frame::fill_with_sql(page,
                         {{first.get(), "SELECT n FROM (VALUES ('b'), ('a')) v(n)"},
                          {failing.get(), "SELECT n FROM no_such_table"},
                          {never.get(), "SELECT 'x'"}},
                         task);
    // The task completes even though a query fails, so whoever waits for the page is not left
    // hanging.
    ASSERT_TRUE(spin_until([&] { return done; }, 30000));
    // A blank entry comes first, then the rows in the server's order: "b" before "a" shows that
    // nothing is sorted.
    EXPECT_EQ(entries(first.get()), (std::vector<std::string>{"", "b", "a"}));
    // The failing list still gets its blank entry, so it holds one row and not none.
    EXPECT_EQ(entries(failing.get()), (std::vector<std::string>{""}));
    EXPECT_EQ(entries(never.get()), (std::vector<std::string>{"untouched"}));
    // The page was made dirty before the initialization, so being clean now means the flag was
    // reset despite the failure.
    EXPECT_FALSE(f.dirty());
    auto alerts = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
    // Exactly one dialog is expected for the one failure, and the lines below need it to exist.
    ASSERT_EQ(alerts.size(), 1u);
    // libpq's status name is no heading: the server's message is the body.
    std::string heading = adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alerts[0]));
    EXPECT_EQ(heading, "The database reported an error");
    std::string body = str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(alerts[0])));
    EXPECT_NE(body.find("no_such_table"), std::string::npos) << body;
    EXPECT_EQ(body.find("PGRES_"), std::string::npos) << body;
    // Closes the dialog so that it does not stay open beyond this test.
    gtk_window_destroy(alerts[0]);
}
