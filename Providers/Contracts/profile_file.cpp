#include "Providers/Contracts/profile_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Common/huge_pages.hpp"
#include "Common/ref.hpp"

// The stream of a FileReplacement: what is written to it goes into the replacement's new file.
struct CorvaneDravonReplacementStream {
    GOutputStream parent_instance;
    corvane::dravon::FileReplacement* owner;
};
struct CorvaneDravonReplacementStreamClass {
    GOutputStreamClass parent_class;
};
G_DEFINE_TYPE(CorvaneDravonReplacementStream, corvane_dravon_replacement_stream, G_TYPE_OUTPUT_STREAM)

static gssize replacement_stream_write(GOutputStream* stream, const void* buffer, gsize count, GCancellable* cancellable,
                                       GError** error) {
    auto* self = reinterpret_cast<CorvaneDravonReplacementStream*>(stream);
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    GError* failure = nullptr;
    if (!self->owner) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CLOSED, "The file is no longer open for writing");
        return -1;
    }
    if (!self->owner->write(buffer, count, &failure)) {
        // A stream reports GIO's errors, as the streams of files do.
        if (failure->domain == G_FILE_ERROR) {
            failure->domain = G_IO_ERROR;
            failure->code = g_io_error_from_file_error(GFileError(failure->code));
        }
        g_propagate_error(error, failure);
        return -1;
    }
    return gssize(count);
}

static gboolean replacement_stream_close(GOutputStream*, GCancellable*, GError**) { return TRUE; }

static void corvane_dravon_replacement_stream_class_init(CorvaneDravonReplacementStreamClass* klass) {
    GOutputStreamClass* stream = G_OUTPUT_STREAM_CLASS(klass);
    stream->write_fn = replacement_stream_write;
    stream->close_fn = replacement_stream_close;
}

static void corvane_dravon_replacement_stream_init(CorvaneDravonReplacementStream* self) { self->owner = nullptr; }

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

int open_regular(const char* path, struct stat* st, GError** error) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    int fd = g_open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) {
        file_error(error, errno, _("Failed to open file “%s”: %s"), path);
        return -1;
    }
    if (fstat(fd, st) != 0) {
        int err = errno;
        close(fd);
        file_error(error, err, _("Failed to get attributes of file “%s”: fstat() failed: %s"), path);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        close(fd);
        refused(error, _("“%s” is not a regular file"), path);
        return -1;
    }
    // A regular file never blocks; reads that stream it (g_unix_input_stream) expect a blocking one.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool read_bounded(const char* path, gsize max_size, std::string& out, GError** error) {
    out.clear();
    FileBytes bytes;
    if (!read_bounded(path, max_size, bytes, error)) return false;
    out.assign(bytes.data(), bytes.size());
    return true;
}

void FileBytes::clear() {
    if (data_) unmap_huge(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void FileBytes::swap(FileBytes& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

bool FileBytes::reserve(gsize capacity) {
    if (capacity <= capacity_) return true;
    capacity = huge_length(capacity);
    auto* data = static_cast<char*>(map_huge(capacity));
    if (!data) return false;
    if (size_) memcpy(data, data_, size_);
    const gsize size = size_;
    clear();
    data_ = data;
    size_ = size;
    capacity_ = capacity;
    return true;
}

bool read_bounded(const char* path, gsize max_size, FileBytes& out, GError** error) {
    out.clear();
    struct stat st {};
    int fd = open_regular(path, &st, error);
    if (fd < 0) return false;
    if (gsize(st.st_size) > max_size) {
        close(fd);
        return refused(error, _("“%s” is larger than a file of this kind can be"), path, G_FILE_ERROR_INVAL);
    }
    // One byte more than the file holds, so that the end of the file is read without growing.
    for (gsize want = gsize(st.st_size) + 1;; want = std::min(out.capacity_ * 2, max_size + 1)) {
        if (!out.reserve(want)) {
            close(fd);
            out.clear();
            return file_error(error, ENOMEM, _("Failed to read from file “%s”: %s"), path);
        }
        while (out.size_ < out.capacity_) {
            ssize_t n = read(fd, out.data_ + out.size_, out.capacity_ - out.size_);
            if (n < 0) {
                if (errno == EINTR) continue;
                int err = errno;
                close(fd);
                out.clear();
                return file_error(error, err, _("Failed to read from file “%s”: %s"), path);
            }
            if (n == 0) {
                close(fd);
                return true;
            }
            out.size_ += gsize(n);
            if (out.size_ > max_size) {  // grew while it was read
                close(fd);
                out.clear();
                return refused(error, _("“%s” is larger than a file of this kind can be"), path, G_FILE_ERROR_INVAL);
            }
        }
    }
}

namespace {

bool is_hex_digit(char c) { return g_ascii_isxdigit(c); }

// json-glib's reading of the digits after "\u" (and after the "\u" of a surrogate's second half):
// up to four characters are taken; the first that is no hexadecimal digit ends the escape and is
// taken with it. Returns the position after what was taken; the code point in `value`.
size_t take_unichar(std::string_view t, size_t i, unsigned& value) {
    value = 0;
    for (int k = 0; k < 4 && i < t.size(); k++) {
        const char c = t[i++];
        if (!is_hex_digit(c)) break;
        value += unsigned(g_ascii_xdigit_value(c)) << ((3 - k) * 4);
    }
    return i;
}

// The end of the double-quoted string whose body starts at `i`, as json-glib's scanner finds it:
// the position after its closing quote, or npos when the text ends first.
size_t string_end(std::string_view t, size_t i) {
    const size_t n = t.size();
    while (i < n) {
        const char c = t[i++];
        if (c == '"') return i;
        if (c != '\\') continue;
        if (i >= n) break;
        if (t[i++] != 'u') continue;  // any other escape is one character
        // "\u" and no hexadecimal digit: nothing more is taken.
        if (i >= n || !is_hex_digit(t[i])) continue;
        unsigned code = 0;
        i = take_unichar(t, i, code);
        if (code < 0xd800 || code > 0xdfff) continue;
        // A surrogate half: the next character is taken, and when it is a backslash the one after
        // it too, and when that is a "u" the digits of the second half. (A second half that is no
        // low surrogate ends json-glib's reading with an error; reading on here only counts more.)
        if (i >= n) break;
        if (t[i++] != '\\') continue;
        if (i >= n) break;
        if (t[i++] != 'u') continue;
        unsigned low = 0;
        i = take_unichar(t, i, low);
    }
    return std::string_view::npos;
}

}  // namespace

int json_nesting_depth(std::string_view t) {
    int depth = 0, deepest = 0;
    size_t i = 0;
    const size_t n = t.size();
    // Where a string or a comment does not end, json-glib stops with an error: nothing after it is read.
    while (i < n) {
        switch (t[i++]) {
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            break;
        case ']':
        case '}':
            if (depth > 0) depth--;
            break;
        case '"':
            i = string_end(t, i);
            if (i == std::string_view::npos) return deepest;
            break;
        case '\'': {  // no escapes: the next single quote ends it
            const size_t end = t.find('\'', i);
            if (end == std::string_view::npos) return deepest;
            i = end + 1;
            break;
        }
        case '/': {
            // A comment runs from a slash to the next one, across lines: "/* a */" is one, and so
            // are "/*/" and "// a /"; "//" is an empty one.
            const size_t end = t.find('/', i);
            if (end == std::string_view::npos) return deepest;
            i = end + 1;
            break;
        }
        default: break;
        }
    }
    return deepest;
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

bool check_json_text(std::string_view text, const char* what, int max_depth, GError** error) {
    // g_utf8_validate refuses a NUL byte among the `length` bytes it is given.
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        g_set_error(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA, _("%s is not UTF-8 text"), what);
        return false;
    }
    if (json_nesting_depth(text) > max_depth) {
        g_set_error(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA,
                    _("%s nests arrays and objects more than %d deep"), what, max_depth);
        return false;
    }
    return true;
}

JsonNode* parse_json_text(std::string_view text, const char* what, GError** error, int max_depth) {
    if (!check_json_text(text, what, max_depth, error)) return nullptr;
    auto parser = adopt(json_parser_new_immutable());
    GError* failure = nullptr;
    if (!json_parser_load_from_data(parser.get(), text.data(), gssize(text.size()), &failure)) {
        // "<data>:line:column: ..." as json-glib words it: what was read in place of "<data>".
        constexpr std::string_view kData = "<data>";
        if (std::string_view(failure->message).substr(0, kData.size()) == kData) {
            gchar* message = g_strconcat(what, failure->message + kData.size(), nullptr);
            g_free(failure->message);
            failure->message = message;
        }
        g_propagate_error(error, failure);
        return nullptr;
    }
    JsonNode* root = json_parser_get_root(parser.get());
    if (!root) {
        g_set_error(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA, _("%s holds no JSON document"), what);
        return nullptr;
    }
    return json_node_ref(root);
}

bool read_json_text(const char* path, std::string& out, GError** error, gsize max_size, int max_depth) {
    if (!read_bounded(path, max_size, out, error)) return false;
    gchar* display = g_filename_display_name(path);
    gchar* what = g_strdup_printf(_("“%s”"), display);
    const bool ok = check_json_text(out, what, max_depth, error);
    g_free(what);
    g_free(display);
    if (!ok) out.clear();
    return ok;
}

JsonNode* read_json_file(const char* path, GError** error, gsize max_size, int max_depth) {
    std::string text;
    if (!read_json_text(path, text, error, max_size, max_depth)) return nullptr;
    gchar* display = g_filename_display_name(path);
    gchar* what = g_strdup_printf(_("“%s”"), display);
    // Checked already: parsed at any depth it passed with.
    JsonNode* root = parse_json_text(text, what, error, max_depth);
    g_free(what);
    g_free(display);
    return root;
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

// ---- FileReplacement ------------------------------------------------------------------------------

namespace {

// The file a path names once its links are followed (a link that points nowhere gives the path it
// points to: the new file is made there).
std::string follow_links(const char* path) {
    std::string current = path;
    for (int hops = 0; hops < 40; hops++) {
        GStatBuf st;
        if (g_lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        gchar* link = g_file_read_link(current.c_str(), nullptr);
        if (!link) return current;
        if (g_path_is_absolute(link)) {
            current = link;
        } else {
            gchar* folder = g_path_get_dirname(current.c_str());
            gchar* joined = g_build_filename(folder, link, nullptr);
            current = joined;
            g_free(joined);
            g_free(folder);
        }
        g_free(link);
    }
    return current;
}

// The name of a new file while it is written: hidden, and named as GIO names its own, so that the
// folder listings pass it over.
constexpr const char* kNewFilePrefix = ".goutputstream-";
constexpr const char* kNewFileTemplate = ".goutputstream-XXXXXX";

// The new files being written now in this process: a program that ends while one is written (its
// writer still waiting for the server, say) removes them as it ends.
struct Writing {
    std::mutex lock;
    std::map<std::string, pid_t> paths;  // and the process writing it (a forked child ends apart)
};

Writing& writing() {
    static Writing* list = [] {
        auto* made = new Writing;  // never destroyed: the exit handler may run after static destructors
        std::atexit([] {
            Writing& w = writing();
            std::lock_guard guard(w.lock);
            for (const auto& [path, pid] : w.paths)
                if (pid == getpid()) g_unlink(path.c_str());
            w.paths.clear();
        });
        return made;
    }();
    return *list;
}

void now_writing(const std::string& path) {
    Writing& w = writing();
    std::lock_guard guard(w.lock);
    w.paths[path] = getpid();
}

void done_writing(const std::string& path) {
    Writing& w = writing();
    std::lock_guard guard(w.lock);
    w.paths.erase(path);
}

// The files that the processes of this user hold open, among `wanted` (device and inode), found
// through /proc. False when that cannot be told (no /proc to read).
bool held_open(const std::set<std::pair<dev_t, ino_t>>& wanted, std::set<std::pair<dev_t, ino_t>>& held) {
    DIR* procs = opendir("/proc");
    if (!procs) return false;
    bool told = false;
    const uid_t me = getuid();
    while (struct dirent* entry = readdir(procs)) {
        if (!g_ascii_isdigit(entry->d_name[0])) continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        GStatBuf owner;
        if (g_stat(base.c_str(), &owner) != 0 || owner.st_uid != me) continue;
        const std::string fds = base + "/fd";
        DIR* open_files = opendir(fds.c_str());
        if (!open_files) continue;
        told = true;
        while (struct dirent* fd = readdir(open_files)) {
            if (!g_ascii_isdigit(fd->d_name[0])) continue;
            GStatBuf st;
            if (g_stat((fds + "/" + fd->d_name).c_str(), &st) != 0) continue;
            if (wanted.count({st.st_dev, st.st_ino})) held.insert({st.st_dev, st.st_ino});
        }
        closedir(open_files);
    }
    closedir(procs);
    return told;
}

}  // namespace

void remove_abandoned_new_files(const char* folder) {
    DIR* dir = opendir(folder);
    if (!dir) return;
    std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>> found;
    const uid_t me = getuid();
    while (struct dirent* entry = readdir(dir)) {
        if (!g_str_has_prefix(entry->d_name, kNewFilePrefix)) continue;
        gchar* path = g_build_filename(folder, entry->d_name, nullptr);
        GStatBuf st;
        if (g_lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me) found.push_back({path, {st.st_dev, st.st_ino}});
        g_free(path);
    }
    closedir(dir);
    if (found.empty()) return;
    std::set<std::pair<dev_t, ino_t>> wanted, held;
    for (const auto& f : found) wanted.insert(f.second);
    if (!held_open(wanted, held)) return;
    for (const auto& [path, id] : found) {
        if (held.count(id)) continue;
        // Still the same file: one that took the name meanwhile is not touched.
        GStatBuf st;
        if (g_lstat(path.c_str(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second) g_unlink(path.c_str());
    }
}

bool FileReplacement::fail(GError** error, int err, const char* format) {
    if (!failure_) {
        gchar* display = g_filename_display_name(target_.empty() ? temp_.c_str() : target_.c_str());
        failure_ = g_error_new(G_FILE_ERROR, g_file_error_from_errno(err), format, display, g_strerror(err));
        g_free(display);
    }
    if (error) g_propagate_error(error, g_error_copy(failure_));
    return false;
}

bool FileReplacement::open(const char* path, GError** error, int mode) {
    abandon();
    g_clear_error(&failure_);
    target_ = follow_links(path);
    GStatBuf st;
    replaces_ = g_stat(target_.c_str(), &st) == 0;
    if (replaces_ && !S_ISREG(st.st_mode)) {
        refused(error, _("“%s” is not a regular file"), target_.c_str());
        return false;
    }
    // A file the user may not write stays as it is, though its folder would take a new one.
    if (replaces_ && access(target_.c_str(), W_OK) != 0) {
        fail(error, errno, _("Failed to write file “%s”: %s"));
        g_clear_error(&failure_);
        return false;
    }
    // Beside the target, so that the rename stays on its file system. What a writer that never
    // finished (a crash) left there goes first.
    gchar* folder = g_path_get_dirname(target_.c_str());
    remove_abandoned_new_files(folder);
    gchar* tmpl = g_build_filename(folder, kNewFileTemplate, nullptr);
    g_free(folder);
    const int fd = g_mkstemp_full(tmpl, O_WRONLY | O_CLOEXEC, replaces_ ? 0600 : mode);
    const int err = errno;
    temp_ = tmpl;
    g_free(tmpl);
    if (fd < 0) {
        temp_.clear();
        fail(error, err, _("Failed to create a new file beside “%s”: %s"));
        g_clear_error(&failure_);
        return false;
    }
    fd_ = fd;
    now_writing(temp_);
    if (replaces_) {
        // The new file takes the old one's permissions (and, where allowed, its owner); a private
        // file stays private.
        mode_t keep = st.st_mode & 07777;
        if ((mode & 077) == 0) keep &= ~mode_t(077);
        if (fchmod(fd_, keep) != 0) {
            const int e = errno;
            abandon();
            fail(error, e, _("Failed to write file “%s”: %s"));
            g_clear_error(&failure_);
            return false;
        }
        if ((st.st_uid != getuid() || st.st_gid != getgid()) && fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Not allowed to give it away: it stays this user's.
        }
    }
    return true;
}

bool FileReplacement::write(const void* data, gsize size, GError** error) {
    if (failure_) {
        if (error) g_propagate_error(error, g_error_copy(failure_));
        return false;
    }
    if (fd_ < 0) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_BADF, "The file is not open for writing");
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error, errno, _("Failed to write file “%s”: %s"));
        }
        if (n == 0) return fail(error, ENOSPC, _("Failed to write file “%s”: %s"));
        p += n;
        size -= gsize(n);
    }
    return true;
}

GOutputStream* FileReplacement::stream() {
    if (!stream_ && fd_ >= 0) {
        auto* s = static_cast<CorvaneDravonReplacementStream*>(g_object_new(corvane_dravon_replacement_stream_get_type(), nullptr));
        s->owner = this;
        stream_ = G_OUTPUT_STREAM(s);
    }
    return stream_;
}

bool FileReplacement::commit(GError** error) {
    if (fd_ < 0) {
        if (failure_) {
            if (error) g_propagate_error(error, g_error_copy(failure_));
        } else {
            g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_BADF, "The file is not open for writing");
        }
        return false;
    }
    bool ok = !failure_;
    if (ok && replaces_ && fsync(fd_) != 0) ok = fail(nullptr, errno, _("Failed to write file “%s”: %s"));
    const int fd = std::exchange(fd_, -1);
    // The new file stays open (through a second descriptor) until it has its name: a writer
    // clearing what unfinished writers left never takes it for one of those.
    const int held = dup(fd);
    if (close(fd) != 0 && ok) ok = fail(nullptr, errno, _("Failed to write file “%s”: %s"));
    if (ok && g_rename(temp_.c_str(), target_.c_str()) != 0) ok = fail(nullptr, errno, _("Failed to save file “%s”: %s"));
    if (!ok) {
        g_unlink(temp_.c_str());
        if (error) g_propagate_error(error, g_error_copy(failure_));
    }
    if (held >= 0) close(held);
    done_writing(temp_);
    temp_.clear();
    if (stream_) {
        reinterpret_cast<CorvaneDravonReplacementStream*>(stream_)->owner = nullptr;
        g_output_stream_close(stream_, nullptr, nullptr);
        g_clear_object(&stream_);
    }
    return ok;
}

void FileReplacement::abandon() {
    if (stream_) {
        reinterpret_cast<CorvaneDravonReplacementStream*>(stream_)->owner = nullptr;
        g_output_stream_close(stream_, nullptr, nullptr);
        g_clear_object(&stream_);
    }
    if (fd_ >= 0) {
        g_unlink(temp_.c_str());
        close(std::exchange(fd_, -1));
        done_writing(temp_);
    }
    temp_.clear();
}

bool replace_file(const char* path, std::string_view data, GError** error, int mode) {
    FileReplacement file;
    return file.open(path, error, mode) && file.write(data, error) && file.commit(error);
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
