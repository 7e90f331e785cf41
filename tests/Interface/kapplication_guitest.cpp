/*
 * Checks that the application getter yields one shared object that keeps its home path, then
 * registers and activates it and waits for its window to be mapped.
 */
#include <gtest/gtest.h>
#include <adwaita.h>

#include "Common/ref.hpp"
#include "Interface/kapplication.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

TEST(KApplication, SingletonHoldsHomeAndShowsAWindow) {
    auto app = adopt(corvane_interface_kapplication_get_singleton());
    auto again = adopt(corvane_interface_kapplication_get_singleton());
    EXPECT_EQ(app.get(), again.get());
    EXPECT_STREQ(g_application_get_application_id(G_APPLICATION(app.get())), "org.gnome.Corvane");
    corvane_interface_kapplication_set_app_home(app.get(), "/tmp/home");
    gchar* home = nullptr;
    // Reading a string property returns a newly allocated copy, hence the g_free below.
    g_object_get(app.get(), "app-home", &home, nullptr);
    EXPECT_STREQ(home, "/tmp/home");
    g_free(home);

    GError* error = nullptr;
    // Flags can only change before registration. Without this one, an instance already on the
    // session bus would receive the activation and no window would open here.
    g_application_set_flags(G_APPLICATION(app.get()), GApplicationFlags(G_APPLICATION_NON_UNIQUE));
    ASSERT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, &error));
    g_application_activate(G_APPLICATION(app.get()));
    GtkWindow* win = gtk_application_get_active_window(GTK_APPLICATION(app.get()));
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(test::spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(win)); }));
    gtk_window_destroy(win);
}
