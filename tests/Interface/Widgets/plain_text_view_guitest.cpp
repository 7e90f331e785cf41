/*
 * Exercises a text editor widget that wraps a text view and its buffer. The tests write through
 * the widget's setter or property, or straight into the buffer, and then compare two views of the
 * content: the raw buffer text and what the widget hands out, which has its surrounding whitespace
 * removed. They also cover the selection, change signals, undo history, the configuration of the
 * inner view and the drawn result.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Widgets/plain_text_view.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using View = CorvaneInterfaceWidgetsPlainTextView;

struct Fixture {
    View* view = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(g_object_ref_sink(corvane_interface_widgets_plain_text_view_new()));
    int changed = 0;
    // The handler captures `this`, so the fixture must not be copied or moved while the view
    // lives.
    Fixture() { on(view, "changed", [this](View*) { changed++; }); }
    ~Fixture() { g_object_unref(view); }
    GtkTextBuffer* buffer() const { return corvane_interface_widgets_plain_text_view_get_buffer(view); }
    // Reads the buffer past the widget's own getter, so leading and trailing whitespace is still
    // there. FALSE leaves out text hidden by tags.
    std::string raw() const {
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(buffer(), &s, &e);
        CString t(gtk_text_buffer_get_text(buffer(), &s, &e, FALSE));
        return t.get();
    }
    std::string prop(const char* name) const {
        gchar* v = nullptr;
        g_object_get(view, name, &v, nullptr);
        std::string out = str_or(v);
        g_free(v);
        return out;
    }
};

}  // namespace

// Stripping happens on reading only: "  abc \n" stays whole in the buffer and reads as "abc".
// Newlines between lines survive, and text made of whitespace alone reads as empty. The property
// and the getter must agree.
TEST(PlainTextView, TextIsReadStrippedAndWrittenWhole) {
    Fixture f;
    struct Case { const char* written; const char* read; } cases[] = {
        {"  abc \n", "abc"}, {"\tline one\nline two\n\n", "line one\nline two"}, {"", ""}, {" \n ", ""}};
    for (const auto& c : cases) {
        g_object_set(f.view, "text", c.written, nullptr);
        EXPECT_EQ(f.raw(), c.written);
        EXPECT_EQ(f.prop("text"), c.read);
        CString got(corvane_interface_widgets_plain_text_view_get_text(f.view));
        EXPECT_STREQ(got.get(), c.read);
    }
}

TEST(PlainTextView, SelectionIsTheSelectedTextOrTheWholeText) {
    Fixture f;
    corvane_interface_widgets_plain_text_view_set_text(f.view, " abc ");
    // Nothing is selected yet, so the whole text is returned, stripped.
    EXPECT_EQ(f.prop("selection"), "abc");
    GtkTextIter from, to;
    // Offsets in " abc " count the leading space as 0, so the range from 2 to 3 covers just "b".
    gtk_text_buffer_get_iter_at_offset(f.buffer(), &from, 2);
    gtk_text_buffer_get_iter_at_offset(f.buffer(), &to, 3);
    gtk_text_buffer_select_range(f.buffer(), &from, &to);
    EXPECT_EQ(f.prop("selection"), "b");
    corvane_interface_widgets_plain_text_view_select_all(f.view);
    GtkTextIter s, e;
    // The selection spans the outer spaces too, offsets 0 to 5, yet it is read back stripped as
    // "abc".
    ASSERT_TRUE(gtk_text_buffer_get_selection_bounds(f.buffer(), &s, &e));
    EXPECT_TRUE(gtk_text_iter_is_start(&s));
    EXPECT_TRUE(gtk_text_iter_is_end(&e));
    CString sel(corvane_interface_widgets_plain_text_view_get_selection(f.view));
    EXPECT_STREQ(sel.get(), "abc");
}

TEST(PlainTextView, ChangedFollowsEveryEditAndSetTextIsUndoable) {
    Fixture f;
    int notified = 0;
    on(f.view, "notify::text", [&](View*, GParamSpec*) { notified++; });
    corvane_interface_widgets_plain_text_view_set_text(f.view, "xyz");
    EXPECT_EQ(f.changed, 1);  // nothing to delete in an empty buffer
    f.changed = 0;
    corvane_interface_widgets_plain_text_view_set_text(f.view, "abc");
    EXPECT_EQ(f.changed, 2);  // the deletion and the insertion
    // `notified` is not reset between the writes, so 2 covers both set_text calls, while "changed"
    // was emitted three times for them (1 + 2).
    EXPECT_EQ(notified, 2);
    // A keystroke: one change each.
    f.changed = 0;
    // The interactive insert goes through the buffer's editability check as typing does; TRUE
    // makes untagged text editable.
    gtk_text_buffer_insert_interactive_at_cursor(f.buffer(), "d", 1, TRUE);
    gtk_text_buffer_insert_interactive_at_cursor(f.buffer(), "e", 1, TRUE);
    EXPECT_EQ(f.changed, 2);

    // Undo walks back through the keystrokes, the insertion and the deletion.
    while (gtk_text_buffer_get_can_undo(f.buffer()) && f.raw() != "xyz") gtk_text_buffer_undo(f.buffer());
    // The loop also stops when the history runs out, so this check decides whether undo really got
    // back to the earlier text.
    EXPECT_EQ(f.raw(), "xyz");
}

TEST(PlainTextView, ViewIsAMonospacedEditorWithItsOwnBuffer) {
    Fixture f;
    GtkTextView* view = corvane_interface_widgets_plain_text_view_get_view(f.view);
    GObject *buffer_prop = nullptr, *view_prop = nullptr;
    // Reading object properties returns new references, which are dropped below; the pointers from
    // the plain getters are compared without being released.
    g_object_get(f.view, "buffer", &buffer_prop, "view", &view_prop, nullptr);
    EXPECT_EQ(buffer_prop, G_OBJECT(f.buffer()));
    EXPECT_EQ(view_prop, G_OBJECT(view));
    g_object_unref(buffer_prop);
    g_object_unref(view_prop);
    EXPECT_EQ(gtk_text_view_get_buffer(view), f.buffer());
    EXPECT_TRUE(gtk_text_buffer_get_enable_undo(f.buffer()));
    EXPECT_EQ(gtk_text_buffer_get_max_undo_levels(f.buffer()), guint(G_MAXINT));
    EXPECT_TRUE(gtk_text_view_get_editable(view));
    EXPECT_TRUE(gtk_text_view_get_monospace(view));
    // With this off, Tab moves the focus on instead of inserting a tab character.
    EXPECT_FALSE(gtk_text_view_get_accepts_tab(view));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(view), GTK_WRAP_CHAR);
    EXPECT_EQ(gtk_text_view_get_left_margin(view), 5);
    EXPECT_EQ(gtk_text_view_get_top_margin(view), 5);
    EXPECT_EQ(gtk_text_view_get_pixels_above_lines(view), 2);
    EXPECT_EQ(gtk_text_view_get_pixels_below_lines(view), 2);
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(view), "editor"));
    EXPECT_TRUE(GTK_IS_SCROLLED_WINDOW(gtk_widget_get_parent(GTK_WIDGET(view))));
}

TEST(PlainTextView, RendersItsText) {
    // The floating reference is not sunk here: the window takes the widget over and releases it
    // when destroyed.
    GtkWidget* widget = corvane_interface_widgets_plain_text_view_new();
    auto* view = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(widget);
    GtkWindow* window = test::show_in_window(widget, 300, 120);
    // Rendered before any text is set, as the baseline for the count of dark pixels.
    auto blank = test::render_widget(widget);
    corvane_interface_widgets_plain_text_view_set_text(view, "SELECT 1;\nSELECT 2;");
    // Lets the window lay out and draw the new text before the second rendering.
    test::spin_for(100);
    auto filled = test::render_widget(widget);
    ASSERT_TRUE(blank && filled);
    EXPECT_EQ(gdk_texture_get_width(filled.get()), 300);
    // The text darkens pixels that were plain background before.
    auto dark = [](const test::Rgba8& p) { return p.a > 200 && p.r < 100 && p.g < 100 && p.b < 100; };
    // Comparing with the blank rendering discounts dark pixels that belong to the frame or the
    // caret, and the margin of 30 asks for more than stray ones. It counts on dark text over a
    // light background.
    EXPECT_GT(test::count_pixels(filled.get(), dark), test::count_pixels(blank.get(), dark) + 30);
    gtk_window_destroy(window);
}
