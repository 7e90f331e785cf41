/*
 * Sets up and undoes surroundings for tests, and runs GLib's default main loop while they wait.
 * The holders change the environment or the disk when built and undo it when destroyed, so
 * overlapping time zone holders must end in reverse order. The waiting functions dispatch
 * callbacks from inside the call.
 */
#include "tests/support/test_support.hpp"

#include <algorithm>
#include <ctime>

#include <gio/gio.h>
#include <glib/gstdio.h>

namespace corvane::test {

ScopedTz::ScopedTz(const char* tz) {
    // An unset TZ stays apart from an empty one, so the destructor knows whether to restore or
    // unset it.
    if (const char* old = g_getenv("TZ")) old_ = old;
    g_setenv("TZ", tz, TRUE);
    tzset();
}

ScopedTz::~ScopedTz() {
    if (old_) g_setenv("TZ", old_->c_str(), TRUE);
    else g_unsetenv("TZ");
    tzset();
}

TempDir::TempDir() {
    gchar* p = g_dir_make_tmp("corvane-test-XXXXXX", nullptr);
    // An empty path marks a failed creation, and the destructor then removes nothing.
    path_ = p ? p : "";
    g_free(p);
}

// Empties a folder depth first, since g_rmdir takes only empty ones; a symbolic link is removed
// itself, its target left alone.
static void remove_tree(const std::string& path) {
    GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
    if (dir) {
        while (const char* name = g_dir_read_name(dir)) {
            std::string child = path + "/" + name;
            if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK))
                remove_tree(child);
            else
                g_remove(child.c_str());
        }
        g_dir_close(dir);
    }
    g_rmdir(path.c_str());
}

TempDir::~TempDir() {
    if (!path_.empty()) remove_tree(path_);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> out;
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir)) out.emplace_back(name);
        g_dir_close(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool spin_until(const std::function<bool()>& done, int timeout_ms) {
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (!done()) {
        // Asks once more, as the last turn may have met the condition just as time ran out.
        if (g_get_monotonic_time() > end) return done();
        // Sleeps 1 ms only when nothing was dispatched, so pending events drain without delay.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return true;
}

void spin_for(int ms) {
    // At least one turn of the loop: a test kept off the processor past the end by the machine's
    // load still lets through what was ready when it asked (an answer given just before, say).
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    do {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    } while (g_get_monotonic_time() < end);
}

std::string read_file(const std::string& path) {
    gchar* data = nullptr;
    gsize len = 0;
    // An unreadable file gives the same empty string as an empty one.
    if (!g_file_get_contents(path.c_str(), &data, &len, nullptr)) return {};
    std::string out(data, len);
    g_free(data);
    return out;
}

void write_file(const std::string& path, const std::string& data) {
    g_file_set_contents(path.c_str(), data.data(), gssize(data.size()), nullptr);
}

}  // namespace corvane::test
