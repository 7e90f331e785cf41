#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Interface/Compat/window_surfaces.hpp"
#include "tests/Interface/warning_watch.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane::test;

// A window goes while something still holds its surface, with a new size asked of the surface after
// the window was hidden (as a dialog whose contents change while it closes asks): the freed window
// is not measured afterwards (warnings, then a crash) and the destroyed surface is not resized (an
// X error, which ends the program).
TEST(WindowSurfaces, AWindowGoneBeforeItsSurfaceIsNotMeasuredAfterwards) {
    corvane_interface_compat_part_windows_from_surfaces();
    WarningWatch warnings;
    for (int round = 0; round < 3; round++) {
        GtkWidget* window = gtk_window_new();
        gtk_window_set_child(GTK_WINDOW(window), gtk_label_new("Save the worksheet as"));
        gtk_window_present(GTK_WINDOW(window));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(window); }));
        spin_for(100);
        GdkSurface* surface = GDK_SURFACE(g_object_ref(gtk_native_get_surface(GTK_NATIVE(window))));
        bool freed = false;
        g_object_weak_ref(G_OBJECT(window), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &freed);
        gtk_widget_hide(window);
        if (round > 0) spin_for(50);
        gdk_surface_request_layout(surface);
        gtk_window_destroy(GTK_WINDOW(window));
        spin_for(300);
        EXPECT_TRUE(freed);
        EXPECT_TRUE(gdk_surface_is_destroyed(surface));
        g_object_unref(surface);
        spin_for(50);
    }
    EXPECT_TRUE(warnings.seen().empty()) << warnings.seen().front();
}
