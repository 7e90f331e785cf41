// Entry point of the widget tests: a real X display (Xvfb), GTK initialised once per process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <adwaita.h>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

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
        g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    }
    return RUN_ALL_TESTS();
}
