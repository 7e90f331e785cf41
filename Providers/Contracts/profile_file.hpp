// Reading and replacing the files the program keeps in its profile and documents folders (C++ only).
//
// Every such file is read through read_bounded: it must be a regular file once links are followed
// (a FIFO would block the reader, a link to a device would never end) and no larger than a limit.
// A JSON file is checked for nesting before json-glib sees it, since its parser recurses without a
// limit. A file that was refused is left where it is; a writer moves it aside first (move_aside)
// instead of writing over what may be the user's only copy.
#pragma once

#include <glib.h>
#include <json-glib/json-glib.h>
#include <string>
#include <string_view>

namespace corvane::dravon {

// The largest profile file the program reads, and the deepest nesting of a JSON one.
constexpr gsize kProfileFileMax = 16 * 1024 * 1024;
constexpr int kJsonDepthMax = 64;

// Reads the regular file `path` (links followed) of at most `max_size` bytes into `out`, without
// ever blocking on it. Errors are of G_FILE_ERROR: NOENT for a missing file, FAILED for one that is
// not a regular file, INVAL for one larger than the limit, others as the system reports them.
bool read_bounded(const char* path, gsize max_size, std::string& out, GError** error);

// Whether arrays and objects in the JSON text nest deeper than `limit` (strings are skipped).
bool nests_too_deep(std::string_view text, int limit);
// The same for a stylesheet: blocks, brackets and parentheses outside strings and comments.
bool css_nests_too_deep(std::string_view text, int limit);

// A JSON document read with read_bounded, refused when it is not UTF-8, nests deeper than
// `max_depth` or does not parse. The root node (the caller unrefs it), or NULL with the error
// (G_FILE_ERROR, or json-glib's parser error).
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
