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
// Binary data is written as the server writes a bytea ("\x00ff"), which a cell reads back as the
// same bytes.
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

// JSON (pretty, indent 4): one object for one row, an array of objects for several. A decimal
// column's numbers (numeric) are strings holding their exact text, every digit and the scale kept;
// an amount of money is the exact amount as a number ("-1234.56"); floating numbers are written in
// the shortest form that reads back as the same number (a float as a float: 0.1), and NaN and the
// infinities, which JSON has no number for, as the strings "NaN", "Infinity" and "-Infinity"; bytes
// as the string of a bytea as the server writes one ("\x00410042").
std::string as_json(CellReader& reader, const Rows& rows);

// SQL statements, one per row, each followed by a newline, made by the core library's database
// helper (values as its SQL literals). INSERT names every column of a stored row; of a new row only the
// cells the user set, so the table's defaults fill the others. UPDATE sets the columns outside the key
// (and key columns the user changed) and UPDATE and DELETE name the row by its key, the key's values
// taken as the row was loaded when it was edited since. Without a key (or with a key column missing from the model) nothing is made and
// `refusal` says why. An INSERT that names one of the `identity` columns (GENERATED ALWAYS) says
// OVERRIDING SYSTEM VALUE, so the row loads back into its table with the values copied. INSERT and
// UPDATE give the `generated` columns (stored generated ones) no value: the server computes them.
enum class Sql { Insert, Update, Delete };
struct SqlCopy {
    std::string text;
    std::string refusal;
};
SqlCopy as_sql(CellReader& reader, const Rows& rows, Sql kind, const char* schema, const char* table,
               const std::vector<std::string>& keys, const std::vector<std::string>& identity = {},
               const std::vector<std::string>& generated = {});
// A cell as an SQL literal for a column of the cell's kind ("NULL" for NULL), by the database helper's
// format_sql_value: every digit, fraction of a second and zone the value holds, so that what goes back
// to the server is what was read.
std::string sql_literal(const Cell& cell);
// The key column names of a list as the catalogue writes it ("a, b", names with a comma, a quote or
// outer blanks in double quotes).
std::vector<std::string> split_names(std::string_view list);

// The pieces, exposed for their tests.
std::string escape_text(std::string_view text);
std::string dsv_field(std::string_view text, std::string_view delimiter);
std::string php_string(std::string_view text);
std::string lua_string(std::string_view text);
std::string lua_key(std::string_view name);
bool is_number_literal(std::string_view text);

}  // namespace corvane::quillet::grid::copy
