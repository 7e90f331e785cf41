// The clipboard texts of the grid's copies (C++ only, internal). Each builder takes the rows to copy
// as model positions, in the order they are copied, and reads every column of the model in order.
// A builder returns the empty text when there is nothing to put on the clipboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Interface/DataGrid/grid_cells.hpp"

namespace corvane::quillet::grid::copy {

using Rows = std::vector<guint>;

// Rows separated by "\n" (none after the last), fields by "\t". Backslash, double quote and control
// characters are written as C escapes, as are bytes that are not UTF-8; other text stays as it is.
std::string as_text(CellReader& reader, const Rows& rows);

// What a delimited copy holds (ICopyableDataAction).
enum class Dsv { DataOnly = 0, ColumnOnly = 1, ColumnData = 2 };
// Delimited text, quoted as RFC 4180 asks: a field holding the delimiter, a double quote, a carriage
// return or a line feed is put in double quotes with its quotes doubled. Each row ends with "\n";
// the header alone (ColumnOnly) has no line end. NULL is the empty field.
std::string as_dsv(CellReader& reader, const Rows& rows, std::string_view delimiter, Dsv action);

// A PHP array / a Lua table: one list of "column => value" for one row, a list of such lists for
// several. Texts are string literals of the language; numbers and booleans are bare when their text
// is a literal of the language; NULL is null / nil.
std::string as_php(CellReader& reader, const Rows& rows);
std::string as_lua(CellReader& reader, const Rows& rows);

// JSON (pretty, indent 4): one object for one row, an array of objects for several.
std::string as_json(CellReader& reader, const Rows& rows);

// The pieces, exposed for their tests.
std::string escape_text(std::string_view text);
std::string dsv_field(std::string_view text, std::string_view delimiter);
std::string php_string(std::string_view text);
std::string lua_string(std::string_view text);
std::string lua_key(std::string_view name);
bool is_number_literal(std::string_view text);

}  // namespace corvane::quillet::grid::copy
