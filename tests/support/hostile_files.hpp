// Files a hostile or damaged profile folder can hold in place of a program's file, and a way to
// tell afterwards that the program left them as they were.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvane::test {

enum class Hostile { DeepNesting, Fifo, DevZero, Directory, Huge };

struct HostileCase {
    const char* name;
    Hostile kind;
};

inline const std::vector<HostileCase>& hostile_cases() {
    static const std::vector<HostileCase> cases = {
        {"nested 200,000 deep", Hostile::DeepNesting}, {"FIFO", Hostile::Fifo},
        {"link to /dev/zero", Hostile::DevZero},      {"directory", Hostile::Directory},
        {"20 MiB", Hostile::Huge},
    };
    return cases;
}

// Puts a hostile thing of `kind` at `path` (nothing may be there yet).
inline bool make_hostile(const std::string& path, Hostile kind) {
    switch (kind) {
    case Hostile::DeepNesting: {
        std::string text(200000, '[');
        text += std::string(200000, ']');
        return g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
    }
    case Hostile::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Hostile::DevZero: return symlink("/dev/zero", path.c_str()) == 0;
    case Hostile::Directory: return g_mkdir(path.c_str(), 0700) == 0;
    case Hostile::Huge: {
        std::string text = "{}" + std::string(20 * 1024 * 1024, ' ');
        return g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
    }
    }
    return false;
}

// What is at `path`, without opening it: its type, its size or link target, and a digest of a
// regular file's bytes.
inline std::string fingerprint(const std::string& path) {
    GStatBuf st;
    if (g_lstat(path.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) {
        gchar* target = g_file_read_link(path.c_str(), nullptr);
        std::string out = std::string("link:") + (target ? target : "");
        g_free(target);
        return out;
    }
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISDIR(st.st_mode)) return "dir";
    if (!S_ISREG(st.st_mode)) return "special";
    gchar* data = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &data, &length, nullptr)) return "unreadable";
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(data), length);
    std::string out = "file:" + std::to_string(length) + ":" + digest;
    g_free(digest);
    g_free(data);
    return out;
}

// Removes what make_hostile made.
inline void remove_hostile(const std::string& path) {
    GStatBuf st;
    if (g_lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) g_rmdir(path.c_str());
    else g_unlink(path.c_str());
}

}  // namespace corvane::test
