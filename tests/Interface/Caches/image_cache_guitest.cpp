/*
 * Exercises the shared image cache, then the table of object icon names and its reference-counted
 * holder type. The cache tests work on one singleton, so an entry made in one test can outlive it,
 * and each test uses icon names or paths of its own. Pixbufs come back owned by the caller, and
 * comparing their pointers tells a cache hit from a second decode. Failed lookups are checked
 * through the returned null and the text that reaches the log.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Caches/image_cache.hpp"
#include "Interface/Shell/app_icons.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {
// A small PNG written by gdk-pixbuf itself.
void write_png(const std::string& path, int size) {
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
    // The fill colour is RGBA, so this is opaque red.
    gdk_pixbuf_fill(pixbuf.get(), 0xff0000ff);
    // An ASSERT in a helper leaves only the helper: the calling test records the failure but runs
    // on. The first nullptr discards the error, the second ends the list of save options.
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", nullptr, nullptr));
}
}  // namespace

TEST(ImageCache, ThemedIconsAreCachedByNameAtTheirFirstSize) {
    auto* cache = corvane_interface_image_cache_get_singleton();
    EXPECT_EQ(cache, corvane_interface_image_cache_get_singleton());
    auto small = adopt(corvane_interface_image_cache_get_icon_pixbuf(cache, "edit-copy-symbolic", 16));
    ASSERT_TRUE(small);
    EXPECT_EQ(gdk_pixbuf_get_width(small.get()), 16);
    // The size is not part of the key: asking for 32 returns the pixbuf already made at 16.
    auto again = adopt(corvane_interface_image_cache_get_icon_pixbuf(cache, "edit-copy-symbolic", 32));
    EXPECT_EQ(again.get(), small.get());

    // New widgets are floating; sinking them gives the test a reference that the unrefs below
    // release.
    GtkWidget* a = g_object_ref_sink(corvane_interface_image_cache_get_icon_image(cache, "edit-copy-symbolic", 16));
    GtkWidget* b = g_object_ref_sink(corvane_interface_image_cache_get_icon_image(cache, "edit-copy-symbolic", 16));
    ASSERT_TRUE(GTK_IS_PICTURE(a));
    // A widget can have only one parent, so each call has to build a new one even when the pixbuf
    // is shared.
    EXPECT_NE(a, b);
    EXPECT_EQ(gtk_picture_get_paintable(GTK_PICTURE(a)) != nullptr, true);
    g_object_unref(a);
    g_object_unref(b);
}

TEST(ImageCache, UnknownIconsAndResourcesAreLoggedEveryTime) {
    auto* cache = corvane_interface_image_cache_get_singleton();
    // The second round shows that this failure is not remembered, unlike that of a file: the
    // lookup has to fail and log again.
    for (int i = 0; i < 2; i++) {
        test::MainLogProbe log;
        EXPECT_EQ(corvane_interface_image_cache_get_icon_pixbuf(cache, "corvane-object-nothing", 16), nullptr);
        EXPECT_TRUE(log.has("load icon failed: ")) << log.lines();
        EXPECT_TRUE(log.has("/icons/assets/icons/16x16/corvane-object-nothing.svg")) << log.lines();
    }
}

TEST(ImageCache, FilesAreDecodedOnceAndFailuresAreRemembered) {
    test::TempDir dir;
    auto* cache = corvane_interface_image_cache_get_singleton();
    std::string good = dir.file("good.png");
    write_png(good, 8);
    auto first = adopt(corvane_interface_image_cache_get_file_pixbuf(cache, good.c_str()));
    ASSERT_TRUE(first);
    std::remove(good.c_str());  // later calls never read the file again
    // While first is still held its address cannot be reused, so equal pointers mean the same
    // object.
    auto second = adopt(corvane_interface_image_cache_get_file_pixbuf(cache, good.c_str()));
    EXPECT_EQ(first.get(), second.get());

    std::string late = dir.file("late.png");
    test::MainLogProbe log;
    EXPECT_EQ(corvane_interface_image_cache_get_file_pixbuf(cache, late.c_str()), nullptr);
    EXPECT_TRUE(log.has("load icon failed: ")) << log.lines();
    write_png(late, 8);
    // The file is valid by now; null shows that the earlier failure is kept for this path, and the
    // image call below follows it.
    EXPECT_EQ(corvane_interface_image_cache_get_file_pixbuf(cache, late.c_str()), nullptr);
    EXPECT_EQ(corvane_interface_image_cache_get_file_image(cache, late.c_str()), nullptr);
}

TEST(AppIcons, ObjectIconTable) {
    struct Case { int kind; const char* icon; };
    for (auto c : {Case{0, "image-missing-symbolic"}, Case{7, "CLASSIFIER"}, Case{9, "corvane-object-contraint"},
                   Case{11, "corvane-object-database"}, Case{25, "corvane-object-partition_function"},
                   Case{27, "corvane-object-primary"}, Case{45, "corvane-object-view"}})
        EXPECT_STREQ(CORVANE_INTERFACE_APP_ICONS_DBOBJECTS[c.kind], c.icon) << c.kind;
    // Entry 0 is the fallback icon and entry 7 has no prefix, so both are left out.
    for (int i = 1; i < CORVANE_INTERFACE_APP_ICONS_DBOBJECTS_LENGTH; i++)
        if (i != 7) { EXPECT_TRUE(g_str_has_prefix(CORVANE_INTERFACE_APP_ICONS_DBOBJECTS[i], "corvane-object-")) << i; }

    // The holder types carry GValues like any reference-counted type.
    EXPECT_TRUE(G_TYPE_IS_FUNDAMENTAL(CORVANE_INTERFACE_TYPE_APP_ICONS));
    auto* icons = corvane_interface_app_icons_new();
    GValue v = G_VALUE_INIT;
    g_value_init(&v, CORVANE_INTERFACE_TYPE_APP_ICONS);
    // The value takes a reference of its own (1 to 2), the getter only lends the pointer, and
    // unsetting the value brings the count back to 1.
    corvane_interface_value_set_app_icons(&v, icons);
    EXPECT_EQ(corvane_interface_value_get_app_icons(&v), icons);
    EXPECT_EQ(icons->ref_count, 2);
    g_value_unset(&v);
    EXPECT_EQ(icons->ref_count, 1);
    corvane_interface_app_icons_unref(icons);
    GParamSpec* spec = corvane_interface_param_spec_app_icons("icons", nullptr, nullptr,
                                                              CORVANE_INTERFACE_TYPE_APP_ICONS, G_PARAM_READWRITE);
    EXPECT_EQ(G_PARAM_SPEC_VALUE_TYPE(spec), CORVANE_INTERFACE_TYPE_APP_ICONS);
    // A new param spec is floating; it is sunk first so that the unref releases an owned
    // reference.
    g_param_spec_unref(g_param_spec_ref_sink(spec));
}
