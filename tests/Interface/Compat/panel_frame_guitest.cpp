/*
 * Puts two libpanel frames side by side in one presented window and checks what the compat helpers
 * add to them: a report for closed pages and pages that can be pinned. Each test adds titled
 * pages, acts on them and lets the main loop run before it looks, since a close may only show once
 * pending events are handled.
 */
#include <gtest/gtest.h>
#include <libpanel.h>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct Frames {
    GtkWidget* window = gtk_window_new();
    PanelFrame* a = PANEL_FRAME(panel_frame_new());
    PanelFrame* b = PANEL_FRAME(panel_frame_new());
    Frames() {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(a));
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(b));
        gtk_window_set_child(GTK_WINDOW(window), box);
        gtk_window_present(GTK_WINDOW(window));
    }
    ~Frames() { gtk_window_destroy(GTK_WINDOW(window)); }
};

PanelWidget* page(const char* title) {
    auto* w = PANEL_WIDGET(panel_widget_new());
    panel_widget_set_title(w, title);
    return w;
}

void record(PanelFrame*, PanelWidget* widget, gpointer data) {
    static_cast<std::vector<std::string>*>(data)->push_back(panel_widget_get_title(widget));
}

}  // namespace

TEST(PanelFrameCompat, ClosedPagesAreReportedMovedOnesAreNot) {
    Frames f;
    // Destroyed before the frames, being declared after them: the disconnect below keeps the
    // handler from being left with a pointer to a dead vector.
    std::vector<std::string> closed;
    gulong id = corvane_interface_compat_panel_frame_connect_page_closed(f.a, record, &closed);
    PanelWidget* one = page("one");
    PanelWidget* two = page("two");
    panel_frame_add(f.a, one);
    panel_frame_add(f.a, two);
    // Moved to the other frame: not closed.
    auto held = retain(two);
    // The frame's own reference goes with the remove, so held is what keeps the page alive until
    // the other frame takes it.
    panel_frame_remove(f.a, two);
    panel_frame_add(f.b, two);
    // A wrong report could come late from the main loop, so an empty list means something only
    // after this wait.
    spin_for(50);
    EXPECT_TRUE(closed.empty());
    panel_widget_close(one);
    EXPECT_TRUE(spin_until([&] { return closed.size() == 1; }));
    EXPECT_EQ(closed, (std::vector<std::string>{"one"}));
    // Disconnected, nothing more is heard.
    corvane_interface_compat_panel_frame_disconnect_page_closed(f.a, id);
    PanelWidget* three = page("three");
    panel_frame_add(f.a, three);
    panel_widget_close(three);
    spin_for(50);
    EXPECT_EQ(closed.size(), 1u);
}

TEST(PanelFrameCompat, PinnedPagesStayFirstAndOpen) {
    Frames f;
    PanelWidget* one = page("one");
    PanelWidget* two = page("two");
    panel_frame_add(f.a, one);
    panel_frame_add(f.a, two);
    EXPECT_FALSE(corvane_interface_compat_panel_frame_get_child_pinned(f.a, two));
    corvane_interface_compat_panel_frame_set_child_pinned(f.a, two, TRUE);
    EXPECT_TRUE(corvane_interface_compat_panel_frame_get_child_pinned(f.a, two));
    // It was added second, so index 0 shows that pinning moved it ahead of the other page.
    EXPECT_EQ(panel_frame_get_page(f.a, 0), two);
    panel_widget_close(two);
    spin_for(50);
    EXPECT_EQ(panel_frame_get_n_pages(f.a), 2u);
    corvane_interface_compat_panel_frame_set_child_pinned(f.a, two, FALSE);
    EXPECT_FALSE(corvane_interface_compat_panel_frame_get_child_pinned(f.a, two));
    panel_widget_close(two);
    EXPECT_TRUE(spin_until([&] { return panel_frame_get_n_pages(f.a) == 1; }));
}
