/*
 * Tests a title bar that stands for one page of a GtkStack: an icon and a label that bring the
 * page to the front, and a button that removes it. The fixture builds a stack with two pages and a
 * bar for the second, and reaches the bar's inner widgets by their position. The tests emit the
 * gesture's and the button's signals directly, then look at the stack, the bar's properties and
 * its signals. Ownership matters throughout: the fixture holds the bar and the stack, while the
 * pages belong to the stack alone.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Widgets/stack_title_bar.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using Bar = CorvaneInterfaceWidgetsStackTitleBar;

struct Fixture {
    GtkStack* stack = GTK_STACK(g_object_ref_sink(gtk_stack_new()));
    GtkWidget* first = gtk_label_new("first page");
    GtkWidget* second = gtk_label_new("second page");
    Bar* bar;
    // The bar is given a page that is already in the stack, so both pages are added first.
    Fixture(const char* icon = "window-close-symbolic") {
        gtk_stack_add_named(stack, first, "first");
        gtk_stack_add_named(stack, second, "second");
        bar = CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(
            g_object_ref_sink(corvane_interface_widgets_stack_title_bar_new(stack, second, icon, "Second")));
    }
    ~Fixture() {
        g_object_unref(bar);
        g_object_unref(stack);
    }
    // The accessors below walk the tree by position: the bar holds an inner box first and the
    // close button last, and the inner box holds the picture first and the label last. A change of
    // that order breaks them all.
    GtkWidget* inner() const { return gtk_widget_get_first_child(GTK_WIDGET(bar)); }
    GtkPicture* picture() const { return GTK_PICTURE(gtk_widget_get_first_child(inner())); }
    GtkLabel* label() const { return GTK_LABEL(gtk_widget_get_last_child(inner())); }
    GtkWidget* close() const { return gtk_widget_get_last_child(GTK_WIDGET(bar)); }
    std::string prop(const char* name) const {
        gchar* v = nullptr;
        g_object_get(bar, name, &v, nullptr);
        std::string out = str_or(v);
        g_free(v);
        return out;
    }
};

}  // namespace

TEST(StackTitleBar, BuiltThroughItsProperties) {
    Fixture f;
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(f.bar)), GTK_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(f.bar)), 5);
    // Text and title start out equal; TitleChangesTheLabelNotTheText shows where they part.
    EXPECT_EQ(f.prop("text"), "Second");
    EXPECT_EQ(f.prop("title"), "Second");
    EXPECT_EQ(f.prop("icon"), "window-close-symbolic");
    EXPECT_EQ(corvane_interface_widgets_stack_title_bar_get_view(f.bar), f.second);
    EXPECT_EQ(corvane_interface_widgets_stack_title_bar_get_stack(f.bar), f.stack);
    ASSERT_TRUE(GTK_IS_BOX(f.inner()));
    ASSERT_TRUE(GTK_IS_PICTURE(f.picture()));
    GdkPaintable* icon = gtk_picture_get_paintable(f.picture());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_paintable_get_intrinsic_width(icon), 16);
    EXPECT_STREQ(gtk_label_get_text(f.label()), "Second");
    EXPECT_STREQ(gtk_widget_get_name(f.close()), "close-tab-button");
    EXPECT_STREQ(gtk_button_get_icon_name(GTK_BUTTON(f.close())), "window-close-symbolic");
    for (const char* cls : {"flat", "image-button", "tab-close-button"}) EXPECT_TRUE(gtk_widget_has_css_class(f.close(), cls));
}

TEST(StackTitleBar, PressingTheTitleShowsThePage) {
    Fixture f;
    // Puts the other page in front, so that the press has something to change.
    gtk_stack_set_visible_child(f.stack, f.first);
    auto* gesture = test::find_controller(f.inner(), GTK_TYPE_GESTURE_CLICK);
    ASSERT_NE(gesture, nullptr);
    // The arguments are the press count and the position. The bar has no window yet, so the press
    // has to work without a place to move the focus to.
    g_signal_emit_by_name(gesture, "pressed", 1, 3.0, 3.0);
    EXPECT_EQ(gtk_stack_get_visible_child(f.stack), f.second);

    // The same in a window, where the press also moves the focus.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(f.bar));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(f.stack));
    GtkWindow* window = test::show_in_window(box, 200, 100);
    gtk_stack_set_visible_child(f.stack, f.first);
    g_signal_emit_by_name(gesture, "pressed", 1, 3.0, 3.0);
    EXPECT_EQ(gtk_stack_get_visible_child(f.stack), f.second);
    // Taking both out leaves them with the fixture's references, which its destructor drops.
    gtk_box_remove(GTK_BOX(box), GTK_WIDGET(f.bar));
    gtk_box_remove(GTK_BOX(box), GTK_WIDGET(f.stack));
    gtk_window_destroy(window);
}

TEST(StackTitleBar, CloseRemovesThePageAndReportsItAlive) {
    Fixture f;
    GtkWidget* parent_before = gtk_widget_get_parent(GTK_WIDGET(f.bar));
    int closed = 0;
    // The handler checks that the page has already left the stack but is still a live widget. The
    // stack's reference was the last lasting one, so the page must be kept alive until the
    // handlers have run.
    on(f.bar, "tab-closed", [&](Bar*, GtkWidget* view) {
        closed++;
        EXPECT_EQ(view, f.second);
        EXPECT_TRUE(GTK_IS_WIDGET(view));
        EXPECT_EQ(gtk_widget_get_parent(view), nullptr);
    });
    // After this click `f.second` points to a widget that is gone, so it must not be used any
    // more.
    g_signal_emit_by_name(f.close(), "clicked");
    EXPECT_EQ(closed, 1);
    // Closing takes away the page, not the bar: the bar stays wherever it was.
    EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(f.bar)), parent_before);
    EXPECT_EQ(gtk_stack_get_child_by_name(f.stack, "second"), nullptr);
    EXPECT_EQ(corvane_interface_widgets_stack_title_bar_get_view(f.bar), nullptr);  // the stack held it alone
    // Its page gone, the bar does nothing more.
    g_signal_emit_by_name(f.close(), "clicked");
    EXPECT_EQ(closed, 1);
}

TEST(StackTitleBar, TitleChangesTheLabelNotTheText) {
    Fixture f;
    int notified = 0;
    on(f.bar, "notify::title", [&](Bar*, GParamSpec*) { notified++; });
    g_object_set(f.bar, "title", "Renamed", nullptr);
    EXPECT_STREQ(gtk_label_get_text(f.label()), "Renamed");
    EXPECT_EQ(f.prop("title"), "Renamed");
    EXPECT_EQ(f.prop("text"), "Second");
    // Writing the title it already has must not notify again, so the count stays at 1.
    corvane_interface_widgets_stack_title_bar_set_title(f.bar, "Renamed");
    EXPECT_EQ(notified, 1);
}

TEST(StackTitleBar, IconReplacedInPlace) {
    Fixture f("corvane-no-such-icon");
    GtkPicture* picture = f.picture();
    EXPECT_EQ(gtk_picture_get_paintable(picture), nullptr);  // no icon shown
    int notified = 0;
    on(f.bar, "notify::icon", [&](Bar*, GParamSpec*) { notified++; });
    g_object_set(f.bar, "icon", "edit-clear-all-symbolic", nullptr);
    // The same picture widget stays in place and only its paintable is exchanged, so the pointer
    // taken before remains valid.
    EXPECT_EQ(f.picture(), picture);
    EXPECT_NE(gtk_picture_get_paintable(picture), nullptr);
    EXPECT_EQ(f.prop("icon"), "edit-clear-all-symbolic");
    EXPECT_EQ(notified, 1);

    GtkWindow* window = test::show_in_window(GTK_WIDGET(f.bar), 200, 40);
    auto texture = test::render_widget(GTK_WIDGET(f.bar));
    ASSERT_TRUE(texture);
    EXPECT_EQ(gdk_texture_get_width(texture.get()), 200);
    // The icon keeps its 16 pixels although the window is 40 high.
    EXPECT_EQ(gtk_widget_get_height(GTK_WIDGET(picture)), 16);
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS"))
        gdk_texture_save_to_png(texture.get(), (std::string(keep) + "/stack_title_bar.png").c_str());
    gtk_window_set_child(window, nullptr);  // the fixture still holds the bar
    gtk_window_destroy(window);
}
