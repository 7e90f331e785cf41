// Entry point of the widget tests: a real X display (Xvfb), GTK initialised once per process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gdk/x11/gdkx.h>
#include <adwaita.h>
#include <dlfcn.h>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "Interface/Compat/icon_releases.hpp"

namespace {

// The X server puts its pointer in the middle of the screen, where the test windows appear: every
// new window comes up under it and starts tooltips, and GTK 4.8 shows a tooltip late, from a timer,
// on the surface it was started for, also when that window is gone by then (a critical message, fatal
// here). The pointer is parked in the corner of the screen, away from the windows the tests open.
void park_pointer() {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) return;
    using Warp = int (*)(Display*, Window, Window, int, int, unsigned int, unsigned int, int, int);
    using Flush = int (*)(Display*);
    auto warp = reinterpret_cast<Warp>(dlsym(RTLD_DEFAULT, "XWarpPointer"));
    auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
    if (!warp || !flush) return;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int screen = DefaultScreen(x);
    warp(x, None, RootWindow(x, screen), 0, 0, 0, 0, DisplayWidth(x, screen) - 1, DisplayHeight(x, screen) - 1);
    flush(x);
}

}  // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    if (!listing && !g_getenv("DISPLAY") && !g_getenv("CORVANE_UNDER_XVFB")) {
        // Run by hand without a display: wrap ourselves in a private Xvfb.
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        for (int i = 0; i < argc; i++) args.push_back(argv[i]);
        args.push_back(nullptr);
        g_setenv("CORVANE_UNDER_XVFB", "1", TRUE);
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 1;
    }
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    g_setenv("GTK_A11Y", "none", TRUE);
    g_setenv("GDK_BACKEND", "x11", TRUE);
    g_setenv("G_DEBUG", "fatal-criticals", TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    ::testing::InitGoogleTest(&argc, argv);
    if (!listing) {
        gtk_init();
        adw_init();
        // As the program does at its start.
        corvane_interface_compat_release_icons_in_main_thread();
        park_pointer();
        g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    }
    return RUN_ALL_TESTS();
}
