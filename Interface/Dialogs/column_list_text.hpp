// The texts that the column-list dialogs read and write (internal to libquillet): plain column-name
// lists, PostgreSQL element lists and quoted value lists. Quoted names, quoted collations,
// parenthesised expressions and string literals are read as one piece each, so a comma or a blank
// inside them never splits them; names come without their quotes and go back through the one
// identifier quoting of the core library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::ui::column_list {

// "a, b" or "a,\"x,y\"": the names in order, trimmed, without quotes; empty pieces are dropped. A bare
// name is taken as written (the table designer's lists keep case), a quoted one without its quotes.
std::vector<std::string> read_names(std::string_view text);
// The names joined by ","; a name that could not be read back bare (a comma, a double quote, blanks
// at either end) is written quoted.
std::string write_names(const std::vector<std::string>& names);

// One element of an index, exclusion or partition-key list:
//   name-or-expression [COLLATE [schema.]collation] [[schema.]opclass] [ASC|DESC] [NULLS FIRST|LAST] [WITH operator]
struct Element {
    std::string name;              // a column name without quotes, or an expression as written
    bool expression = false;       // `name` is SQL text written back as it is
    std::string collation_schema, collation_name;
    std::string operator_schema, operator_class;
    std::string order;             // "ASC", "DESC" or ""
    std::string nulls;             // "FIRST", "LAST" or ""
    std::string tail;              // what follows the element in an exclusion list ("WITH ="), written back as it is
    bool operator==(const Element&) const = default;
};
// The elements in order, one per comma at the outer level ("a,,b" gives three, the middle one
// empty). Bare words fold to lower case as the server folds them. A piece that does not read as an
// element is kept whole as an expression, so it is written back unchanged.
std::vector<Element> read_elements(std::string_view text);
// The elements with a name, joined by ", "; names quoted, expressions as written. Partition keys
// (`partition`) have no sort or nulls order.
std::string write_elements(const std::vector<Element>& elements, bool partition);

// "'a', 'b'": the values of a quoted list without their quotes (escapes resolved); a piece that is not
// one string literal is taken as written, trimmed.
std::vector<std::string> read_values(std::string_view text);
// The non-empty values as escaped literals joined by ", ".
std::string write_values(const std::vector<std::string>& values);

}  // namespace corvane::ui::column_list
