#include <cstring>

#include "tests/Interface/Editor/editor_fixture.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr auto CTRL = GDK_CONTROL_MASK;

class CodeViewBars : public EditorTest {
protected:
    GtkEntry* search_entry() const { return part<GtkEntry>("entry_search"); }
    GtkEntry* replace_entry() const { return part<GtkEntry>("entry_replace"); }
    GtkEntry* goto_entry() const { return part<GtkEntry>("entry_goto_line"); }
    void type_search(const char* text) const { gtk_editable_set_text(GTK_EDITABLE(search_entry()), text); }
    void type_replace(const char* text) const { gtk_editable_set_text(GTK_EDITABLE(replace_entry()), text); }
    bool check(const char* id) const { return gtk_check_button_get_active(part<GtkCheckButton>(id)); }
    void set_check(const char* id, bool on) const { gtk_check_button_set_active(part<GtkCheckButton>(id), on); }
    bool sensitive(const char* id) const { return gtk_widget_get_sensitive(part(id)); }
    const char* search_icon() const { return gtk_entry_get_icon_name(search_entry(), GTK_ENTRY_ICON_PRIMARY); }
    bool revealed(const char* id) const { return gtk_revealer_get_reveal_child(part<GtkRevealer>(id)); }
    void click(const char* id) const { g_signal_emit_by_name(part(id), "clicked"); }
    void select(int start, int end) const {
        GtkTextIter s, e;
        gtk_text_buffer_get_iter_at_offset(buffer(), &s, start);
        gtk_text_buffer_get_iter_at_offset(buffer(), &e, end);
        gtk_text_buffer_select_range(buffer(), &s, &e);
    }
    std::pair<int, int> selection() const {
        int s = 0, e = 0;
        selected(&s, &e);
        return {s, e};
    }
    GtkWidget* focus() const { return gtk_root_get_focus(GTK_ROOT(window)); }
    // Whether the caret's line is wholly in the part of the text `v` shows.
    bool caret_on_screen(GtkTextView* v) const {
        GdkRectangle visible, caret;
        gtk_text_view_get_visible_rect(v, &visible);
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_mark(buffer(), &it, gtk_text_buffer_get_insert(buffer()));
        gtk_text_view_get_iter_location(v, &it, &caret);
        return visible.height > 0 && caret.y >= visible.y && caret.y + caret.height <= visible.y + visible.height;
    }
    bool focus_in(GtkWidget* w) const { return focus() && (focus() == w || gtk_widget_is_ancestor(focus(), w)); }
};

}  // namespace

TEST_F(CodeViewBars, StartHiddenWithOptionsOffAndReplaceRowHidden) {
    EXPECT_FALSE(revealed("revealer_search"));
    EXPECT_FALSE(revealed("revealer_goto"));
    EXPECT_TRUE(gtk_widget_get_visible(part("box_options")));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(replace_entry())));
    EXPECT_FALSE(gtk_widget_get_visible(part("button_replace")));
    for (const char* id : {"button_regex", "button_case", "button_word", "button_around"}) EXPECT_FALSE(check(id)) << id;
}

TEST_F(CodeViewBars, SmartCaseSwitchesOnForMixedCaseAndStaysOn) {
    corvane_interface_editor_code_view_set_text(view, "SELECT 1; select 2; Select 3;");
    put_cursor(0);
    type_search("select");
    EXPECT_FALSE(check("button_case"));
    EXPECT_EQ(selection(), std::make_pair(0, 6));
    type_search("Select");
    EXPECT_TRUE(check("button_case"));
    EXPECT_EQ(selected(), "Select");
    type_search("select");
    EXPECT_TRUE(check("button_case"));
    EXPECT_EQ(selected(), "select");
    set_check("button_case", false);
    type_search("SELECT");
    EXPECT_FALSE(check("button_case"));
}

TEST_F(CodeViewBars, SearchSemantics) {
    struct Case {
        const char* name;
        const char* text;
        int cursor;
        const char* options;  // r regex, w whole word, a wrap around
        const char* search;
        int start, end;  // expected selection; -1 for "nothing selected, cursor unmoved"
        bool found;
    };
    const Case cases[] = {
        {"from the cursor", "a foo b foo c", 0, "", "foo", 2, 5, true},
        {"the next one after the cursor", "a foo b foo c", 6, "", "foo", 8, 11, true},
        {"restarts at the top without wrap-around", "a foo b foo c", 12, "", "foo", 2, 5, true},
        {"whole words only", "foobar foo", 0, "w", "foo", 7, 10, true},
        {"whole word restarts at the top", "foo foobar", 1, "w", "foo", 0, 3, true},
        {"regular expression", "id = 42; n = 7;", 0, "r", "[0-9]+", 5, 7, true},
        {"escapes are taken as typed", "a\\nb", 0, "", "\\n", 1, 3, true},
        {"mixed case is exact", "select", 3, "", "Select", -1, -1, false},
        {"a miss leaves the cursor", "abc abc", 5, "", "xyz", -1, -1, false},
        {"nothing to search", "abc", 2, "", "", -1, -1, false},
        {"empty buffer", "", 0, "", "abc", -1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type_search("");
        set_check("button_case", false);
        set_check("button_regex", std::strchr(c.options, 'r'));
        set_check("button_word", std::strchr(c.options, 'w'));
        set_check("button_around", std::strchr(c.options, 'a'));
        corvane_interface_editor_code_view_set_text(view, c.text);
        put_cursor(c.cursor);
        type_search(c.search);
        if (c.start < 0) {
            EXPECT_EQ(selected(), "");
            EXPECT_EQ(cursor(), c.cursor);
        } else {
            EXPECT_EQ(selection(), std::make_pair(c.start, c.end));
            EXPECT_EQ(cursor(), c.start) << "the cursor sits at the match's start";
        }
        bool miss = !c.found && *c.search && *c.text;
        EXPECT_STREQ(search_icon(), miss ? "dialog-error-symbolic" : "edit-find-symbolic");
        EXPECT_EQ(sensitive("button_replace"), c.found);
        EXPECT_EQ(sensitive("button_replace_all"), c.found);
    }
}

TEST_F(CodeViewBars, NextAndPreviousFollowWrapAround) {
    corvane_interface_editor_code_view_set_text(view, "x foo y foo z");
    put_cursor(0);
    type_search("foo");
    EXPECT_EQ(selection(), std::make_pair(2, 5));
    EXPECT_TRUE(sensitive("button_next"));
    EXPECT_FALSE(sensitive("button_previous"));
    click("button_next");
    EXPECT_EQ(selection(), std::make_pair(8, 11));
    EXPECT_FALSE(sensitive("button_next"));
    EXPECT_TRUE(sensitive("button_previous"));
    // Without wrap-around the last match stays selected.
    click("button_next");
    EXPECT_EQ(selection(), std::make_pair(8, 11));
    click("button_previous");
    EXPECT_EQ(selection(), std::make_pair(2, 5));
    click("button_previous");
    EXPECT_EQ(selection(), std::make_pair(2, 5));
    // With it, stepping goes round.
    set_check("button_around", true);
    click("button_previous");
    EXPECT_EQ(selection(), std::make_pair(8, 11));
    click("button_next");
    EXPECT_EQ(selection(), std::make_pair(2, 5));
    type_search("");
    EXPECT_FALSE(sensitive("button_next"));
    EXPECT_FALSE(sensitive("button_previous"));
}

// A file loaded or a text set while the bar holds a search: the search goes on over the new text,
// with the options the user chose.
TEST_F(CodeViewBars, TheSearchGoesOnOverANewText) {
    TempDir dir;
    const std::string path = dir.file("script.sql");
    write_file(path, "foo Foo Foobar Foo;\n");
    corvane_interface_editor_code_view_set_text(view, "x");
    set_check("button_word", true);
    type_search("Foo");
    ASSERT_TRUE(check("button_case"));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "loaded" : "set");
        if (round == 0) ASSERT_EQ(load(path), "");
        else corvane_interface_editor_code_view_set_text(view, "foo Foo Foobar Foo;\n");
        put_cursor(0);
        click("button_next");
        EXPECT_EQ(selection(), std::make_pair(4, 7));
        click("button_next");
        EXPECT_EQ(selection(), std::make_pair(15, 18)) << "whole words, in the case typed";
        EXPECT_TRUE(check("button_word"));
        EXPECT_TRUE(check("button_case"));
    }
}

TEST_F(CodeViewBars, ReplaceSemantics) {
    struct Case {
        const char* name;
        const char* text;
        int cursor;
        bool regex;
        const char* search;
        const char* with;
        int presses;
        const char* after;
        const char* now_selected;
    };
    const Case cases[] = {
        // Typing the search text puts the cursor on the first match after it.
        {"at a match: replaced, next selected", "a1 b a2 b a3", 0, false, "a", "X", 1, "X1 b a2 b a3", "a"},
        {"two presses, two matches", "a1 b a2 b a3", 0, false, "a", "X", 2, "X1 b X2 b a3", "a"},
        {"regex back-reference", "id_1 id_2", 0, true, "id_([0-9])", "n\\1", 1, "n1 id_2", "id_2"},
        {"the replacement may hold the search text", "ab ab", 0, false, "ab", "abab", 2, "abab abab", "ab"},
        {"last match wraps to the first", "x a", 0, false, "a", "b", 1, "x b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type_search("");
        set_check("button_case", false);
        set_check("button_regex", c.regex);
        corvane_interface_editor_code_view_set_text(view, c.text);
        put_cursor(c.cursor);
        type_search(c.search);
        type_replace(c.with);
        for (int i = 0; i < c.presses; ++i) click("button_replace");
        EXPECT_EQ(whole_text(), c.after);
        EXPECT_EQ(selected(), c.now_selected);
    }
}

TEST_F(CodeViewBars, ReplaceFromTheMiddleSelectsFirstThenReplaces) {
    corvane_interface_editor_code_view_set_text(view, "foo 1 foo 2 foo 3");
    put_cursor(0);
    type_search("foo");
    type_replace("bar");
    put_cursor(2);
    click("button_replace");
    EXPECT_EQ(whole_text(), "foo 1 foo 2 foo 3");
    EXPECT_EQ(selection(), std::make_pair(6, 9));
    // Enter in the replace entry is the same as the button.
    g_signal_emit_by_name(replace_entry(), "activate");
    EXPECT_EQ(whole_text(), "foo 1 bar 2 foo 3");
    EXPECT_EQ(selection(), std::make_pair(12, 15));
}

TEST_F(CodeViewBars, ReplaceAllThenButtonsWaitForANewSearch) {
    corvane_interface_editor_code_view_set_text(view, "Foo foo FOO food");
    put_cursor(0);
    set_check("button_word", true);
    type_search("foo");
    type_replace("x");
    click("button_replace_all");
    // Replace All finds its matches off the main loop: the text changes a moment later.
    EXPECT_TRUE(spin_until([&] { return whole_text() == "x x x food"; })) << whole_text();
    EXPECT_TRUE(spin_until([&] { return !sensitive("button_replace_all"); }));
    EXPECT_FALSE(sensitive("button_replace"));
    // The entry's activate still works while the buttons are greyed.
    corvane_interface_editor_code_view_set_text(view, "foo");
    put_cursor(0);
    g_signal_emit_by_name(replace_entry(), "activate");
    EXPECT_EQ(whole_text(), "x");
    // A replacement the regular expression cannot use changes nothing.
    set_check("button_regex", true);
    corvane_interface_editor_code_view_set_text(view, "ab ab");
    put_cursor(0);
    type_search("a(b)");
    type_replace("\\g<x");
    click("button_replace_all");
    EXPECT_TRUE(spin_until([&] { return sensitive("button_replace_all"); }));
    spin_for(100);
    EXPECT_EQ(whole_text(), "ab ab");
}

// Replace All gives the text GLib's own replacement gives: matches close together and far apart,
// next to characters of several bytes, inside a line so long that the editor folds its end (the
// folded text is the text's own), and a replacement naming a group of the match.
TEST_F(CodeViewBars, ReplaceAllGivesTheTextARegularExpressionReplacementGives) {
    std::string original = "-- ü€😀 needle\n";
    for (int i = 0; i < 3000; i++) original += "SELECT 'ñeedle' AS needle_" + std::to_string(i) + ", '😀needle€' FROM t;\n";
    original += "SELECT '" + std::string(30000, 'x') + " needle ü needle " + std::string(20000, 'y') + "needle';\n";
    for (int i = 0; i < 5; i++) original += std::string(100000, ' ') + "needle\n";
    corvane_interface_editor_code_view_set_text(view, original.c_str());
    put_cursor(0);
    set_check("button_regex", true);
    type_search("n(ee)dle");
    type_replace("p\\1n");
    click("button_replace_all");
    GRegex* re = g_regex_new("n(ee)dle", G_REGEX_MULTILINE, GRegexMatchFlags(0), nullptr);
    CString expected(g_regex_replace(re, original.c_str(), -1, 0, "p\\1n", GRegexMatchFlags(0), nullptr));
    g_regex_unref(re);
    ASSERT_TRUE(spin_until([&] { return gtk_text_view_get_editable(GTK_TEXT_VIEW(view->editor)) && whole_text() != original; }, 120000));
    EXPECT_TRUE(spin_until([&] { return whole_text() == expected.get(); }, 120000)) << "the replaced text differs";
    gtk_widget_activate_action(GTK_WIDGET(view->editor), "text.undo", nullptr);
    EXPECT_TRUE(spin_until([&] { return whole_text() == original; }, 120000)) << "the text is not back as it was";
}

// A Replace All long enough to change the text in many steps: one undo, as Control+Z asks for it,
// gives the text back byte for byte, and one redo the replaced text.
TEST_F(CodeViewBars, OneUndoTakesBackAReplaceAllOfManyStepsAndOneRedoDoesItAgain) {
    std::string original;
    for (int i = 0; i < 15000; i++) original += "SELECT needle_" + std::to_string(i) + " FROM t WHERE needle > " + std::to_string(i) + ";\n";
    corvane_interface_editor_code_view_set_text(view, original.c_str());
    put_cursor(0);
    type_search("needle");
    type_replace("pin");
    click("button_replace_all");
    std::string replaced;
    ASSERT_TRUE(spin_until([&] {
        return gtk_text_view_get_editable(GTK_TEXT_VIEW(view->editor)) && (replaced = whole_text()).find("needle") == std::string::npos;
    }, 120000));
    ASSERT_EQ(replaced.size(), original.size() - 30000 * 3);
    gtk_widget_activate_action(GTK_WIDGET(view->editor), "text.undo", nullptr);
    EXPECT_TRUE(spin_until([&] { return whole_text() == original; }, 120000)) << "the text is not back as it was";
    gtk_widget_activate_action(GTK_WIDGET(view->editor), "text.redo", nullptr);
    EXPECT_TRUE(spin_until([&] { return whole_text() == replaced; }, 120000)) << "the redo did not replace all again";
}

// What the box over the text says while the views are away from it ("" when no box shows).
static std::string box_over_the_text(GtkWidget* widget) {
    if (gtk_widget_get_visible(widget) && g_strcmp0(gtk_widget_get_name(widget), "load_bar") == 0) {
        for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_LABEL(c)) return gtk_label_get_text(GTK_LABEL(c));
        return "?";
    }
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (auto said = box_over_the_text(c); !said.empty()) return said;
    return "";
}

// A Replace All of many steps, its undo and its redo change the text with the views away from it
// and a box saying so (the views would lay out every change); the language goes meanwhile (its
// highlighting would follow every change) and comes back. Afterwards the views show the text again
// and it takes typing; after the undo and the redo the caret is on screen.
TEST_F(CodeViewBars, TheViewsLetGoOfTheTextWhileAReplaceAllItsUndoAndItsRedoChangeIt) {
    corvane_interface_editor_code_view_set_language(view, "SQL");
    ASSERT_TRUE(gtk_source_buffer_get_language(view->buffer));
    std::string original, replaced;
    for (int i = 0; i < 15000; i++) {
        original += "SELECT needle_" + std::to_string(i) + " FROM t WHERE needle > " + std::to_string(i) + ";\n";
        replaced += "SELECT pin_" + std::to_string(i) + " FROM t WHERE pin > " + std::to_string(i) + ";\n";
    }
    corvane_interface_editor_code_view_set_text(view, original.c_str());
    put_cursor(0);
    type_search("needle");
    type_replace("pin");
    auto* editor = GTK_TEXT_VIEW(view->editor);
    std::string said;
    bool language_went = false;
    // Until the text is `expected`, the views have it again and it takes typing.
    auto until_done = [&](const std::string& expected) {
        said.clear();
        language_went = false;
        return spin_until([&] {
            if (gtk_text_view_get_buffer(editor) != buffer()) {
                if (said.empty()) said = box_over_the_text(GTK_WIDGET(view));
                if (!gtk_source_buffer_get_language(view->buffer)) language_went = true;
                return false;
            }
            return gtk_text_view_get_editable(editor) && whole_text() == expected;
        }, 120000);
    };
    auto language = [&] { return std::string(corvane::str_or(corvane_interface_editor_code_view_get_language(view))); };

    click("button_replace_all");
    ASSERT_TRUE(until_done(replaced)) << "the Replace All did not end";
    EXPECT_EQ(said, "Replacing all matches");
    EXPECT_TRUE(language_went);
    EXPECT_TRUE(gtk_source_buffer_get_language(view->buffer)) << "the language did not come back";
    EXPECT_EQ(language(), "SQL");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view->overview)) == FALSE ||
                gtk_text_view_get_buffer(GTK_TEXT_VIEW(view->overview)) == buffer());

    gtk_widget_activate_action(GTK_WIDGET(editor), "text.undo", nullptr);
    ASSERT_TRUE(until_done(original)) << "the undo did not end";
    EXPECT_EQ(said, "Undoing Replace All");
    EXPECT_TRUE(language_went);
    EXPECT_EQ(language(), "SQL");
    EXPECT_TRUE(spin_until([&] { return caret_on_screen(editor); }, 30000)) << "the caret is not on screen after the undo";

    gtk_widget_activate_action(GTK_WIDGET(editor), "text.redo", nullptr);
    ASSERT_TRUE(until_done(replaced)) << "the redo did not end";
    EXPECT_EQ(said, "Redoing Replace All");
    EXPECT_EQ(language(), "SQL");
    EXPECT_TRUE(spin_until([&] { return caret_on_screen(editor); }, 30000)) << "the caret is not on screen after the redo";
}

TEST_F(CodeViewBars, ControlShortcutsOpenTheBars) {
    auto* keys = part<GObject>("editor_keys");
    corvane_interface_editor_code_view_set_text(view, "ab\nab\nab");
    type_search("old");
    EXPECT_FALSE(press(keys, GDK_KEY_f));
    EXPECT_TRUE(press(keys, GDK_KEY_f, CTRL));
    EXPECT_TRUE(revealed("revealer_search"));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(search_entry())), "");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(replace_entry())));

    select(3, 5);
    EXPECT_TRUE(press(keys, GDK_KEY_H, GdkModifierType(CTRL | GDK_SHIFT_MASK)));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(search_entry())), "ab");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(replace_entry())));
    EXPECT_STREQ(gtk_button_get_icon_name(part<GtkButton>("button_mode")), "edit-find-symbolic");
    EXPECT_TRUE(press(keys, GDK_KEY_f, CTRL));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(replace_entry()))) << "Control+F keeps the replace row";

    put_cursor(4);
    EXPECT_TRUE(press(keys, GDK_KEY_g, CTRL));
    EXPECT_TRUE(revealed("revealer_goto"));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(goto_entry())), "2:3");
    // The widest line is counted on the main loop: the hint gains it once counted.
    EXPECT_TRUE(spin_until([&] { return std::string(str_or(gtk_entry_get_placeholder_text(goto_entry()))) == "Max: 3:3"; }))
        << str_or(gtk_entry_get_placeholder_text(goto_entry()));
    EXPECT_FALSE(press(keys, GDK_KEY_a, CTRL));
    // What is typed next is where to go: the keyboard is in the bar, its text selected.
    EXPECT_TRUE(focus_in(GTK_WIDGET(goto_entry())));
}

TEST_F(CodeViewBars, GoToLineParsing) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "    line " + std::to_string(i) + "\n";
    text += "last";
    corvane_interface_editor_code_view_set_text(view, text.c_str());
    struct Case { const char* entry; int line; int offset; };
    const int stay = -1;
    const Case cases[] = {
        {"12", 11, 4},    // first non-blank
        {"12:4", 11, 3},  // both count from 1
        {"0", 0, 4},
        {"1", 0, 4},
        {"5:1", 4, 0},
        {"5:0", 4, 0},
        {" 7 ", 6, 4},
        {"999", 20, 4},   // past the end: the end of the buffer
        {"3:999", 2, 10}, // past the line's end: the line's end
        {"-3", 0, 4},
        {"abc", stay, 0},
        {"", stay, 0},
        {":5", stay, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        put_cursor(30);
        GtkTextIter before;
        gtk_text_buffer_get_iter_at_offset(buffer(), &before, 30);
        gtk_editable_set_text(GTK_EDITABLE(goto_entry()), c.entry);
        gtk_revealer_set_reveal_child(part<GtkRevealer>("revealer_goto"), TRUE);
        g_signal_emit_by_name(goto_entry(), "activate");
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_mark(buffer(), &it, gtk_text_buffer_get_insert(buffer()));
        if (c.line == stay) {
            EXPECT_EQ(cursor(), 30);
        } else {
            EXPECT_EQ(gtk_text_iter_get_line(&it), c.line);
            EXPECT_EQ(gtk_text_iter_get_line_offset(&it), c.offset);
        }
        EXPECT_FALSE(revealed("revealer_goto"));
    }
}

// Far into a long text whose lines the views have not all measured yet: the view shows the line
// at once, and the overview map beside it shows the lines around it, not a stretch that would run
// from the lines it has measured to the end of the text.
TEST_F(CodeViewBars, GoToTheLastLineOfALongTextShowsItThereAndInTheOverview) {
    gtk_widget_set_visible(GTK_WIDGET(view->overview), TRUE);
    constexpr int kLines = 200000;
    std::string text;
    text.reserve(size_t(kLines) * 40);
    for (int i = 1; i <= kLines; ++i) text += "SELECT " + std::to_string(i) + " FROM items WHERE id = 7;\n";
    text += "-- the end";
    corvane_interface_editor_code_view_set_text(view, text.c_str());
    spin_for(100);
    gtk_editable_set_text(GTK_EDITABLE(goto_entry()), std::to_string(kLines + 1).c_str());
    gtk_revealer_set_reveal_child(part<GtkRevealer>("revealer_goto"), TRUE);
    g_signal_emit_by_name(goto_entry(), "activate");
    auto* editor = GTK_TEXT_VIEW(view->editor);
    // (A machine busy with other work may take its time; the line stays once shown.)
    ASSERT_TRUE(spin_until([&] { return caret_on_screen(editor); }, 40000));
    spin_for(200);
    EXPECT_TRUE(caret_on_screen(editor));
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer(), &it, gtk_text_buffer_get_insert(buffer()));
    EXPECT_EQ(gtk_text_iter_get_line(&it), kLines);
    // The lines the map shows, from its top to its bottom: a screenful of its small ones.
    auto* map = GTK_TEXT_VIEW(view->overview);
    GdkRectangle shown;
    gtk_text_view_get_visible_rect(map, &shown);
    ASSERT_GT(shown.height, 0);
    GtkTextIter top, bottom;
    gtk_text_view_get_line_at_y(map, &top, shown.y, nullptr);
    gtk_text_view_get_line_at_y(map, &bottom, shown.y + shown.height - 1, nullptr);
    EXPECT_GE(gtk_text_iter_get_line(&bottom), kLines - 1);
    EXPECT_LT(gtk_text_iter_get_line(&bottom) - gtk_text_iter_get_line(&top), shown.height);
}

// Work that goes on over many turns of the main loop while the window keeps drawing slow frames:
// Go to Line far into a long text, a large file's open, a Replace All and its undo.
TEST_F(CodeViewBars, LongWorkEndsWhileEveryFrameTakesLongerThanTheRefresh) {
    TempDir dir;
    std::string text;
    for (int i = 1; text.size() < 3 * 1024 * 1024; ++i) text += "SELECT needle_" + std::to_string(i) + " FROM t;\n";
    const std::string path = dir.file("large.sql");
    write_file(path, text);
    test::SlowFrames slow(window);

    bool loaded = false;
    corvane_interface_editor_code_view_load(view, path.c_str(), [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
                                            &loaded);
    ASSERT_TRUE(spin_until([&] { return loaded; }, 20000)) << "the open stood still; " << slow.frames << " frames";
    ASSERT_TRUE(whole_text() == text);

    const int last = gtk_text_buffer_get_line_count(buffer()) - 1;
    gtk_editable_set_text(GTK_EDITABLE(goto_entry()), std::to_string(last + 1).c_str());
    gtk_revealer_set_reveal_child(part<GtkRevealer>("revealer_goto"), TRUE);
    g_signal_emit_by_name(goto_entry(), "activate");
    auto* editor = GTK_TEXT_VIEW(view->editor);
    EXPECT_TRUE(spin_until([&] { return caret_on_screen(editor); }, 20000)) << "Go to Line stayed away from the line; " << slow.frames << " frames";

    put_cursor(0);
    type_search("needle");
    type_replace("pin");
    click("button_replace_all");
    EXPECT_TRUE(spin_until([&] { return gtk_text_view_get_editable(editor) && whole_text().find("needle") == std::string::npos; }, 20000))
        << "the Replace All stood still; " << slow.frames << " frames";
    gtk_widget_activate_action(GTK_WIDGET(editor), "text.undo", nullptr);
    EXPECT_TRUE(spin_until([&] { return gtk_text_view_get_editable(editor) && whole_text() == text; }, 20000))
        << "its undo stood still; " << slow.frames << " frames";
}

TEST_F(CodeViewBars, EntryKeysStepAndMoveFocus) {
    auto* search_keys = part<GObject>("search_keys");
    auto* replace_keys = part<GObject>("replace_keys");
    corvane_interface_editor_code_view_set_text(view, "k1 k2 k3");
    corvane_interface_editor_code_view_show_search_replace(view, "k", TRUE);
    EXPECT_EQ(selection(), std::make_pair(0, 1));
    EXPECT_TRUE(press(search_keys, GDK_KEY_Return));
    EXPECT_EQ(selection(), std::make_pair(3, 4));
    EXPECT_TRUE(press(search_keys, GDK_KEY_Down));
    EXPECT_EQ(selection(), std::make_pair(6, 7));
    EXPECT_TRUE(press(search_keys, GDK_KEY_Return, GDK_SHIFT_MASK));
    EXPECT_EQ(selection(), std::make_pair(3, 4));
    EXPECT_TRUE(press(search_keys, GDK_KEY_Up));
    EXPECT_EQ(selection(), std::make_pair(0, 1));
    EXPECT_FALSE(press(search_keys, GDK_KEY_KP_Enter));
    EXPECT_FALSE(press(search_keys, GDK_KEY_x));

    gtk_widget_grab_focus(GTK_WIDGET(search_entry()));
    EXPECT_TRUE(press(search_keys, GDK_KEY_Tab));
    EXPECT_TRUE(focus_in(GTK_WIDGET(replace_entry())));
    EXPECT_TRUE(press(replace_keys, GDK_KEY_Tab));
    EXPECT_TRUE(focus_in(GTK_WIDGET(search_entry())));
    EXPECT_TRUE(press(search_keys, GDK_KEY_Escape));
    EXPECT_EQ(focus(), GTK_WIDGET(view->editor));
    EXPECT_FALSE(revealed("revealer_search")) << "Escape closes the bar";
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(search_entry())), "k") << "and keeps its text";
    EXPECT_TRUE(press(replace_keys, GDK_KEY_Down));
    EXPECT_EQ(selection(), std::make_pair(3, 4));
    EXPECT_FALSE(press(replace_keys, GDK_KEY_Return)) << "Return reaches the entry's activate";

    type_search("");
    EXPECT_FALSE(press(replace_keys, GDK_KEY_Down)) << "nothing is consumed without a search text";
    EXPECT_TRUE(press(replace_keys, GDK_KEY_Escape)) << "but Escape, which closes the bar";
}

TEST_F(CodeViewBars, CloseModeAndOptionsControls) {
    corvane_interface_editor_code_view_show_search_replace(view, "keep", FALSE);
    click("button_close");
    EXPECT_FALSE(revealed("revealer_search"));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(search_entry())), "keep");
    g_signal_emit_by_name(search_entry(), "icon-press", GTK_ENTRY_ICON_SECONDARY);
    EXPECT_FALSE(gtk_widget_get_visible(part("box_options")));
    g_signal_emit_by_name(search_entry(), "icon-press", GTK_ENTRY_ICON_PRIMARY);
    EXPECT_TRUE(gtk_widget_get_visible(part("box_options")));
    gtk_toggle_button_set_active(part<GtkToggleButton>("button_mode"), TRUE);
    EXPECT_TRUE(gtk_widget_get_visible(part("button_replace_all")));
    gtk_toggle_button_set_active(part<GtkToggleButton>("button_mode"), FALSE);
    EXPECT_STREQ(gtk_button_get_icon_name(part<GtkButton>("button_mode")), "edit-find-replace-symbolic");
    EXPECT_FALSE(gtk_widget_get_visible(part("button_replace_all")));
}

// The search bar floats over the text with a background of its own, so its labels never stand on
// the editor's text or on a background of their own colour, in the light and the dark style.
// Control+F and the text to find typed in one go: the letters typed before the bar's slide shows it
// are in its entry all the same, and none goes into the text.
TEST_F(CodeViewBars, LettersTypedRightAfterControlFAreTheSearch) {
    if (!real_keys_available(GTK_WIDGET(window))) GTEST_SKIP() << "no X server with XTest";
    corvane_interface_editor_code_view_set_text(view, "select 1; sel");
    gtk_widget_grab_focus(GTK_WIDGET(view->editor));
    give_keyboard(GTK_WIDGET(window));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_has_focus(GTK_WIDGET(view->editor)); }));
    send_real_keys_at_once(GTK_WIDGET(window), {{GDK_KEY_f, true}, {GDK_KEY_s, false}, {GDK_KEY_e, false}, {GDK_KEY_l, false}});
    EXPECT_TRUE(spin_until([&] { return g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(search_entry())), "sel") == 0; }))
        << "the bar holds \"" << gtk_editable_get_text(GTK_EDITABLE(search_entry())) << "\"";
    EXPECT_EQ(whole_text(), "select 1; sel");
    EXPECT_TRUE(focus_in(GTK_WIDGET(search_entry())));
    // Escape typed as fast closes the bar and gives the keyboard back.
    send_real_keys_at_once(GTK_WIDGET(window), {{GDK_KEY_Escape, false}});
    EXPECT_TRUE(spin_until([&] { return !revealed("revealer_search"); }));
    EXPECT_TRUE(spin_until([&] { return focus_in(GTK_WIDGET(view->editor)); }));
}

TEST_F(CodeViewBars, TheSearchBarHasABackgroundOfItsOwn) {
    auto css = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_resource(css.get(), "/org/gnome/Corvane/style.css");
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_text_buffer_set_text(buffer(), std::string(2000, 'x').c_str(), -1);
    corvane_interface_editor_code_view_show_search_replace(view, "x", TRUE);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        GtkWidget* bar = gtk_revealer_get_child(part<GtkRevealer>("revealer_search"));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(bar) && gtk_widget_get_height(bar) > 20; }));
        spin_for(400);  // the reveal transition
        auto texture = render_widget(bar);
        ASSERT_TRUE(texture);
        size_t all = size_t(gdk_texture_get_width(texture.get())) * gdk_texture_get_height(texture.get());
        size_t opaque = count_pixels(texture.get(), [](const Rgba8& p) { return p.a > 240; });
        EXPECT_GT(opaque, all * 8 / 10) << opaque << " of " << all;
    }
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css.get()));
}

// Control+F and Control+H give the bar the keyboard, so that what the user types next is the text
// to find and never goes into the SQL; Escape in the bar closes it and gives the keyboard back to the text.
TEST_F(CodeViewBars, TheOpenedSearchBarTakesTheKeyboardAndEscapeGivesItBack) {
    auto* keys = part<GObject>("editor_keys");
    auto* search_keys = part<GObject>("search_keys");
    corvane_interface_editor_code_view_set_text(view, "select 1;");
    struct Case { guint keyval; GdkModifierType state; };
    for (const Case& c : {Case{GDK_KEY_f, CTRL}, Case{GDK_KEY_h, CTRL}}) {
        SCOPED_TRACE(c.keyval == GDK_KEY_f ? "Control+F" : "Control+H");
        gtk_widget_grab_focus(GTK_WIDGET(view->editor));
        ASSERT_EQ(focus(), GTK_WIDGET(view->editor));
        EXPECT_TRUE(press(keys, c.keyval, c.state));
        EXPECT_TRUE(focus_in(GTK_WIDGET(search_entry())));
        // Typing goes to the search text, selected as the bar opens so that typing replaces it.
        gtk_editable_delete_selection(GTK_EDITABLE(search_entry()));
        int at = gtk_editable_get_position(GTK_EDITABLE(search_entry()));
        gtk_editable_insert_text(GTK_EDITABLE(search_entry()), "1", -1, &at);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(search_entry())), "1");
        EXPECT_EQ(whole_text(), "select 1;");
        EXPECT_TRUE(press(search_keys, GDK_KEY_Escape));
        EXPECT_EQ(focus(), GTK_WIDGET(view->editor));
    }
}
