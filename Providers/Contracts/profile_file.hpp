// Reading and replacing the files the program keeps in its profile and documents folders (C++ only).
//
// Every such file is read through read_bounded: it must be a regular file once links are followed
// (a FIFO would block the reader, a link to a device would never end) and no larger than a limit.
// Every JSON text from outside (files, caches, clipboard, replies, import files) is checked by
// check_json_text before json-glib sees it: its parser recurses once per array or object without a
// limit, so a deep text would overflow the stack. A file that was refused is left where it is; a
// writer moves it aside first (move_aside) instead of writing over what may be the user's only copy.
//
// Every file the program writes for the user (scripts, models, exports, dumps, layouts, settings,
// snippets, profiles) is written through FileReplacement or replace_file: the old file stays as it
// was, byte for byte, until the new one is whole.
#pragma once

#include <gio/gio.h>
#include <json-glib/json-glib.h>
#include <string>
#include <string_view>

struct stat;

namespace corvane::dravon {

// The largest profile file the program reads, and the deepest nesting of a JSON one.
constexpr gsize kProfileFileMax = 16 * 1024 * 1024;
constexpr int kJsonDepthMax = 64;

// The deepest nesting of a JSON text that is data (import files, documents, pasted rows, values):
// far more than any such text needs, far less than would strain a thread's stack.
constexpr int kJsonDataDepthMax = 512;

// Opens the regular file `path` (links followed) for reading without ever blocking on it: a FIFO,
// a device or a folder is refused. The descriptor (blocking again, close-on-exec; the caller
// closes it) and the file's attributes in `st`, or -1 with the error: G_FILE_ERROR, NOENT for a
// missing file, FAILED for one that is not a regular file, others as the system reports them.
int open_regular(const char* path, struct stat* st, GError** error);

// Reads the regular file `path` (links followed) of at most `max_size` bytes into `out`, without
// ever blocking on it. Errors are of G_FILE_ERROR: NOENT for a missing file, FAILED for one that is
// not a regular file, INVAL for one larger than the limit, others as the system reports them.
bool read_bounded(const char* path, gsize max_size, std::string& out, GError** error);

// The bytes of a large file, in memory mapped for them alone on 2 MB pages (map_huge) and given
// back in one piece. Fresh memory on small pages costs a fault for each 4 KB the read first touches
// (5,000 for a 20 MB script, more time than reading the file); on 2 MB pages the same read takes ten.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes() { clear(); }
    FileBytes(FileBytes&& other) noexcept { swap(other); }
    FileBytes& operator=(FileBytes&& other) noexcept {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const char* data() const { return data_ ? data_ : ""; }
    gsize size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }
    // Gives the memory back.
    void clear();

private:
    friend bool read_bounded(const char* path, gsize max_size, FileBytes& out, GError** error);
    void swap(FileBytes& other) noexcept;
    // Room for `capacity` bytes, those held kept; false when the system has no memory to give.
    bool reserve(gsize capacity);
    char* data_ = nullptr;
    gsize size_ = 0, capacity_ = 0;
};

// read_bounded into memory of the file's own (for files of megabytes).
bool read_bounded(const char* path, gsize max_size, FileBytes& out, GError** error);

// How deeply json-glib's parser nests arrays and objects at most while it reads `text`, read as its
// scanner reads it: strings in double quotes with their escapes (a "\u" escape takes up to four
// more characters, the first that is no hexadecimal digit included, and one that makes a surrogate
// half takes what follows as json-glib does), strings in single quotes (without escapes), and
// comments, which run from a slash to the next slash ("/* a */" is one, and so is "// a /"). A
// closing bracket never takes the count below zero.
int json_nesting_depth(std::string_view text);
// The same check for a stylesheet: blocks, brackets and parentheses outside strings and comments.
bool css_nests_too_deep(std::string_view text, int limit);

// Whether `text` may be handed to json-glib: UTF-8 without a NUL byte, nested no deeper than
// `max_depth`. Otherwise false with an error of JSON_PARSER_ERROR (INVALID_DATA) naming `what`
// (a file's name, "The pasted text"...).
bool check_json_text(std::string_view text, const char* what, int max_depth, GError** error);

// A JSON text from outside, checked with check_json_text and parsed by json-glib: the root node
// (the caller unrefs it), or NULL with the error (also for a text without any value).
JsonNode* parse_json_text(std::string_view text, const char* what, GError** error, int max_depth = kJsonDataDepthMax);

// A JSON file read with read_bounded and checked with check_json_text, its text in `out`; false
// with the error (G_FILE_ERROR, or JSON_PARSER_ERROR for a text that was refused).
bool read_json_text(const char* path, std::string& out, GError** error, gsize max_size = kProfileFileMax,
                    int max_depth = kJsonDepthMax);

// A JSON document read with read_json_text and parsed by json-glib. The root node (the caller
// unrefs it), or NULL with the error (G_FILE_ERROR, or json-glib's parser error).
JsonNode* read_json_file(const char* path, GError** error, gsize max_size = kProfileFileMax,
                         int max_depth = kJsonDepthMax);

// Renames `path` (whatever it is: a damaged file, a FIFO, a link) to "<path>.damaged", or to
// "<path>.damaged-2", "-3"... when that name is taken, so an earlier copy is never replaced. The name
// it now has in `moved_to`. True when nothing is left at `path` (also when there was nothing).
bool move_aside(const char* path, std::string* moved_to, GError** error);

// A file written whole or not at all. open() makes a new, hidden file beside the target (created
// exclusively, so it is never another file); the content goes there, and commit() flushes it to the
// disk and only then renames it over the target. Until that rename the old file is untouched, and
// any failure (a full disk, a folder that takes no new file, a failed close) removes the new file
// and leaves the old one as it was; nothing is ever written into the target itself. A target that
// is a symbolic link is replaced where the link points (the link stays); one that exists but is no
// regular file is refused. The new file keeps the permissions of the file it replaces (without the
// group's and others' when `mode` gives them none: a private file stays private); a new one gets
// `mode` less the umask. Errors are of G_FILE_ERROR, with the system's reason, naming the target.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() {
        abandon();
        g_clear_error(&failure_);
    }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool open(const char* path, GError** error, int mode = 0666);
    // Appends bytes. After the first failure every later call fails with that error again.
    bool write(const void* data, gsize size, GError** error);
    bool write(std::string_view text, GError** error) { return write(text.data(), text.size(), error); }
    // The new file's descriptor, for writers that write on their own (-1 when not open); what they
    // write counts as written here.
    int fd() const { return fd_; }
    // A stream over the new file, for writers that take one (owned by this object; valid until
    // commit or abandon). Its failures are GIO's errors, as a file stream's are, and fail commit()
    // too.
    GOutputStream* stream();
    // Puts the new content in the target's place; false with the error, the old file then stays.
    bool commit(GError** error);
    // Drops the new content; the old file stays (or no file, when there was none).
    void abandon();
    bool is_open() const { return fd_ >= 0; }
    // The file that commit() replaces (the end of the links the given path went through).
    const std::string& target() const { return target_; }

private:
    bool fail(GError** error, int err, const char* format);
    int fd_ = -1;
    std::string target_, temp_;
    GOutputStream* stream_ = nullptr;
    GError* failure_ = nullptr;
    bool replaces_ = false;  // a file is there now: flushed to the disk before it is replaced
};

// The new files that writers left unfinished in `folder` (a program killed while it wrote): those
// named as FileReplacement names its new files (".goutputstream-XXXXXX", as GIO names its own), of
// this user, that no process of this user holds open, are removed. A writer holds its new file open
// from its creation until it has its name or is gone, so nothing being written is touched; nothing
// is removed where the open files cannot be told. FileReplacement::open does this for the target's
// folder; a program that ends while it writes removes its own new files as it ends.
void remove_abandoned_new_files(const char* folder);

// Replaces `path` with `data` through a FileReplacement.
bool replace_file(const char* path, std::string_view data, GError** error, int mode = 0666);

// A folder for private data: made with its parents and mode 0700 when missing; an existing folder of
// this user whose mode lets others in is tightened to 0700.
bool make_private_folder(const char* path, GError** error);

}  // namespace corvane::dravon
