/*
 * Turns a set of grid rows into text for copying: escaped tab-separated text, delimiter-separated
 * values, PHP and Lua tables, JSON, and SQL statements. Each as_ function walks the rows in the
 * order given and, within a row, the reader's columns from 0 up, taking cells from CellReader. A
 * cell may come with a value object or with text alone, so the typed formats ask for the object
 * first and fall back to the text. The string helpers each keep the escape rules of one target
 * syntax and are not interchangeable. as_sql differs from the rest: it also looks at the row model
 * behind a row and can refuse the whole request with a message instead of text.
 */
#include "Interface/DataGrid/copy_formats.hpp"

#include <glib/gi18n-lib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Brennic/Helpers/database_helper.hpp"
#include "Brennic/Helpers/json_text.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Providers/Contracts/iunsigned.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_string.hpp"

namespace corvane::quillet::grid::copy {

namespace {

// Appends a backslash and exactly three octal digits, so 0x01 gives \001 and 0xFF gives \377. The
// fixed width keeps a digit that follows in the text from being read as part of the escape.
void append_octal(std::string& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
    out += buf;
}

// The valid UTF-8 sequence at `p` (length), or 0 when the byte there does not start one.
size_t utf8_sequence(const char* p, size_t left) {
    gunichar c = g_utf8_get_char_validated(p, gssize(left));
    // GLib answers -1 for an invalid sequence and -2 for one cut off by the end of the text; both
    // count as no sequence, so the caller treats the lead byte alone.
    if (c == gunichar(-1) || c == gunichar(-2)) return 0;
    // The sequence has been validated, so its lead byte alone tells the length.
    return size_t(g_utf8_skip[static_cast<unsigned char>(*p)]);
}

// Text that is already valid is copied unchanged; otherwise GLib puts replacement characters for
// the bad bytes. The JSON writer gets its strings and member names through here, as JSON text has
// to be Unicode.
std::string valid_utf8(std::string_view text) {
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return std::string(text);
    CString valid(g_utf8_make_valid(text.data(), gssize(text.size())));
    return valid.get();
}

// Joins `items` with `separator` between them.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// Tells whether a name can stand bare as a key in a Lua table constructor: ASCII letters, digits
// and underscores, no digit first, and no reserved word. "end" fails by the word list and "2nd" by
// its first character, so lua_key brackets both.
bool is_lua_identifier(std::string_view name) {
    static const char* const reserved[] = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function",
                                           "goto", "if", "in", "local", "nil", "not", "or", "repeat", "return",
                                           "then", "true", "until", "while"};
    if (name.empty() || !(g_ascii_isalpha(name[0]) || name[0] == '_')) return false;
    for (char c : name)
        if (!(g_ascii_isalnum(c) || c == '_')) return false;
    for (const char* r : reserved)
        if (name == r) return false;
    return true;
}

enum class Lang { Php, Lua };

// A cell as a literal of PHP or Lua.
std::string literal(CellReader& reader, guint row, guint column, Lang lang) {
    Cell cell = reader.read(row, column);
    // In a Lua table constructor a field set to nil is simply absent once the table is built,
    // while PHP keeps the key with a null value.
    if (!cell.exists || cell.null) return lang == Lang::Php ? "null" : "nil";
    Kind kind = reader.column_kind(column);
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN) {
        // A value object of another class counts as true when its integer is not zero; without an
        // object the text decides.
        bool truth = cell.value ? (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BOOLEAN(cell.value)
                                       ? corvane_providers_contracts_value_boolean_get_itsvalue(
                                             CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(cell.value))
                                       : integer_of_value(cell.value) != 0)
                                : boolean_of_text(cell.text);
        return truth ? "true" : "false";
    }
    // The kind alone is not enough to drop the quotes: a numeric column can hold "NaN", which is
    // no number literal, so such text goes out as a quoted string.
    if ((is_integer_kind(kind) || is_numeric_kind(kind)) && is_number_literal(cell.text)) return std::string(cell.text);
    return lang == Lang::Php ? php_string(cell.text) : lua_string(cell.text);
}

// Builds the PHP or Lua text for as_php and as_lua. One row becomes a flat table of column keys
// and values; several rows become an outer table with one inner table per row, so the shape of the
// result depends on the row count. No rows give an empty string, not an empty table.
std::string nested_list(CellReader& reader, const Rows& rows, Lang lang) {
    if (rows.empty()) return {};
    const bool php = lang == Lang::Php;
    const bool several = rows.size() > 1;
    const char* indent = several ? "\t\t" : "\t";
    std::vector<std::string> blocks;
    blocks.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> items;
        items.reserve(reader.n_columns());
        for (guint c = 0; c < reader.n_columns(); ++c) {
            std::string value = literal(reader, rows[r], c, lang);
            if (php)
                items.push_back(indent + php_string(reader.column_name(c)) + " => " + value);
            else
                items.push_back(indent + lua_key(reader.column_name(c)) + " = " + value);
        }
        std::string body = join(items, ",\n");
        if (!several) {
            blocks.push_back(std::move(body));
            continue;
        }
        // Inner tables are numbered by position in the selection, not by grid row: PHP counts from
        // 0 and Lua from 1, as their own lists do. The buffer has room for the longest size_t, 20
        // digits, with the text around it.
        char head[48];
        if (php)
            std::snprintf(head, sizeof head, "\t%zu => array(\n", r);
        else
            std::snprintf(head, sizeof head, "\t[%zu] = {\n", r + 1);
        blocks.push_back(head + body + (php ? "\n\t)" : "\n\t}"));
    }
    return std::string(php ? "array(\n" : "{\n") + join(blocks, ",\n") + (php ? "\n)\n" : "\n}\n");
}

// The shortest text that reads back as `value` (as a float when `single`): a JSON number for a
// finite one.
std::string shortest_number(double value, bool single) {
    char buf[64];
    // A float is narrowed before it is printed, since the shortest digits differ by type: 0.1 held
    // as a float prints as 0.1, but widened to double it would print as 0.10000000149011612.
    // std::to_chars also ignores the locale, so the decimal point is never a comma.
    auto [end, ec] = single ? std::to_chars(buf, buf + sizeof buf, float(value)) : std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// `decimal`: the cell's column holds decimal numbers written exactly (numeric), whose text is given
// whole, as a string, as a decimal column's is; a double would round them.
void add_json_value(brennic::JsonText& json, const Cell& cell, bool decimal) {
    // The branches run from the narrowest case to the general one, and each returns once it has
    // written its single value. What no branch takes, decimal columns included, ends as a string
    // at the bottom.
    if (!cell.exists || cell.null) {
        json.null();
        return;
    }
    const Kind kind = cell.kind;
    auto* value = cell.value;
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN) {
        bool truth = value ? CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BOOLEAN(value) &&
                                 corvane_providers_contracts_value_boolean_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(value))
                           : boolean_of_text(cell.text);
        json.boolean(truth);
        return;
    }
    if (is_integer_kind(kind)) {
        // An unsigned number beyond the signed range keeps its digits rather than wrapping.
        if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64) {
            // The 0 for an object without the unsigned interface stays under the limit tested
            // next, so that cell goes on to the signed path below.
            guint64 u = value ? (CORVANE_PROVIDERS_CONTRACTS_IS_IUNSIGNED(value)
                                     ? corvane_providers_contracts_iunsigned_to_unsigned(CORVANE_PROVIDERS_CONTRACTS_IUNSIGNED(value))
                                     : 0)
                              : guint64(integer_of_text(kind, cell.text));
            // With an unsigned object holding 18446744073709551615, the value exceeds
            // 9223372036854775807 and is written as a string of digits; 42 passes on and is
            // written as a plain integer.
            if (u > guint64(G_MAXINT64)) {
                json.string(std::to_string(u).c_str());
                return;
            }
        }
        json.integer(value ? integer_of_value(value) : integer_of_text(kind, cell.text));
        return;
    }
    // An amount of money is the exact amount the cell holds.
    if (!decimal && kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY && values::is_plain_amount(cell.text)) {
        json.number(cell.text);
        return;
    }
    if (!decimal && (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT ||
                     kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE)) {
        // Money arrives here only when its text is not a plain amount; the exact form has been
        // handled above.
        double d = value ? double_of_value(value) : double_of_text(cell.text);
        // JSON has no literal for these: keep them as words.
        if (std::isnan(d))
            json.string("NaN");
        else if (std::isinf(d))
            json.string(d > 0 ? "Infinity" : "-Infinity");
        else
            json.number(shortest_number(d, kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT));
        return;
    }
    // Bytes as the server writes a bytea ("\x00410042"), a string that reads back as the same bytes.
    json.string(valid_utf8(cell.text).c_str());
}

}  // namespace

// Accepts an optional minus, at least one digit, then optionally a point with digits and an
// exponent with digits. "-12.5e+3" passes; "", "+5", ".5", "5.", "1e" and "NaN" do not. literal()
// relies on this before it writes text into PHP or Lua code without quotes.
bool is_number_literal(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && s[i] == '-') ++i;
    size_t digits = i;
    while (i < n && g_ascii_isdigit(s[i])) ++i;
    if (i == digits) return false;
    if (i < n && s[i] == '.') {
        size_t frac = ++i;
        while (i < n && g_ascii_isdigit(s[i])) ++i;
        if (i == frac) return false;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = i;
        while (i < n && g_ascii_isdigit(s[i])) ++i;
        if (i == exp) return false;
    }
    // The whole text must be used up, so "12 kg" or "1,000" is refused although it starts with
    // digits.
    return i == n;
}

// Makes a cell fit on one line of the tab-separated text: tabs and line breaks inside it become
// escapes, so those left in the output of as_text are separators. The backslash is doubled, which
// keeps a typed \n apart from an escaped line break.
std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t len = utf8_sequence(text.data() + i, text.size() - i);
            // A whole valid sequence is copied as it is. Otherwise only one byte is escaped and
            // the scan resumes at the next, so valid characters after a broken byte survive.
            if (len) {
                out.append(text.data() + i, len);
                i += len;
            } else {
                append_octal(out, c);
                ++i;
            }
            continue;
        }
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c < 0x20 || c == 0x7f)
                append_octal(out, c);
            else
                out += char(c);
        }
        ++i;
    }
    return out;
}

// Quotes a field only when it holds a double quote, a line break or the delimiter, and doubles the
// quotes inside: a"b becomes "a""b". The delimiter may be longer than one character and is
// searched for as a whole, so with ";" the text a,b stays unquoted.
std::string dsv_field(std::string_view text, std::string_view delimiter) {
    bool quote = text.find_first_of("\"\r\n") != std::string_view::npos ||
                 (!delimiter.empty() && text.find(delimiter) != std::string_view::npos);
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Writes a double-quoted PHP string. The dollar sign has to be escaped because PHP replaces
// variables inside such strings: "$5 or $name" would not read back as the same text. Bytes from
// 0x80 up are copied as they are.
std::string php_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '$': out += "\\$"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case 0x1b: out += "\\e"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                // Always two hex digits, the most PHP reads after \x: byte 1 followed by the
                // character 2 gives \x012, which still reads as two characters.
                std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

// Writes a double-quoted Lua string; line breaks must be escaped, since a bare one would leave the
// string unfinished.
std::string lua_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\v': out += "\\v"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                // Lua's escape is decimal and takes up to three digits, hence the padding: byte 1
                // followed by the character 2 gives \0012, where \12 would be read as a line feed.
                std::snprintf(buf, sizeof buf, "\\%03u", unsigned(c));
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

// A name that cannot stand bare is written as a bracketed string key, for example ["first name"].
std::string lua_key(std::string_view name) {
    if (is_lua_identifier(name)) return std::string(name);
    return "[" + lua_string(name) + "]";
}

std::string as_text(CellReader& reader, const Rows& rows) {
    std::string out;
    for (guint row : rows) {
        for (guint c = 0; c < reader.n_columns(); ++c) {
            if (c) out += '\t';
            Cell cell = reader.read(row, c);
            // The separator is already written, so a NULL leaves an empty field and the later
            // columns keep their places.
            if (cell.null) continue;
            // Bytes as the server writes a bytea ("\x0041"), which reads back as the same bytes: a row
            // still held as the server's text holds that text already.
            if (cell.value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(cell.value)) {
                GBytes* bytes = corvane_providers_contracts_value_binary_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(cell.value));
                gsize size = 0;
                const auto* data = bytes ? static_cast<const guint8*>(g_bytes_get_data(bytes, &size)) : nullptr;
                out += bytea_text(data, size);
            } else if (!cell.value && is_binary_kind(cell.kind)) {
                // Passed on without escape_text, which would double the backslash in front of the
                // x and spoil the form.
                out += cell.text;
            } else {
                out += escape_text(cell.text);
            }
        }
        out += '\n';
    }
    // Line breaks stand between rows only, so the last one is dropped; with no rows there is none
    // to drop.
    if (!out.empty()) out.pop_back();
    return out;
}

// Writes the header, the rows or both, as the action asks. A header alone ends without a line
// break, while each data row ends with one, unlike in as_text. NULL and empty text both give an
// empty field.
std::string as_dsv(CellReader& reader, const Rows& rows, std::string_view delimiter, Dsv action) {
    std::string out;
    // Without a delimiter the columns would run together, so nothing is written at all.
    if (delimiter.empty()) return out;
    if (action == Dsv::ColumnOnly || action == Dsv::ColumnData) {
        for (guint c = 0; c < reader.n_columns(); ++c) {
            if (c) out += delimiter;
            out += dsv_field(reader.column_name(c), delimiter);
        }
        if (action == Dsv::ColumnOnly) return out;
        out += '\n';
    }
    for (guint row : rows) {
        for (guint c = 0; c < reader.n_columns(); ++c) {
            if (c) out += delimiter;
            Cell cell = reader.read(row, c);
            if (!cell.null) out += dsv_field(cell.text, delimiter);
        }
        out += '\n';
    }
    return out;
}

std::string as_php(CellReader& reader, const Rows& rows) { return nested_list(reader, rows, Lang::Php); }
std::string as_lua(CellReader& reader, const Rows& rows) { return nested_list(reader, rows, Lang::Lua); }

// One row gives a bare object, several give an array of objects, and none gives an empty string
// rather than an empty array. Each member name is written just before its value, the order the two
// calls in the column loop must keep.
std::string as_json(CellReader& reader, const Rows& rows) {
    if (rows.empty()) return {};
    // Laid out as json-glib's pretty generator lays it out (indent 4), with numbers written as they
    // read back.
    brennic::JsonText json(4, ' ');
    const bool several = rows.size() > 1;
    if (several) json.begin_array();
    for (guint row : rows) {
        json.begin_object();
        for (guint c = 0; c < reader.n_columns(); ++c) {
            json.member(valid_utf8(reader.column_name(c)).c_str());
            add_json_value(json, reader.read(row, c), reader.column_decimal(c));
        }
        json.end_object();
    }
    if (several) json.end_array();
    return json.take();
}

// A cell as an SQL literal that gives the server back exactly what it holds ("NULL" for NULL): its
// value object, or the server's text of a row still held as text, through the database helper.
std::string sql_literal(const Cell& cell) {
    // A cell that does not exist in its row is written like a NULL one.
    if (!cell.exists || cell.null) return "NULL";
    // Both branches leave the Ref with one reference of its own: a held object is retained, the
    // new string object is adopted. The text is copied first because the constructor takes a C
    // string.
    Ref<ValueObject> value = cell.value ? retain(cell.value)
                                        : adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(
                                              corvane_providers_contracts_value_string_new(std::string(cell.text).c_str())));
    // The kind is passed beside the value because a cell held as text arrives as a string object
    // whatever its column's type is.
    CString literal(corvane_brennic_helpers_database_helper_format_sql_value(cell.kind, value.get()));
    // An array of amounts goes through numeric, as an amount does: the server's money input reads
    // the point by its lc_monetary.
    if (cell.money_array && literal && g_strcmp0(literal.get(), "NULL") != 0)
        return std::string(literal.get()) + "::pg_catalog.numeric[]::pg_catalog.money[]";
    return str_or(literal.get(), "NULL");
}

namespace {

// Gives the C helpers a NULL-terminated array of borrowed pointers. It holds only while the
// strings in the source vector stay unchanged, so it is made after the last name or value has been
// added.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const auto& t : texts) out.push_back(t.c_str());
    out.push_back(nullptr);
    return out;
}

}  // namespace

// Splits a comma-separated list of names, some of them in double quotes. Inside quotes commas and
// spaces belong to the name and a doubled quote stands for one: id, "a,""b""" gives id and a,"b".
// Bare names lose the spaces around them, and empty names are dropped, so a,,b gives two names.
std::vector<std::string> split_names(std::string_view list) {
    std::vector<std::string> names;
    size_t i = 0, n = list.size();
    while (i < n) {
        while (i < n && list[i] == ' ') ++i;
        if (i >= n) break;
        std::string name;
        if (list[i] == '"') {
            for (++i; i < n; ++i) {
                if (list[i] == '"') {
                    if (i + 1 < n && list[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    // Past the closing quote; whatever stands between it and the next comma is
                    // skipped. A quote that is never closed takes the rest of the list as its
                    // name.
                    ++i;
                    break;
                }
                name += list[i];
            }
            while (i < n && list[i] != ',') ++i;
        } else {
            size_t end = list.find(',', i);
            if (end == std::string_view::npos) end = n;
            name = std::string(list.substr(i, end - i));
            while (!name.empty() && name.back() == ' ') name.pop_back();
            i = end;
        }
        // Each turn ends at a comma or at the end of the list, and stepping over the comma here is
        // what keeps the loop moving when a name is empty.
        if (i < n && list[i] == ',') ++i;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Writes one statement per row, each on its own line. Names and values are gathered in parallel
// vectors, matching by index, then handed to the database helper, which builds the statement. The
// key checks come before any row is read, so a refusal never comes with part of the statements.
SqlCopy as_sql(CellReader& reader, const Rows& rows, Sql kind, const char* schema, const char* table,
               const std::vector<std::string>& keys, const std::vector<std::string>& identity,
               const std::vector<std::string>& generated) {
    SqlCopy result;
    std::vector<guint> key_columns;
    if (kind != Sql::Insert) {
        if (keys.empty()) {
            result.refusal = _("The table has no primary key or other key known, so its rows cannot be named in "
                               "UPDATE or DELETE statements.");
            return result;
        }
        for (const auto& key : keys) {
            gint at = reader.column_index(key);
            // All keys must be shown, not just some: with part of a composite key the WHERE
            // condition could match more rows than the one copied.
            if (at < 0) {
                CString text(g_strdup_printf(_("The key column \"%s\" is not among the columns shown, so the rows "
                                               "cannot be named in UPDATE or DELETE statements."),
                                             key.c_str()));
                result.refusal = text.get();
                return result;
            }
            key_columns.push_back(guint(at));
        }
    }
    auto is_key = [&](guint c) { return std::find(key_columns.begin(), key_columns.end(), c) != key_columns.end(); };
    auto computed = [&](guint c) { return std::find(generated.begin(), generated.end(), reader.column_name(c)) != generated.end(); };
    for (guint r : rows) {
        Ref<RowModel> made = reader.made_row(r);
        std::vector<std::string> names, values, where_names, where_values;
        bool fresh = made && corvane_providers_contracts_row_model_get_version(made.get()) == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
        // Borrowed from the made row, which the Ref above keeps alive through the column loop.
        // When present, it supplies the key values from before the user's changes; without it the
        // current cells are used.
        auto* loaded = made ? static_cast<RowModel*>(g_object_get_data(G_OBJECT(made.get()), "COLUMN.ROW")) : nullptr;
        for (guint c = 0; c < reader.n_columns(); ++c) {
            if (kind == Sql::Insert) {
                if (computed(c)) continue;
                // A new row's cells the user left alone hold placeholders: the table's defaults apply.
                if (fresh && !corvane_interface_data_grid_istorable_get_cell_edited(made.get(), gint(c))) continue;
                names.push_back(reader.column_name(c));
                values.push_back(sql_literal(reader.read(r, c)));
            } else if (is_key(c)) {
                // For a key changed from 5 to 7, the old value 5 goes into the condition and, in
                // an UPDATE, 7 is set below. A DELETE uses the old value as well, and a generated
                // key column still takes part in the condition though it is never set.
                std::string was = sql_literal(loaded ? reader.read_row(loaded, c) : reader.read(r, c));
                where_names.push_back(reader.column_name(c));
                where_values.push_back(was);
                // A key the user changed is set too: the row is found by its old value.
                if (kind == Sql::Update && loaded && !computed(c)) {
                    std::string now = sql_literal(reader.read(r, c));
                    // The literals are compared, not the objects, so a key that would be written
                    // the same way counts as unchanged.
                    if (now != was) {
                        names.push_back(reader.column_name(c));
                        values.push_back(now);
                    }
                }
            } else if (kind == Sql::Update && !computed(c)) {
                // Other columns are set whether or not the user changed them, so the UPDATE
                // carries the full row as shown.
                names.push_back(reader.column_name(c));
                values.push_back(sql_literal(reader.read(r, c)));
            }
        }
        auto n = pointers(names), v = pointers(values), wn = pointers(where_names), wv = pointers(where_values);
        CString text;
        switch (kind) {
        case Sql::Insert: {
            // PostgreSQL refuses an explicit value for an identity column generated always unless
            // the INSERT overrides it. The check looks at the names actually gathered, so a new
            // row whose identity cell was left alone gets the plain form.
            const bool overriding = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return std::find(identity.begin(), identity.end(), name) != identity.end();
            });
            text.reset(overriding ? corvane_brennic_helpers_database_helper_build_sql_insert_overriding(
                                        schema, table, n.data(), gint(names.size()), v.data(), gint(values.size()))
                                  : corvane_brennic_helpers_database_helper_build_sql_insert(schema, table, n.data(), gint(names.size()),
                                                                                            v.data(), gint(values.size())));
            break;
        }
        case Sql::Update:
            text.reset(corvane_brennic_helpers_database_helper_build_sql_update(schema, table, n.data(), gint(names.size()), v.data(),
                                                                               gint(values.size()), wn.data(), gint(where_names.size()),
                                                                               wv.data(), gint(where_values.size())));
            break;
        case Sql::Delete:
            text.reset(corvane_brennic_helpers_database_helper_build_sql_delete(schema, table, wn.data(), gint(where_names.size()),
                                                                               wv.data(), gint(where_values.size())));
            break;
        }
        // A helper that returns nothing or an empty string adds no blank line; the row is left out
        // and the others still follow.
        if (text && *text.get()) {
            result.text += text.get();
            result.text += '\n';
        }
    }
    return result;
}

}  // namespace corvane::quillet::grid::copy
