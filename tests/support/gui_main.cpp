// Entry point of the widget tests: a real X display (Xvfb), GTK initialised once per process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gdk/x11/gdkx.h>
#include <adwaita.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <cstring>
#include <string>
#include <vector>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Interface/Compat/icon_releases.hpp"
#include "Interface/Compat/notebook_tabs.hpp"
#include "Interface/Compat/text_view_layout.hpp"
#include "Interface/Compat/window_surfaces.hpp"

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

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

// Every critical message ends the test, but GtkSourceView's one below and two that GTK 4.8 itself
// makes and no test can keep away: its tooltip, started under a pointer that a test's real click left
// over a window, is shown late from a timer, and asks where the pointer is over its window also when
// that window has gone by then (gdk_surface_get_device_position, then _gtk_widget_find_at_coords, on
// no surface). The program's own calls of the first look at the surface first; it never calls the
// second. The messages are still printed.
bool gtk_tooltip_critical(const gchar* domain, const gchar* message) {
    if (!message) return false;
    // Where the pointer is over the window, then which widget is there.
    return (g_strcmp0(domain, "Gdk") == 0 &&
            g_str_has_prefix(message, "gdk_surface_get_device_position: assertion 'GDK_IS_SURFACE (surface)' failed")) ||
           (g_strcmp0(domain, "Gtk") == 0 && g_str_has_prefix(message, "_gtk_widget_find_at_coords: assertion 'GDK_IS_SURFACE (surface)' failed"));
}

// GtkSourceView turns a buffer's highlighting off, with a critical message, when one line took it
// more than two seconds of the clock: a test process that the machine's load kept waiting that long
// meets it on any line. What the tests check of highlighting is what it shows, not how fast.
bool source_view_clock_critical(const gchar* domain, const gchar* message) {
    return g_strcmp0(domain, "GtkSourceView") == 0 && message &&
           g_str_has_prefix(message, "Highlighting a single line took too much time");
}

gboolean critical_is_fatal(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    if (gtk_tooltip_critical(domain, message) || source_view_clock_critical(domain, message)) return FALSE;
    // Where it came from, as the test ends here: the sanitizer's own report when it is built in.
    std::fprintf(stderr, "%s-CRITICAL: %s\n", domain ? domain : "", message ? message : "");
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    return TRUE;
}

// GDK's and GTK's messages: those are printed here (the default handler would end the program on them);
// every other goes its usual way.
void gdk_messages(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (gtk_tooltip_critical(domain, message)) {
        std::fprintf(stderr, "(GTK's own tooltip, not fatal here) %s-CRITICAL: %s\n", domain, message);
        return;
    }
    g_log_default_handler(domain, level, message, nullptr);
}

// A test that must have the display to itself (it types real keys, uses the clipboard or GTK's
// file chooser) is run with CORVANE_OWN_DISPLAY set: it starts an X server of its own, which goes
// with the test process however that ends, and runs beside the other tests.
pid_t own_server = 0;

void stop_own_server() {
    if (own_server <= 0) return;
    kill(own_server, SIGTERM);
    waitpid(own_server, nullptr, 0);
    own_server = 0;
}

bool start_own_server() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t parent = getpid();
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe there (no allocation).
    char fd_text[16];
    std::snprintf(fd_text, sizeof fd_text, "%d", fds[1]);
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        // The server inherits the pipe's writing end.
        if (fcntl(fds[1], F_SETFD, 0) != 0) _exit(1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    own_server = child;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        stop_own_server();
        return false;
    }
    g_setenv("DISPLAY", (":" + number).c_str(), TRUE);
    std::atexit(stop_own_server);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    if (!listing && !g_getenv("DISPLAY") && !g_getenv("CORVANE_UNDER_XVFB") && !g_getenv("CORVANE_OWN_DISPLAY")) {
        // Run by hand without a display: wrap ourselves in a private Xvfb.
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        for (int i = 0; i < argc; i++) args.push_back(argv[i]);
        args.push_back(nullptr);
        g_setenv("CORVANE_UNDER_XVFB", "1", TRUE);
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 1;
    }
    if (!listing && g_getenv("CORVANE_OWN_DISPLAY") && !start_own_server()) {
        std::fprintf(stderr, "Could not start an X server of the test's own (Xvfb)\n");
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
        corvane_interface_compat_release_notebook_tab_labels();
        corvane_interface_compat_lay_out_text_changes();
        corvane_interface_compat_part_windows_from_surfaces();
        park_pointer();
        g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
        for (const char* domain : {"Gdk", "Gtk"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL), gdk_messages, nullptr);
        g_test_log_set_fatal_handler(critical_is_fatal, nullptr);
    }
    return RUN_ALL_TESTS();
}
