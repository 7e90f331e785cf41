// The "snippet" actions on the current workspace's snippet list and its pane's selection.
#include "Interface/Actions/snippet_actions.hpp"
#include "Interface/Panes/snippet_pane.hpp"
#include "Interface/Widgets/plain_text_view.hpp"
#include "tests/Interface/snippet_shell.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the action group by action name, as a menu or key would, and reads the outcome back from
// the snippet list. Dialogs appear while the main loop runs, so the helpers wait for them instead
// of expecting them at once.
class SnippetActions : public SnippetShell {
protected:
    void SetUp() override {
        SnippetShell::SetUp();
        group = adopt(corvane_interface_actions_snippet_actions_new());
    }
    void TearDown() override {
        // Released before the shell is torn down, the reverse of the order in SetUp.
        group.reset();
        SnippetShell::TearDown();
    }
    // Passes no parameter, which fits since none of the three actions takes one. The short spin
    // afterwards lets the main loop handle what the action set off before a test looks at the
    // result.
    void activate(const char* action) {
        GSimpleActionGroup* g = corvane_interface_actions_actions_base_get_group(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group.get()));
        g_action_group_activate_action(G_ACTION_GROUP(g), action, nullptr);
        spin_for(30);
    }
    // Polls until the first open dialog is mapped. The result of the wait is not checked here: if
    // no dialog turns up the last poll leaves null behind, so each caller asserts the pointer
    // before using it.
    Dialog* the_dialog() {
        Dialog* d = nullptr;
        spin_until([&] {
            auto all = dialogs();
            d = all.empty() ? nullptr : all.front();
            return d && gtk_widget_get_mapped(GTK_WIDGET(d));
        });
        return d;
    }
    GtkWidget* the_question() {
        GtkWidget* found = nullptr;
        spin_until([&] {
            auto all = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
            found = all.empty() ? nullptr : GTK_WIDGET(all.front());
            return found && gtk_widget_get_mapped(found);
        });
        return found;
    }
    // Presses the button with this label in the open question. The ASSERT leaves only this helper,
    // not the calling test, which then goes on to its own checks.
    void answer(const char* label) {
        GtkWidget* q = the_question();
        ASSERT_TRUE(q);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(q)), GTK_WINDOW(bench));
        EXPECT_TRUE(find_button(q, "Cancel"));
        g_signal_emit_by_name(find_button(q, label), "clicked");
        // Waits until the question is gone, so that a second question in the same test can't be
        // mistaken for this one.
        spin_until([] { return visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); });
        spin_for(30);
    }
    // Keeps the order of the list, so comparing the result checks positions as well as names.
    std::vector<std::string> triggers() const {
        std::vector<std::string> out;
        for (guint i = 0; i < count(); ++i) out.emplace_back(corvane_interface_intelli_sense_code_unit_get_trigger(at(i).get()));
        return out;
    }

    Ref<CorvaneInterfaceActionsSnippetActions> group;
};

}  // namespace

TEST_F(SnippetActions, GroupOfThreeActions) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group.get());
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_name(base), "snippet");
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_title(base), "Snippet pane");
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_description(base), "Snippet pane actions");
    auto* g = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(base));
    for (const char* name : {"append", "update", "delete"}) {
        EXPECT_TRUE(g_action_group_has_action(g, name)) << name;
        EXPECT_TRUE(g_action_group_get_action_enabled(g, name)) << name;
        EXPECT_EQ(g_action_group_get_action_parameter_type(g, name), nullptr) << name;
    }
}

TEST_F(SnippetActions, AppendWritesANewSnippetIntoTheListOnOkOnly) {
    add_snippet(workspace_of(bench), "first");
    activate("append");
    Dialog* d = the_dialog();
    ASSERT_TRUE(d);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Append snippet");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), GTK_WINDOW(bench));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(part(d, "entry_trigger"))), "");
    // Cancel must leave the list as it was; only the second round, ended with the apply button,
    // adds an entry, and it goes to the end.
    click(d, "button_cancel");
    EXPECT_EQ(triggers(), (std::vector<std::string>{"first"}));

    activate("append");
    d = the_dialog();
    ASSERT_TRUE(d);
    gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "second");
    click(d, "button_apply");
    EXPECT_EQ(triggers(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(SnippetActions, UpdateEditsTheSelectedSnippetInPlace) {
    activate("update");
    EXPECT_TRUE(dialogs().empty()) << "nothing to select";
    for (const char* t : {"one", "two", "three"}) add_snippet(workspace_of(bench), t);
    // The middle one of three is edited, so an edit that removed the snippet and appended it again
    // would show as a changed order.
    select(1);
    activate("update");
    Dialog* d = the_dialog();
    ASSERT_TRUE(d);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Edit snippet");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(part(d, "entry_trigger"))), "two");
    gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "TWO");
    click(d, "button_apply");
    EXPECT_EQ(triggers(), (std::vector<std::string>{"one", "TWO", "three"}));
}

namespace {

// The texts the labels below `widget` show.
void texts_below(GtkWidget* widget, std::vector<std::string>& out) {
    // Unmapped labels are skipped, since their text is in the widget tree but not on the screen.
    if (GTK_IS_LABEL(widget) && gtk_widget_get_mapped(widget)) out.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) texts_below(c, out);
}
// Compares whole label texts, not parts of them: a label "two again" would not count as showing
// "two".
bool pane_shows(FakeBench* bench, const std::string& text) {
    std::vector<std::string> all;
    texts_below(workspace_of(bench)->pane, all);
    return std::find(all.begin(), all.end(), text) != all.end();
}

}  // namespace

// Editing a snippet ("update", then OK): its row in the pane shows the new trigger, category and
// description at once, and the pane's search follows the new trigger.
TEST_F(SnippetActions, ThePaneShowsAnEditAtOnce) {
    // Built by hand rather than with add_snippet, because the test needs known texts in all three
    // fields and a pointer to the object. The reference in unit keeps that pointer valid to the
    // end of the test.
    auto unit = adopt(corvane_interface_intelli_sense_code_unit_new());
    Unit* edited = unit.get();
    corvane_interface_intelli_sense_code_unit_set_trigger(edited, "two");
    corvane_interface_intelli_sense_code_unit_set_description(edited, "old words");
    corvane_interface_intelli_sense_code_unit_set_category(edited, "TCL");
    // Goes in first and so has index 0, which select(0) relies on in the loop below; "other"
    // follows it.
    g_list_store_append(list(), edited);
    add_snippet(workspace_of(bench), "other");
    ASSERT_TRUE(spin_until([&] { return pane_shows(bench, "old words"); }));
    struct Edit {
        const char* field;
        void (*change)(Dialog*);
        const char* before;
        const char* after;
    };
    // The edits build on each other: all of them change the same snippet, one field at a time, so
    // each "before" text is still the one seeded above when its turn comes.
    const Edit edits[] = {
        {"description", [](Dialog* d) { corvane_interface_widgets_plain_text_view_set_text(part<CorvaneInterfaceWidgetsPlainTextView>(d, "editor_desc"), "new words"); },
         "old words", "new words"},
        {"category", [](Dialog* d) { adw_combo_row_set_selected(part<AdwComboRow>(d, "combo_category"), 3); }, "TCL", "DDL"},
        {"trigger", [](Dialog* d) { gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "renamed"); }, "two", "renamed"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.field);
        EXPECT_TRUE(pane_shows(bench, e.before));
        select(0);
        activate("update");
        Dialog* d = the_dialog();
        ASSERT_TRUE(d);
        e.change(d);
        click(d, "button_apply");
        // Both checks are needed: the new text has to appear and the old one has to go, and there
        // is no wait between the click and the look at the pane.
        EXPECT_TRUE(pane_shows(bench, e.after));
        EXPECT_FALSE(pane_shows(bench, e.before));
    }
    // Searching the old trigger no longer finds the snippet; the new one does.
    auto* pane = workspace_of(bench)->pane;
    auto* search = GTK_EDITABLE(gtk_widget_get_template_child(pane, CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE, "entry_search"));
    gtk_editable_set_text(search, "two");
    // The trigger is "renamed" by now and neither "new words" nor "DDL" contains "two", so nothing
    // is left. Further down "renam" finds it again, which shows that part of a trigger is enough
    // to match.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(fake_pane_selection(pane))), 0u);
    gtk_editable_set_text(search, "renam");
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(fake_pane_selection(pane))), 1u);
    // Changes the object directly while the search still holds "renam". The count falls from 1 to
    // 0 without any new typing, so the filter has to follow the trigger itself and not just the
    // search entry.
    corvane_interface_intelli_sense_code_unit_set_trigger(edited, "two again");
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(fake_pane_selection(pane))), 0u);
}

TEST_F(SnippetActions, DeleteAsksFirstThenRemovesTheSelectedSnippet) {
    activate("delete");
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty()) << "nothing selected, nothing asked";
    for (const char* t : {"one", "two", "three"}) add_snippet(workspace_of(bench), t);
    select(1);
    activate("delete");
    answer("Cancel");
    EXPECT_EQ(triggers(), (std::vector<std::string>{"one", "two", "three"}));
    // The selection is not made again here, so the question that was cancelled must have left
    // "two" selected for this one to remove.
    activate("delete");
    answer("Delete");
    EXPECT_EQ(triggers(), (std::vector<std::string>{"one", "three"}));
}

TEST_F(SnippetActions, WithoutAWorkspaceUpdateAndDeleteDoNothing) {
    // The shell from SetUp is replaced by one without a workspace, while the action group made in
    // SetUp stays in use.
    stop();
    start(false);
    activate("update");
    activate("delete");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
}
