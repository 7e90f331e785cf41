#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include "Common/ref.hpp"
#include "Interface/Widgets/color_text_view.hpp"
#include "Interface/Widgets/widget_services.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using View = CorvaneInterfaceWidgetsColorTextView;

struct Shown {
    View* view = CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(corvane_interface_widgets_color_text_view_new());
    GtkWindow* window = test::show_in_window(GTK_WIDGET(view), 420, 240);
    ~Shown() { gtk_window_destroy(window); }
    GtkTextBuffer* buffer() const { return gtk_text_view_get_buffer(view->editor_message); }
    std::string text() const {
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(buffer(), &s, &e);
        CString t(gtk_text_buffer_get_text(buffer(), &s, &e, FALSE));
        return t.get();
    }
    GtkAdjustment* vadjustment() const { return gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view->editor_message)); }
    // Whether the last line of text is in view (the empty line after the final line feed aside).
    bool at_end() const {
        GtkAdjustment* a = vadjustment();
        double bottom_value = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a);
        if (bottom_value <= 0 || gtk_adjustment_get_value(a) < bottom_value - 1) return false;
        GdkRectangle visible;
        gtk_text_view_get_visible_rect(view->editor_message, &visible);
        GtkTextIter bottom;
        gtk_text_view_get_iter_at_location(view->editor_message, &bottom, 0, visible.y + visible.height - 1);
        return gtk_text_iter_get_line(&bottom) >= gtk_text_buffer_get_line_count(buffer()) - 2;
    }
};

// The foreground colour that the tags at `offset` give the text, as "#RRGGBB", or "".
std::string foreground_at(GtkTextBuffer* buffer, int offset) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(buffer, &at, offset);
    GSList* tags = gtk_text_iter_get_tags(&at);
    std::string out;
    for (GSList* l = tags; l; l = l->next) {
        gboolean set = FALSE;
        GdkRGBA* rgba = nullptr;
        g_object_get(l->data, "foreground-set", &set, "foreground-rgba", &rgba, nullptr);
        if (set && rgba) {
            CString hex(g_strdup_printf("#%02X%02X%02X", int(rgba->red * 255 + .5), int(rgba->green * 255 + .5),
                                        int(rgba->blue * 255 + .5)));
            out = hex.get();
        }
        if (rgba) gdk_rgba_free(rgba);
    }
    g_slist_free(tags);
    return out;
}

std::string upper(std::string s) {
    for (auto& c : s) c = g_ascii_toupper(c);
    return s;
}

}  // namespace

TEST(ColorTextView, AppendsATimestampedLineInTheLevelsColour) {
    Shown s;
    corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "SQL: %s", "select 1");
    std::string text = s.text();
    EXPECT_TRUE(g_regex_match_simple("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d   SQL: select 1\\n$", text.c_str(),
                                     GRegexCompileFlags(0), GRegexMatchFlags(0)))
        << text;
    // The whole line, time and message, carries the colour of its level.
    for (int offset : {0, 20})
        EXPECT_EQ(foreground_at(s.buffer(), offset), upper(widgets::log_level_color(1)));
    corvane_interface_widgets_color_text_view_append_colored_text(s.view, 0, "failed: %d", 42);
    int second_line = int(text.size());
    EXPECT_EQ(foreground_at(s.buffer(), second_line + 16), upper(widgets::log_level_color(0)));
    EXPECT_NE(widgets::log_level_color(0), widgets::log_level_color(1));
}

TEST(ColorTextView, MarkupCharactersInTheMessageShowAsWritten) {
    Shown s;
    const char* messages[] = {"a < b", "x > y && y > z", "<b>not bold</b>", "&amp; stays", "quote \" and '"};
    for (const char* m : messages) corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "%s", m);
    gchar** lines = g_strsplit(s.text().c_str(), "\n", -1);
    ASSERT_EQ(g_strv_length(lines), G_N_ELEMENTS(messages) + 1);
    for (size_t i = 0; i < G_N_ELEMENTS(messages); i++) EXPECT_STREQ(lines[i] + 15, messages[i]);
    g_strfreev(lines);
}

TEST(ColorTextView, ClearEmptiesAndWordWrapToggles) {
    Shown s;
    corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "%s", "one");
    GtkWidget* clear = nullptr;
    GtkWidget* wrap = nullptr;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(s.view->toolbar)); c; c = gtk_widget_get_next_sibling(c)) {
        if (GTK_IS_TOGGLE_BUTTON(c)) wrap = c;
        else if (GTK_IS_BUTTON(c)) clear = c;
    }
    ASSERT_TRUE(clear && wrap);
    EXPECT_STREQ(gtk_widget_get_tooltip_text(clear), "Clear all log history");
    EXPECT_STREQ(gtk_widget_get_tooltip_text(wrap), "Toggle Word Wrap");
    g_signal_emit_by_name(clear, "clicked");
    EXPECT_EQ(s.text(), "");

    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(wrap)));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(s.view->editor_message), GTK_WRAP_WORD);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wrap), FALSE);
    EXPECT_EQ(gtk_text_view_get_wrap_mode(s.view->editor_message), GTK_WRAP_NONE);
    // Unwrapped, a long line scrolls sideways.
    corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "%s", std::string(400, 'w').c_str());
    GtkAdjustment* h = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(s.view->editor_message));
    EXPECT_TRUE(test::spin_until([&] { return gtk_adjustment_get_upper(h) > gtk_adjustment_get_page_size(h); }));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wrap), TRUE);
    EXPECT_EQ(gtk_text_view_get_wrap_mode(s.view->editor_message), GTK_WRAP_WORD);
}

TEST(ColorTextView, TemplateToolbarShowsIconsOnly) {
    Shown s;
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(s.view->toolbar), CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(s.view->toolbar), GTK_ICON_SIZE_NORMAL);
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(s.view->toolbar), "slimbar"));
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(s.view->toolbar), "border-top"));
    EXPECT_FALSE(gtk_text_view_get_editable(s.view->editor_message));
}

TEST(ColorTextView, TenThousandLinesStayEscapedAndScrolledToTheEnd) {
    Shown s;
    const int n = 10000;
    for (int i = 0; i < n; i++)
        corvane_interface_widgets_color_text_view_append_colored_text(s.view, i % 3, "row %d: a<b & c>d", i);
    EXPECT_EQ(gtk_text_buffer_get_line_count(s.buffer()), n + 1);
    GtkTextIter line;
    gtk_text_buffer_get_iter_at_line(s.buffer(), &line, n - 1);
    GtkTextIter end = line;
    gtk_text_iter_forward_to_line_end(&end);
    CString last(gtk_text_buffer_get_text(s.buffer(), &line, &end, FALSE));
    EXPECT_STREQ(last.get() + 15, "row 9999: a<b & c>d");
    // The main loop keeps turning and the view reaches the last line. (An idle runs once the text
    // view has laid out every line, which under the sanitizers on a busy machine takes a while.)
    EXPECT_TRUE(test::spin_until([&] { return s.at_end(); }, 20000));
    bool ran = false;
    g_idle_add_once([](gpointer data) { *static_cast<bool*>(data) = true; }, &ran);
    EXPECT_TRUE(test::spin_until([&] { return ran; }, 60000));
}

TEST(ColorTextView, RendersColouredLinesToPng) {
    Shown s;
    for (int i = 0; i < 5; i++)
        corvane_interface_widgets_color_text_view_append_colored_text(s.view, 0, "%s", "ERROR: relation \"x\" does not exist");
    test::spin_for(150);
    auto texture = test::render_widget(GTK_WIDGET(s.view));
    ASSERT_TRUE(texture);
    EXPECT_EQ(gdk_texture_get_width(texture.get()), gtk_widget_get_width(GTK_WIDGET(s.view)));

    // The risky colour shows up in the pixels of the text.
    GdkRGBA risky;
    ASSERT_TRUE(gdk_rgba_parse(&risky, widgets::log_level_color(0).c_str()));
    size_t coloured = test::count_pixels(texture.get(), [&](const test::Rgba8& p) {
        return std::abs(p.r - int(risky.red * 255)) < 40 && std::abs(p.g - int(risky.green * 255)) < 40 &&
               std::abs(p.b - int(risky.blue * 255)) < 40;
    });
    EXPECT_GT(coloured, 50u);

    test::TempDir dir;
    std::string png = dir.file("color_text_view.png");
    ASSERT_TRUE(gdk_texture_save_to_png(texture.get(), png.c_str()));
    GError* error = nullptr;
    auto loaded = adopt(gdk_texture_new_from_filename(png.c_str(), &error));
    ASSERT_TRUE(loaded) << error->message;
    EXPECT_EQ(gdk_texture_get_width(loaded.get()), gdk_texture_get_width(texture.get()));
    EXPECT_EQ(gdk_texture_get_height(loaded.get()), gdk_texture_get_height(texture.get()));
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS")) {
        std::string to = std::string(keep) + "/color_text_view.png";
        gdk_texture_save_to_png(texture.get(), to.c_str());
    }
}

// The pane follows its end while new lines are laid out; a user who scrolls up meanwhile is not
// pulled back to the end.
TEST(ColorTextView, ScrolledUpWhileNewLinesAreLaidOutItStaysWhereTheUserPutIt) {
    Shown s;
    for (int i = 0; i < 3000; i++) corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "line %d", i);
    // The view is on its way down: a part of the lines is laid out.
    ASSERT_TRUE(test::spin_until([&] { return gtk_adjustment_get_value(s.vadjustment()) > 5000; }, 20000));
    gtk_adjustment_set_value(s.vadjustment(), 0);
    test::spin_for(500);
    EXPECT_EQ(gtk_adjustment_get_value(s.vadjustment()), 0);
    // A new line scrolls to the end again.
    corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "%s", "newest");
    EXPECT_TRUE(test::spin_until([&] { return s.at_end(); }, 20000));
}

// Lines added while the pane is not shown (a worksheet showing its result page): when it is shown
// again, its newest line is in view.
TEST(ColorTextView, ShownAgainItShowsTheNewestLine) {
    View* view = CORVANE_INTERFACE_WIDGETS_COLOR_TEXT_VIEW(corvane_interface_widgets_color_text_view_new());
    GtkWidget* book = gtk_notebook_new();
    gtk_notebook_append_page(GTK_NOTEBOOK(book), GTK_WIDGET(view), nullptr);
    gtk_notebook_append_page(GTK_NOTEBOOK(book), gtk_label_new("results"), nullptr);
    GtkWindow* window = test::show_in_window(book, 420, 240);
    auto at_end = [&] {
        GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view->editor_message));
        double bottom = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a);
        return bottom > 0 && gtk_adjustment_get_value(a) >= bottom - 1;
    };
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(book), 1);
        test::spin_for(50);
        for (int i = 0; i < 300; i++) corvane_interface_widgets_color_text_view_append_colored_text(view, 1, "line %d", i);
        test::spin_for(100);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(book), 0);
        EXPECT_TRUE(test::spin_until(at_end, 5000));
    }
    gtk_window_destroy(window);
}

// A pane showing its newest line keeps it in view when it gets smaller (the worksheet's divider
// moved, the window resized); one scrolled up by the user stays where the user put it.
TEST(ColorTextView, ANarrowerPaneKeepsTheNewestLine) {
    Shown s;
    for (int i = 0; i < 200; i++) corvane_interface_widgets_color_text_view_append_colored_text(s.view, 1, "line %d", i);
    ASSERT_TRUE(test::spin_until([&] { return s.at_end(); }, 5000));
    test::spin_for(100);
    gtk_widget_set_size_request(GTK_WIDGET(s.view), -1, 120);
    gtk_window_set_default_size(s.window, 420, 130);
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_height(GTK_WIDGET(s.view)) < 200; }, 5000));
    test::spin_for(200);
    EXPECT_TRUE(s.at_end());
    // Scrolled up: new lines do not pull the view down while the user reads.
    gtk_adjustment_set_value(s.vadjustment(), 0);
    test::spin_for(50);
    gtk_window_set_default_size(s.window, 420, 110);
    test::spin_for(200);
    EXPECT_EQ(gtk_adjustment_get_value(s.vadjustment()), 0);
}
