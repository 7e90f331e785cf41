// Entry point of the widget tests: a real X display (Xvfb), GTK initialised once per process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <adwaita.h>
#include <cstring>
#include <filesystem>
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
    // Each process keeps its own user data (recently used files above all): widget tests run in
    // parallel, and a file chooser that sees another process rewrite the shared list reloads it
    // while it is being closed.
    std::string data_home;
    if (!listing) {
        gchar* made = g_dir_make_tmp("corvane-gui-data-XXXXXX", nullptr);
        if (made) {
            data_home = made;
            g_free(made);
            g_setenv("XDG_DATA_HOME", data_home.c_str(), TRUE);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!listing) {
        gtk_init();
        adw_init();
        g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    }
    int status = RUN_ALL_TESTS();
    if (!data_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(data_home, ignored);
    }
    return status;
}
