#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Interface/Compat/icon_releases.hpp"
#include "tests/support/test_support.hpp"

namespace {

// Icons larger than 128 pixels stay out of the theme's list of recently used icons: the caller's
// reference is their only one, as for an icon whose image has gone while it was loading.
GtkIconPaintable* look_up(const char* name) {
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    return gtk_icon_theme_lookup_icon(theme, name, nullptr, 256, 1, GTK_TEXT_DIR_NONE, GtkIconLookupFlags(0));
}

gpointer drop(gpointer icon) {
    g_object_unref(icon);
    return nullptr;
}

// Drops each icon it is handed, until it is handed 1.
gpointer drop_each(gpointer queue) {
    for (;;) {
        gpointer icon = g_async_queue_pop(static_cast<GAsyncQueue*>(queue));
        if (icon == GINT_TO_POINTER(1)) return nullptr;
        g_object_unref(icon);
    }
}

}  // namespace

// An icon whose last reference goes in another thread is freed in the main thread, where the
// program looks its icons up; none is kept.
TEST(IconReleases, AnIconLetGoInAnotherThreadIsFreedInTheMainThread) {
    corvane_interface_compat_release_icons_in_main_thread();
    GtkIconPaintable* icon = look_up("document-save-symbolic");
    ASSERT_TRUE(icon);
    GThread* freed_in = nullptr;
    g_object_weak_ref(G_OBJECT(icon), [](gpointer where, GObject*) { *static_cast<GThread**>(where) = g_thread_self(); }, &freed_in);
    g_thread_join(g_thread_new("drop", drop, icon));
    EXPECT_EQ(freed_in, nullptr) << "not in the other thread";
    ASSERT_TRUE(corvane::test::spin_until([&] { return freed_in != nullptr; }));
    EXPECT_EQ(freed_in, g_thread_self());
}

// The main thread looks an icon up again and again while another thread lets go of each lookup, as
// the theme's loader does: a lookup never takes an icon that is being freed (a critical message,
// fatal in these tests, and a crash when the icon is drawn).
TEST(IconReleases, LookupsNeverMeetAnIconBeingFreed) {
    corvane_interface_compat_release_icons_in_main_thread();
    GAsyncQueue* queue = g_async_queue_new();
    GThread* dropper = g_thread_new("drop", drop_each, queue);
    for (int i = 0; i < 300000; i++) {
        GtkIconPaintable* icon = look_up("document-open-symbolic");
        ASSERT_TRUE(icon);
        g_async_queue_push(queue, icon);
        if (i % 1000 == 999)
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
    }
    g_async_queue_push(queue, GINT_TO_POINTER(1));
    g_thread_join(dropper);
    g_async_queue_unref(queue);
    corvane::test::spin_for(50);
}
