/*
 * Drives the search and replace bar next to a live editor in one window, through its functions and
 * through signals emitted on its named child widgets. Each test first calls make_bar, which
 * rebuilds the window's content around the fixture's editor and waits until the bar is mapped.
 * What a search found is read back as the editor's selection, with positions counted in
 * characters, so the bar and the editor are checked together. The last test takes the editor away
 * and keeps the bar.
 */
#include "Interface/Editor/code_search.hpp"
#include "tests/Interface/Editor/editor_fixture.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Searches depth first, the root included, and returns the first widget with that name or null. A
// name must therefore be unique below the bar for the right widget to come back.
GtkWidget* find_named(GtkWidget* root, const char* name) {
    if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = find_named(c, name)) return found;
    return nullptr;
}

class CodeSearchBar : public EditorTest {
protected:
    // A bar placed next to the editor in the same window.
    CorvaneInterfaceEditorCodeSearch* make_bar(bool replace_mode) {
        // Taking the editor out of its parent drops the parent's reference, which may be the last
        // one. This extra reference keeps the editor alive until the new box holds it.
        g_object_ref(view);
        GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
        // On a second call in the same test the editor sits in the box of the first call. It must
        // leave that box before the window lets the box go, and gtk_box_append needs a widget
        // without a parent. The earlier bar goes with its box, so its pointer must not be used
        // after another make_bar.
        if (GTK_IS_BOX(parent)) gtk_box_remove(GTK_BOX(parent), GTK_WIDGET(view));
        gtk_window_set_child(window, nullptr);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        auto* bar = corvane_interface_editor_code_search_new(view, replace_mode);
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(bar));
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(view));
        g_object_unref(view);
        gtk_window_set_child(window, box);
        spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(bar)); });
        return bar;
    }
    GtkWidget* in(gpointer bar, const char* name) const { return find_named(GTK_WIDGET(bar), name); }
    // The focus widget of a GtkEntry is the text widget inside it, not the entry itself, so a
    // descendant of w counts as well. Without any focus widget the answer is false.
    bool focus_in(GtkWidget* w) const {
        GtkWidget* f = gtk_root_get_focus(GTK_ROOT(window));
        return f && (f == w || gtk_widget_is_ancestor(f, w));
    }
};

}  // namespace

// The mode decides whether the replace box shows and which entry has the focus. The tooltip of the
// mode button names the mode that a click would switch to, not the current one.
TEST_F(CodeSearchBar, BuildsInSearchOrReplaceMode) {
    auto* search_bar = make_bar(false);
    EXPECT_FALSE(gtk_widget_get_visible(in(search_bar, "replace_box")));
    EXPECT_TRUE(focus_in(in(search_bar, "entry_search")));
    EXPECT_STREQ(gtk_widget_get_tooltip_text(in(search_bar, "button_mode")), "Toggle replace mode");
    EXPECT_FALSE(gtk_widget_get_sensitive(in(search_bar, "button_previous")));
    EXPECT_FALSE(gtk_widget_get_sensitive(in(search_bar, "button_replace")));
    EXPECT_STREQ(gtk_widget_get_tooltip_text(in(search_bar, "entry_search")),
                 "Search normal | regex expression\n\nNormal: keyword\nExtension: \\n, \\r, \\t\nRegex: (\\w+)");

    auto* replace_bar = make_bar(true);
    EXPECT_TRUE(gtk_widget_get_visible(in(replace_bar, "replace_box")));
    EXPECT_TRUE(focus_in(in(replace_bar, "entry_replace")));
    EXPECT_STREQ(gtk_widget_get_tooltip_text(in(replace_bar, "button_mode")), "Toggle search mode");

    // Emitting "clicked" runs the button's handlers at once, with no pointer event or main loop
    // turn needed, so the result can be checked on the next line.
    g_signal_emit_by_name(in(replace_bar, "button_mode"), "clicked");
    EXPECT_FALSE(gtk_widget_get_visible(in(replace_bar, "replace_box")));
    EXPECT_STREQ(gtk_button_get_icon_name(GTK_BUTTON(in(replace_bar, "button_mode"))), "media-playback-start-symbolic");
    corvane_interface_editor_code_search_update_layout(replace_bar, TRUE);
    EXPECT_TRUE(gtk_widget_get_visible(in(replace_bar, "replace_box")));
    // Closing only hides the bar. It stays in the box, so the pointer can still be read.
    g_signal_emit_by_name(in(replace_bar, "button_close"), "clicked");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(replace_bar)));
}

TEST_F(CodeSearchBar, SearchesWithWrapAroundFromTheStart) {
    auto* bar = make_bar(true);
    corvane_interface_editor_code_view_set_text(view, "one two one two");
    put_cursor(0);
    // Setting a new search string also searches. The matches in "one two one two" start at 4 and
    // 12, so the first search selects 4, the next 12, and one more wraps to 4. Going back from 4
    // wraps the other way, to 12.
    corvane_interface_editor_code_search_set_search_string(bar, "two");
    EXPECT_EQ(selected(), "two");
    int s = 0;
    selected(&s);
    EXPECT_EQ(s, 4);
    corvane_interface_editor_code_search_search_next(bar);
    selected(&s);
    EXPECT_EQ(s, 12);
    corvane_interface_editor_code_search_search_next(bar);
    selected(&s);
    EXPECT_EQ(s, 4) << "wrap-around is on from the start";
    corvane_interface_editor_code_search_search_previous(bar);
    selected(&s);
    EXPECT_EQ(s, 12);

    // The text stays the same: no new search, but the replace buttons grey out.
    put_cursor(0);
    corvane_interface_editor_code_search_set_search_string(bar, "two");
    EXPECT_EQ(selected(), "");
    EXPECT_FALSE(gtk_widget_get_sensitive(in(bar, "button_replace")));
    // An explicit search selects the match at 4 again. The replace step below needs that
    // selection: it turns the first "two" into "2" and leaves the second for Replace All.
    EXPECT_TRUE(corvane_interface_editor_code_search_search(bar));
    selected(&s);
    EXPECT_EQ(s, 4);

    // The bar's own replace steps, as the editor's.
    gtk_editable_set_text(GTK_EDITABLE(in(bar, "entry_replace")), "2");
    g_signal_emit_by_name(in(bar, "entry_replace"), "activate");
    EXPECT_EQ(whole_text(), "one 2 one two");
    g_signal_emit_by_name(in(bar, "button_replace_all"), "clicked");
    // Replace All finds its matches off the main loop: the text changes a moment later.
    EXPECT_TRUE(spin_until([&] { return whole_text() == "one 2 one 2"; })) << whole_text();
}

TEST_F(CodeSearchBar, OptionsPopoverOnTheSecondaryIconOnly) {
    auto* bar = make_bar(false);
    GtkWidget* entry = in(bar, "entry_search");
    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_PRIMARY);
    GtkWidget* popover = nullptr;
    // The popover is a direct child of the bar once it exists, so one level is enough to look
    // through. After a press on the primary icon there must be none.
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(bar)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_POPOVER(c)) popover = c;
    EXPECT_EQ(popover, nullptr);

    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(bar)); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_POPOVER(c)) popover = c;
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(popover); }));
    int checks = 0;
    GtkCheckButton* wrap = nullptr;
    GtkCheckButton* match_case = nullptr;
    GtkWidget* box = gtk_popover_get_child(GTK_POPOVER(popover));
    for (GtkWidget* c = gtk_widget_get_first_child(box); c; c = gtk_widget_get_next_sibling(c)) {
        // Each child of the box is counted and cast to a check button, so a different kind of
        // widget among the options would show up here.
        ++checks;
        const char* label = gtk_check_button_get_label(GTK_CHECK_BUTTON(c));
        if (g_strcmp0(label, "Wrap around") == 0) wrap = GTK_CHECK_BUTTON(c);
        if (g_strcmp0(label, "_Match case") == 0) match_case = GTK_CHECK_BUTTON(c);
    }
    EXPECT_EQ(checks, 4);
    // Both buttons are used below, so the test stops here if a label was not found.
    ASSERT_TRUE(wrap && match_case);
    EXPECT_TRUE(gtk_check_button_get_active(wrap));
    EXPECT_FALSE(gtk_check_button_get_active(match_case));

    // Ticking "Match case" makes the next search exact.
    corvane_interface_editor_code_view_set_text(view, "ABC abc");
    put_cursor(1);
    gtk_check_button_set_active(match_case, TRUE);
    corvane_interface_editor_code_search_set_search_string(bar, "abc");
    int s = 0;
    selected(&s);
    // Offset 4 is the lower-case word: three capitals and a blank come before it.
    EXPECT_EQ(s, 4);
}

TEST_F(CodeSearchBar, OutlivingItsEditorDoesNothing) {
    auto* bar = make_bar(false);
    // The bar is held by this reference alone once it leaves the box. It is taken out first, so
    // that dropping the window's content takes the editor and not the bar.
    g_object_ref(bar);
    gtk_box_remove(GTK_BOX(gtk_widget_get_parent(GTK_WIDGET(bar))), GTK_WIDGET(bar));
    gtk_window_set_child(window, nullptr);  // the editor goes away
    // Lets pending main loop work run with the editor gone before the bar is used again. The calls
    // below must then return without doing anything, and the search reports no match.
    spin_for(50);
    corvane_interface_editor_code_search_set_search_string(bar, "x");
    corvane_interface_editor_code_search_search_next(bar);
    corvane_interface_editor_code_search_search_previous(bar);
    EXPECT_FALSE(corvane_interface_editor_code_search_search(bar));
    g_object_unref(bar);
}
