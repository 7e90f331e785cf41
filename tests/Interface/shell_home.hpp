// The widget tests of the shell run with a home folder of their own: HOME and the XDG folders
// point into a temporary folder while the test program loads, before GLib first reads them, so
// nothing touches the real profile.
#pragma once

#include <adwaita.h>
#include <string>
#include "Interface/Shell/kapplication.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

struct ShellHome {
    TempDir dir;
    ShellHome() {
        const std::string& h = dir.path();
        g_setenv("HOME", h.c_str(), TRUE);
        g_setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), TRUE);
        g_setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), TRUE);
        g_setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), TRUE);
        g_setenv("XDG_STATE_HOME", (h + "/.local/state").c_str(), TRUE);
    }
};

inline ShellHome& shell_home_holder() {
    static ShellHome instance;
    return instance;
}
inline const bool shell_home_ready = (shell_home_holder(), true);

// The temporary home of this test process.
inline const std::string& shell_home() { return shell_home_holder().dir.path(); }

// A fresh application object (not the process singleton) with `app_home` as its program folder;
// the caller owns it.
inline CorvaneInterfaceKApplication* new_application(const std::string& app_home) {
    auto* app = CORVANE_INTERFACE_KAPPLICATION(g_object_new(CORVANE_INTERFACE_TYPE_KAPPLICATION, "application-id",
                                                            "org.gnome.Corvane", "flags", G_APPLICATION_NON_UNIQUE,
                                                            nullptr));
    corvane_interface_kapplication_set_app_home(app, app_home.c_str());
    return app;
}

inline std::string path_join(const std::string& a, const std::string& b) { return a + "/" + b; }
inline bool is_dir(const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_IS_DIR); }
inline bool exists(const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS); }

}  // namespace corvane::test
