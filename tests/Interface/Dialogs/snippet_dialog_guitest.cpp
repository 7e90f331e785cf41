// The snippet dialog: its fields, the placeholders of the code, OK and Cancel.
#include "Interface/Widgets/plain_text_view.hpp"
#include "tests/Interface/snippet_shell.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Fixture for the tests below: each builds a unit, opens the dialog on it, works the widgets by
// name, then reads the unit back. A click on Apply or Cancel ends a dialog, so a second look at
// the same unit needs a new open().
class SnippetDialog : public SnippetShell {
protected:
    // Presenting a window does not map it at once, so the main loop is run until it is mapped;
    // otherwise the first click or selection could reach a dialog that is not on screen yet.
    Dialog* open(Unit* unit) {
        auto* d = corvane_interface_dialogs_snippet_dialog_new();
        corvane_interface_dialogs_snippet_dialog_initialize(d, unit);
        gtk_window_present(GTK_WINDOW(d));
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(d)); });
        return d;
    }
    // The offsets used in the tests count from the start of kCaseDirect with the end exclusive: 11
    // to 21 is condition1 and 27 to 34 is result1. Changing that text means recounting them all.
    Ref<Unit> case_direct() {
        auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
        corvane_interface_intelli_sense_code_unit_set_trigger(u.get(), "CASE_DIRECT");
        corvane_interface_intelli_sense_code_unit_set_database(u.get(), "General");
        corvane_interface_intelli_sense_code_unit_set_category(u.get(), "FLOW");
        corvane_interface_intelli_sense_code_unit_set_description(u.get(), "Case statement");
        corvane_interface_intelli_sense_code_unit_set_text(u.get(), kCaseDirect);
        return u;
    }
};

}  // namespace

TEST_F(SnippetDialog, ShowsTheSnippetWithItsDatabaseAndCategoryChosenByText) {
    struct Case { const char* database; const char* shown_database; const char* category; const char* shown_category; };
    // Each row pairs a stored value with the entry the combo must show. SQL is shown as
    // PostgreSQL, while names without an entry fall back: Oracle to General and XYZ to FLOW.
    const Case cases[] = {
        {"General", "General", "DQL", "DQL"},
        {"PostgreSQL", "PostgreSQL", "TCL", "TCL"},
        {"", "General", "", "FLOW"},
        {"SQL", "PostgreSQL", "DDL", "DDL"},
        {"Oracle", "General", "XYZ", "FLOW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        auto u = case_direct();
        // Overwrites the General and FLOW that case_direct() has set, before the dialog reads the
        // unit.
        corvane_interface_intelli_sense_code_unit_set_database(u.get(), c.database);
        corvane_interface_intelli_sense_code_unit_set_category(u.get(), c.category);
        Dialog* d = open(u.get());
        EXPECT_EQ(combo_text(d, "combo_database"), c.shown_database);
        EXPECT_EQ(combo_text(d, "combo_category"), c.shown_category);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(part(d, "entry_trigger"))), "CASE_DIRECT");
        CString text(corvane_interface_editor_code_view_get_text(code(d)));
        EXPECT_STREQ(text.get(), kCaseDirect);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), GTK_WINDOW(bench));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
        EXPECT_FALSE(corvane_interface_editor_code_view_get_show_line_numbers(code(d)));
        // Closes this round's dialog before the next opens; the check after the loop fails if one
        // of them stayed.
        click(d, "button_cancel");
    }
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(SnippetDialog, PlaceholdersAreAddedAndRemovedOverTheSelection) {
    auto u = case_direct();
    Dialog* d = open(u.get());
    select_code(d, 11, 21);
    click(d, "button_append");
    EXPECT_EQ(highlighted(d), span(11, 21));
    click(d, "button_apply");
    EXPECT_EQ(placeholders(u.get()), (std::vector<std::pair<int, int>>{{11, 21}}));

    // A new dialog has only the unit to read from, so the highlight proves that the range was
    // stored and is loaded again.
    d = open(u.get());
    EXPECT_EQ(highlighted(d), span(11, 21));
    // A selection that is not exactly a placeholder removes none, and the highlight keeps showing it.
    select_code(d, 5, 25);
    click(d, "button_remove");
    EXPECT_EQ(highlighted(d), span(11, 21));
    select_code(d, 11, 21);
    click(d, "button_remove");
    EXPECT_TRUE(highlighted(d).empty());
    // Without a selection the buttons do nothing.
    select_code(d, 3, 3);
    click(d, "button_append");
    EXPECT_TRUE(highlighted(d).empty());
    // The unit still holds 11 to 21 from the first Apply, so an empty result shows that Apply
    // replaces the stored ranges rather than adding to them.
    click(d, "button_apply");
    EXPECT_TRUE(placeholders(u.get()).empty());
}

TEST_F(SnippetDialog, PlaceholdersFollowTheEditsOfTheCode) {
    auto u = case_direct();
    add_range(u.get(), 11, 21);   // condition1
    add_range(u.get(), 27, 34);   // result1
    add_range(u.get(), 5, 999);   // not in this text
    Dialog* d = open(u.get());
    // The expected value is the two valid spans joined in text order; the range ending at 999 must
    // add nothing to the highlight.
    EXPECT_EQ(highlighted(d), [] { auto a = span(11, 21); auto b = span(27, 34); a.insert(a.end(), b.begin(), b.end()); return a; }());
    GtkTextBuffer* buffer = code_buffer(d);
    GtkTextIter at;
    // Blank lines before the code, a word right before the first placeholder (it stays outside) and
    // text typed inside the second one (it grows).
    gtk_text_buffer_get_iter_at_offset(buffer, &at, 11);
    gtk_text_buffer_insert(buffer, &at, "NOT ", -1);
    // The word went in first, while offset 11 still counted from the original text. An insert
    // leaves the iterator behind the new text, so it is fetched again for each edit.
    gtk_text_buffer_get_start_iter(buffer, &at);
    gtk_text_buffer_insert(buffer, &at, "\n\n  ", -1);
    // Four characters of blank lead, four of "NOT ", then 27 for the start of result1 and 3 into
    // it: offset 38, between "res" and "ult1".
    gtk_text_buffer_get_iter_at_offset(buffer, &at, 4 + 4 + 27 + 3);
    gtk_text_buffer_insert(buffer, &at, "_x", -1);
    click(d, "button_apply");

    const std::string text = corvane_interface_intelli_sense_code_unit_get_text(u.get());
    EXPECT_EQ(text.substr(0, 20), "CASE\n\tWHEN NOT condi") << "stored without the blank lines";
    auto ranges = placeholders(u.get());
    // The range outside the text is gone from the unit too, not just from the highlight.
    ASSERT_EQ(ranges.size(), 2u);
    // Cuts by the stored offsets, which must count from the trimmed text: condition1 is now 15 to
    // 25 and the grown result 31 to 40. Without taking off the four trimmed characters, both
    // pieces would be wrong.
    auto piece = [&](std::pair<int, int> r) { return text.substr(size_t(r.first), size_t(r.second - r.first)); };
    EXPECT_EQ(piece(ranges[0]), "condition1");
    EXPECT_EQ(piece(ranges[1]), "res_xult1");
}

TEST_F(SnippetDialog, CancelLeavesTheSnippetAsItWas) {
    auto u = case_direct();
    add_range(u.get(), 11, 21);
    Dialog* d = open(u.get());
    gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "CHANGED");
    // Entry 2 is DML, as the OK test below confirms, so it differs from the stored FLOW.
    adw_combo_row_set_selected(part<AdwComboRow>(d, "combo_category"), 2);
    // One placeholder added and the stored one removed: had either reached the unit before Apply,
    // the range check below would fail.
    select_code(d, 27, 34);
    click(d, "button_append");
    select_code(d, 11, 21);
    click(d, "button_remove");
    click(d, "button_cancel");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()), "CASE_DIRECT");
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_category(u.get()), "FLOW");
    EXPECT_EQ(placeholders(u.get()), (std::vector<std::pair<int, int>>{{11, 21}}));
    EXPECT_EQ(count(), 0u);
}

TEST_F(SnippetDialog, OkWritesTheFieldsAndListsANewSnippetOnce) {
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    Dialog* d = open(u.get());
    EXPECT_EQ(combo_text(d, "combo_database"), "PostgreSQL") << "a new snippet's database SQL";
    gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "sel_all");
    adw_combo_row_set_selected(part<AdwComboRow>(d, "combo_category"), 2);
    // Blanks at both ends of the description and the code are there to be trimmed; the checks
    // below expect neither to keep them.
    corvane_interface_widgets_plain_text_view_set_text(part<CorvaneInterfaceWidgetsPlainTextView>(d, "editor_desc"), "  every row \n");
    corvane_interface_editor_code_view_set_text(code(d), "\n\n  SELECT * FROM t;\n");
    click(d, "button_apply");
    EXPECT_TRUE(dialogs().empty());
    ASSERT_EQ(count(), 1u);
    // Compares pointers: the list must hold this very unit, not a copy, for later edits to show in
    // it.
    EXPECT_EQ(at(0).get(), u.get());
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()), "sel_all");
    // The database combo was never touched, yet OK stores the entry it shows in place of the
    // unit's initial SQL.
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_database(u.get()), "PostgreSQL");
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_category(u.get()), "DML");
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_description(u.get()), "every row");
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_text(u.get()), "SELECT * FROM t;");

    // Opened again for editing: changed in place, still listed once.
    d = open(u.get());
    gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "sel_every");
    click(d, "button_apply");
    EXPECT_EQ(count(), 1u);
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()), "sel_every");
}

TEST_F(SnippetDialog, WithoutAWorkspaceOkOnlyWritesTheSnippet) {
    // The running shell has to be stopped before another is started, here with false for a session
    // without a workspace. With no list to look at, the closed dialog and the written trigger show
    // that OK ran to its end.
    stop();
    start(false);
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    Dialog* d = open(u.get());
    gtk_editable_set_text(GTK_EDITABLE(part(d, "entry_trigger")), "lonely");
    click(d, "button_apply");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_STREQ(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()), "lonely");
}
