#include <gtest/gtest.h>
#include <gtk/gtk.h>

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#endif

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include <string>

#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Compat/frame_buffers.hpp"
#include "tests/support/test_support.hpp"

// AddressSanitizer brings an allocator of its own in place of glibc's.
#if defined(__SANITIZE_ADDRESS__)
#define TEST_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

#ifdef GDK_WINDOWING_X11
// The colour on the screen at (x, y) of the root window, as 0xRRGGBB. The screen is read rather
// than the window: the window may have a visual of its own, the root window has the default one.
uint32_t pixel_at(int x, int y) {
    GdkDisplay* display = gdk_display_get_default();
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    const int screen = DefaultScreen(xdisplay);
    cairo_surface_t* root = cairo_xlib_surface_create(xdisplay, gdk_x11_display_get_xrootwindow(display),
                                                      DefaultVisual(xdisplay, screen), DisplayWidth(xdisplay, screen),
                                                      DisplayHeight(xdisplay, screen));
    const cairo_rectangle_int_t spot{x, y, 1, 1};
    cairo_surface_t* image = cairo_surface_map_to_image(root, &spot);
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image)) & 0xffffff;
    cairo_surface_unmap_image(root, image);
    cairo_surface_destroy(root);
    return pixel;
}

// Sets the window's colour and waits until a frame has painted it.
void paint(GtkWindow* window, GtkWidget* body, const char* name) {
    for (const char* c : {"fb-red", "fb-green", "fb-blue"}) gtk_widget_remove_css_class(body, c);
    gtk_widget_add_css_class(body, name);
    gtk_window_present(window);  // on top, where the screen is read
    int painted = 0;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* n) { ++*n; }), &painted);
    ASSERT_TRUE(corvane::test::spin_until([&] { return painted > 0; }));
    g_signal_handler_disconnect(clock, id);
}
#endif

}  // namespace

// Windows whose frames take their buffers from the kept pool are drawn as they would be without it:
// whole-window repaints one after the other, in a window, in a larger window (the pool grows), and
// in the first window again; and a large window's frame paints on memory the process already has
// (counted where glibc's allocator serves the program).
TEST(CompatFrameBuffers, WholeWindowRepaintsShowWhatWasDrawn) {
#ifndef GDK_WINDOWING_X11
    GTEST_SKIP() << "X11 only";
#else
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) GTEST_SKIP() << "X11 only";
    auto* css = gtk_css_provider_new();
    corvane_interface_compat_css_provider_load_from_string(
        css, ".fb-red { background: rgb(255,0,0); } .fb-green { background: rgb(0,255,0); } .fb-blue { background: rgb(0,0,255); }");
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_USER);

    struct Shown {
        GtkWindow* window;
        GtkWidget* body;
    };
    auto show = [](int width, int height) {
        GtkWindow* window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_decorated(window, FALSE);
        gtk_window_set_default_size(window, width, height);
        GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_window_set_child(window, body);
        corvane_interface_compat_keep_frame_buffers(body);
        gtk_window_present(window);
        EXPECT_TRUE(corvane::test::spin_until([&] { return gtk_widget_get_mapped(body); }));
        return Shown{window, body};
    };
    Shown small = show(300, 200);
    if (!GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(small.window)))) {
        gtk_window_destroy(small.window);
        GTEST_SKIP() << "the cairo renderer only";
    }
    Shown large = show(640, 480);
    const struct {
        Shown* shown;
        const char* name;
        uint32_t rgb;
    } steps[] = {{&small, "fb-red", 0xff0000},   {&small, "fb-green", 0x00ff00}, {&large, "fb-blue", 0x0000ff},
                 {&large, "fb-red", 0xff0000},   {&small, "fb-blue", 0x0000ff},  {&small, "fb-red", 0xff0000},
                 {&large, "fb-green", 0x00ff00}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        paint(step.shown->window, step.shown->body, step.name);
        // Without a window manager the windows sit at the screen's top left corner.
        const int w = gtk_widget_get_width(GTK_WIDGET(step.shown->window)), h = gtk_widget_get_height(GTK_WIDGET(step.shown->window));
        EXPECT_EQ(pixel_at(w / 2, h / 2), step.rgb);
        EXPECT_EQ(pixel_at(1, 1), step.rgb);
        EXPECT_EQ(pixel_at(w - 2, h - 2), step.rgb);
    }
#ifdef __GLIBC__
    {
        // A large window's whole-window frame, after other work has taken the heap's free blocks,
        // paints on memory the process already has (without the kept heap: about a page fault per
        // 4 KB of the frame, for the frame's image in newly grown heap).
        Shown big = show(1000, 700);
        paint(big.window, big.body, "fb-red");
        std::vector<std::unique_ptr<char[]>> taken;
        for (int i = 0; i < 4000; ++i) taken.emplace_back(new char[512]);
        struct rusage before {}, after {};
        getrusage(RUSAGE_THREAD, &before);
        paint(big.window, big.body, "fb-green");
        getrusage(RUSAGE_THREAD, &after);
        const int w = gtk_widget_get_width(GTK_WIDGET(big.window)), h = gtk_widget_get_height(GTK_WIDGET(big.window));
        EXPECT_EQ(pixel_at(w / 2, h / 2), 0x00ff00u);
#ifndef TEST_SANITIZER_ALLOCATOR
        EXPECT_LT(after.ru_minflt - before.ru_minflt, long(w) * h * 4 / 4096 / 4);
#else
        // The kept heap is glibc's; the sanitizer's allocator, which serves this build, pages its
        // memory its own way.
        std::printf("[ NOTE ] page faults of the large frame not checked: the sanitizer's allocator serves this build (%ld faults)\n",
                    after.ru_minflt - before.ru_minflt);
#endif
        gtk_window_destroy(big.window);
    }
#endif
    gtk_window_destroy(small.window);
    gtk_window_destroy(large.window);
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css));
    g_object_unref(css);
#endif
}

