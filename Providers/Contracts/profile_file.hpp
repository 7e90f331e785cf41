// Reading and replacing the files the program keeps in its profile and documents folders (C++ only).
//
// Every such file is read through read_bounded: it must be a regular file once links are followed
// (a FIFO would block the reader, a link to a device would never end) and no larger than a limit.
// Every JSON text from outside (files, caches, clipboard, replies, import files) is checked by
// check_json_text before json-glib sees it: its parser recurses once per array or object without a
// limit, so a deep text would overflow the stack. A file that was refused is left where it is; a
// writer moves it aside first (move_aside) instead of writing over what may be the user's only copy.
#pragma once

#include <glib.h>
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

// A folder for private data: made with its parents and mode 0700 when missing; an existing folder of
// this user whose mode lets others in is tightened to 0700.
bool make_private_folder(const char* path, GError** error);

}  // namespace corvane::dravon
