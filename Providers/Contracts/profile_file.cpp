#include "Providers/Contracts/profile_file.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/ref.hpp"

namespace corvane::dravon {

namespace {

bool file_error(GError** error, int err, const char* format, const char* path) {
    gchar* display = g_filename_display_name(path);
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(err), format, display, g_strerror(err));
    g_free(display);
    return false;
}

bool refused(GError** error, const char* format, const char* path, GFileError code = G_FILE_ERROR_FAILED) {
    gchar* display = g_filename_display_name(path);
    g_set_error(error, G_FILE_ERROR, code, format, display);
    g_free(display);
    return false;
}

}  // namespace

bool read_bounded(const char* path, gsize max_size, std::string& out, GError** error) {
    out.clear();
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    int fd = g_open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) return file_error(error, errno, _("Failed to open file “%s”: %s"), path);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        return file_error(error, err, _("Failed to get attributes of file “%s”: fstat() failed: %s"), path);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refused(error, _("“%s” is not a regular file"), path);
    }
    if (gsize(st.st_size) > max_size) {
        close(fd);
        return refused(error, _("“%s” is larger than a file of this kind can be"), path, G_FILE_ERROR_INVAL);
    }
    out.reserve(gsize(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            out.clear();
            return file_error(error, err, _("Failed to read from file “%s”: %s"), path);
        }
        if (n == 0) break;
        out.append(buffer, gsize(n));
        if (out.size() > max_size) {  // grew while it was read
            close(fd);
            out.clear();
            return refused(error, _("“%s” is larger than a file of this kind can be"), path, G_FILE_ERROR_INVAL);
        }
    }
    close(fd);
    return true;
}

bool nests_too_deep(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool css_nests_too_deep(std::string_view text, int limit) {
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (quote) {
            if (c == '\\') i++;
            else if (c == quote) quote = 0;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '{' || c == '[' || c == '(') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']' || c == ')') {
            --depth;
        }
    }
    return false;
}

JsonNode* read_json_file(const char* path, GError** error, gsize max_size, int max_depth) {
    std::string text;
    if (!read_bounded(path, max_size, text, error)) return nullptr;
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        refused(error, _("“%s” is not UTF-8 text"), path);
        return nullptr;
    }
    if (nests_too_deep(text, max_depth)) {
        refused(error, _("“%s” nests too deeply"), path);
        return nullptr;
    }
    auto parser = adopt(json_parser_new_immutable());
    if (!json_parser_load_from_data(parser.get(), text.data(), gssize(text.size()), error)) return nullptr;
    JsonNode* root = json_parser_get_root(parser.get());
    if (!root) {
        refused(error, _("“%s” holds no JSON document"), path);
        return nullptr;
    }
    return json_node_ref(root);
}

bool move_aside(const char* path, std::string* moved_to, GError** error) {
    GStatBuf st;
    if (g_lstat(path, &st) != 0) {
        if (errno == ENOENT) return true;
        return file_error(error, errno, _("Failed to get attributes of file “%s”: %s"), path);
    }
    for (int n = 1; n < 1000; n++) {
        std::string target = std::string(path) + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
        // A hard link takes the new name only when it is free; a special file or a folder that
        // cannot be linked is renamed after checking the name is free.
        const bool linkable = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
        int rc = linkable ? link(path, target.c_str()) : -1;
        int err = linkable && rc != 0 ? errno : 0;
        if (rc == 0) {
            g_unlink(path);
            if (moved_to) *moved_to = target;
            return true;
        }
        if (err == EEXIST) continue;
        GStatBuf taken;
        if (g_lstat(target.c_str(), &taken) == 0) continue;
        if (g_rename(path, target.c_str()) == 0) {
            if (moved_to) *moved_to = target;
            return true;
        }
        return file_error(error, errno, _("Failed to move “%s” aside: %s"), path);
    }
    return file_error(error, EEXIST, _("Failed to move “%s” aside: %s"), path);
}

bool make_private_folder(const char* path, GError** error) {
    GStatBuf st;
    if (g_stat(path, &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return file_error(error, ENOTDIR, _("Failed to create folder “%s”: %s"), path);
        if (st.st_uid == getuid() && (st.st_mode & 077) != 0 && g_chmod(path, 0700) != 0)
            return file_error(error, errno, _("Failed to change the permissions of “%s”: %s"), path);
        return true;
    }
    if (g_mkdir_with_parents(path, 0700) != 0) return file_error(error, errno, _("Failed to create folder “%s”: %s"), path);
    // The mode of a folder that existed a moment ago is left alone by g_mkdir_with_parents.
    if (g_stat(path, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 077) != 0) g_chmod(path, 0700);
    return true;
}

}  // namespace corvane::dravon
