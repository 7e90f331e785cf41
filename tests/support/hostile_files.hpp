// Files a hostile or damaged profile folder can hold in place of a program's file, and a way to
// tell afterwards that the program left them as they were.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvane::test {

enum class Hostile {
    DeepNesting,     // arrays 200,000 deep
    QuoteTrick,      // the same behind a string in single quotes holding a double quote
    CommentTrick,    // the same between two comments holding a double quote
    NegativeDepth,   // closing brackets in a comment, then the same
    Fifo,
    DevZero,         // a link to /dev/zero
    Directory,
    Huge,            // 20 MiB of blanks
    HugeString,      // a string of 20 MiB
    WrongRoot,       // a well-formed document whose root is an array of odd things
    WrongMembers,    // an object whose members, named as the program's files name theirs, hold the wrong kinds
    NotUtf8,         // a well-formed list of three snippets, but for one byte 0xE9 in a description
    Nul,             // the same with a NUL byte in its place
    Sparse,          // 3 GiB, nearly all of it a hole
};

struct HostileCase {
    const char* name;
    Hostile kind;
};

inline const std::vector<HostileCase>& hostile_cases() {
    static const std::vector<HostileCase> cases = {
        {"nested 200,000 deep", Hostile::DeepNesting},
        {"nesting behind a single-quoted quote", Hostile::QuoteTrick},
        {"nesting between comments holding quotes", Hostile::CommentTrick},
        {"closing brackets in a comment before the nesting", Hostile::NegativeDepth},
        {"FIFO", Hostile::Fifo},
        {"link to /dev/zero", Hostile::DevZero},
        {"directory", Hostile::Directory},
        {"20 MiB", Hostile::Huge},
        {"a 20 MiB string", Hostile::HugeString},
        {"root of the wrong kind", Hostile::WrongRoot},
        {"members of the wrong kinds", Hostile::WrongMembers},
        {"a byte 0xE9 that is no UTF-8", Hostile::NotUtf8},
        {"a NUL byte", Hostile::Nul},
        {"3 GiB sparse", Hostile::Sparse},
    };
    return cases;
}

// Whether make_hostile makes an ordinary file for `kind` (one that a bounded read takes in).
inline bool hostile_is_readable(Hostile kind) {
    switch (kind) {
    case Hostile::DeepNesting:
    case Hostile::QuoteTrick:
    case Hostile::CommentTrick:
    case Hostile::NegativeDepth:
    case Hostile::WrongRoot:
    case Hostile::WrongMembers:
    case Hostile::NotUtf8:
    case Hostile::Nul: return true;
    default: return false;
    }
}

// Whether the text of `kind` nests deeper than json-glib can read without exhausting its stack.
inline bool hostile_is_deep(Hostile kind) {
    return kind == Hostile::DeepNesting || kind == Hostile::QuoteTrick || kind == Hostile::CommentTrick ||
           kind == Hostile::NegativeDepth;
}

// Whether the text of `kind` is no text json-glib may be given (not UTF-8, or holding a NUL).
inline bool hostile_is_not_text(Hostile kind) { return kind == Hostile::NotUtf8 || kind == Hostile::Nul; }

// Three snippets as "snippets.json" holds them, the second's description holding `odd` (one byte).
inline std::string snippets_with(char odd) {
    std::string text = R"([{"trigger": "one", "database": "General", "category": "DQL", "description": "first",
  "text": "SELECT 1", "placeholders": []},
 {"trigger": "two", "database": "General", "category": "DML", "description": "caf)";
    text += odd;
    text += R"(", "text": "UPDATE t SET a = 1", "placeholders": [{"start": 7, "end": 8}]},
 {"trigger": "three", "database": "PostgreSQL", "category": "DDL", "description": "third", "text": "DROP TABLE t",
  "placeholders": []}])";
    return text;
}

// The text of a hostile kind that is an ordinary file ("" for the others).
inline std::string hostile_text(Hostile kind) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    switch (kind) {
    case Hostile::DeepNesting: return deep;
    // A guard that knows only double quotes sees a string from here to the end.
    case Hostile::QuoteTrick: return "{\"a\": '\"', \"b\": " + deep + "}";
    // json-glib reads a comment from a slash to the next slash; a guard without comments sees a
    // string between the two quotes.
    case Hostile::CommentTrick: return "{\"a\": /*\"*/ " + deep + " /*\"*/}";
    // A guard without comments counts the brackets of the comment below zero first.
    case Hostile::NegativeDepth: return "{\"a\": 1 /* " + std::string(200000, ']') + " */, \"b\": " + deep + "}";
    case Hostile::Huge: return "{}" + std::string(20 * 1024 * 1024, ' ');
    case Hostile::HugeString: return "{\"a\": \"" + std::string(20 * 1024 * 1024, 'x') + "\"}";
    case Hostile::WrongRoot: return R"([{"servers": []}, 1, "x", null, [[]], {"general": {}}])";
    case Hostile::NotUtf8: return snippets_with('\xe9');
    case Hostile::Nul: return snippets_with('\0');
    case Hostile::WrongMembers:
        return R"({"version": "x", "general": [1], "datagrid": "x", "editor": 7, "network": null, "logging": [],
 "datatool": true, "organizations": {"a": 1}, "groups": [1, "x", null, []], "servers": [{"port": "x",
 "databases": {}}, 2], "app": [1], "query": {"execute": 5}, "win": {"about": [7, null]}, "advertises": 3,
 "broadcasts": [1, "x"], "snippets": "x", "settings": [1], "POSTGRESQL": 4, "workspaces": {}, "pages": 2,
 "panels": "x", "frames": [[1]], "items": false})";
    default: return {};
    }
}

// Puts a hostile thing of `kind` at `path` (nothing may be there yet).
inline bool make_hostile(const std::string& path, Hostile kind) {
    switch (kind) {
    case Hostile::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Hostile::DevZero: return symlink("/dev/zero", path.c_str()) == 0;
    case Hostile::Directory: return g_mkdir(path.c_str(), 0700) == 0;
    case Hostile::Sparse: {
        int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        // A few bytes of JSON at the start; the rest a hole that takes no room on the disk.
        const char head[] = "[{\"trigger\": \"x\"}, ";
        bool ok = write(fd, head, sizeof head - 1) == ssize_t(sizeof head - 1) && ftruncate(fd, off_t(3) << 30) == 0;
        close(fd);
        return ok;
    }
    default: {
        const std::string text = hostile_text(kind);
        return g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
    }
    }
}

// What is at `path`, without opening it: its type, its size or link target, and a digest of a
// regular file's bytes. A file of more than 64 MiB is not read: its size, inode, blocks and time
// of last change stand for its bytes (a write changes them, a rename keeps them).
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
    if (st.st_size > (off_t(64) << 20))
        return "large:" + std::to_string(st.st_size) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_blocks) + ":" +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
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
