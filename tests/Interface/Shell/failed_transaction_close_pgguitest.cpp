// Closing with a failed transaction open, in the running program: after a statement failed inside
// BEGIN in a worksheet, closing the worksheet's tab, the workspace's tab or the program (Control+Q)
// asks first, says that the transaction failed and that nothing of it can be committed, and offers
// Roll Back and Stay only. Stay keeps everything; Roll Back ends the transaction and the close goes on.
#include "tests/Interface/tree_workspace.hpp"

#include <functional>

#include "Interface/Shell/workspace.hpp"

using namespace corvane;
using namespace corvane::test;

TEST(TheServersWord, TheCloseQuestionOfAFailedTransactionOffersNoCommit) {
    TreeWorkspace w({"CREATE TABLE batch (id int PRIMARY KEY)", "INSERT INTO batch VALUES (1)"});
    GtkWidget* sheet = w.new_worksheet();
    auto keep = retain(sheet);
    run(sheet, "BEGIN; INSERT INTO batch VALUES (2); INSERT INTO batch VALUES (1);");
    // The user goes on typing: the worksheet holds unsaved work, which the program's close asks about next.
    auto* editor = corvane_interface_contracts_iview_executable_get_view_editor(exe(sheet));
    gtk_text_buffer_insert_at_cursor(GTK_TEXT_BUFFER(editor->buffer), "\n-- more", -1);
    const std::string aborted = "idle in transaction (aborted)";
    std::string pid;
    ASSERT_TRUE(spin_until([&] { return !(pid = transaction_session(w.db, w.a(), aborted)).empty(); }, 10000))
        << testing::PrintToString(sessions(w.db, w.a()));
    AdwTabView* tabs = ADW_TAB_VIEW(corvane_interface_contracts_ide_iworkbench_get_tabs(w.app->bench()));
    const std::string heading = "A failed transaction is open on the database “" + w.a() + "”.";

    struct Closer {
        const char* what;
        std::function<void()> close;
    };
    const std::vector<Closer> closers{
        {"the worksheet's tab", [&] { panel_widget_close(PANEL_WIDGET(sheet)); }},
        {"the workspace's tab", [&] { adw_tab_view_close_page(tabs, adw_tab_view_get_selected_page(tabs)); }},
        {"the program", [&] { ASSERT_TRUE(w.app->activate("app.exit")); }},
    };
    for (const Closer& c : closers) {
        SCOPED_TRACE(c.what);
        c.close();
        ASSERT_TRUE(spin_until([&] { return w.app->note(heading) != nullptr; }, 10000)) << testing::PrintToString(w.app->notes());
        AdwMessageDialog* question = w.app->note(heading);
        const std::string body = str_or(adw_message_dialog_get_body(question));
        EXPECT_TRUE(contains(body, "A statement in it failed, so nothing of it can be committed")) << body;
        EXPECT_TRUE(adw_message_dialog_has_response(question, "0"));  // Stay
        EXPECT_TRUE(adw_message_dialog_has_response(question, "1"));  // Roll Back
        EXPECT_FALSE(adw_message_dialog_has_response(question, "2")) << "Commit is offered";
        w.app->answer(heading, "0");
        spin_for(200);
        EXPECT_EQ(transaction_session(w.db, w.a(), aborted), pid) << testing::PrintToString(sessions(w.db, w.a()));
        EXPECT_EQ(adw_tab_view_get_n_pages(tabs), 1);
        EXPECT_TRUE(gtk_widget_get_ancestor(sheet, CORVANE_INTERFACE_TYPE_WORKSPACE)) << "the worksheet is still open";
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(w.app->window)));
    }

    // Roll Back ends the transaction, and the close goes on to its next question.
    w.app->activate("app.exit");
    ASSERT_TRUE(spin_until([&] { return w.app->note(heading) != nullptr; }, 10000));
    w.app->answer(heading, "1");
    ASSERT_TRUE(spin_until([&] { return w.app->note("Do you want to save workspace changes?") != nullptr; }, 10000))
        << testing::PrintToString(w.app->notes());
    w.app->answer("Do you want to save workspace changes?", "0");
    EXPECT_TRUE(spin_until([&] { return transaction_session(w.db, w.a(), aborted).empty(); }, 10000));
    EXPECT_EQ(w.db.exec("SELECT string_agg(id::text, ',') FROM batch"), "1");
}
