// One element of an index as the General page edits it (C++ only, internal to libquillet): a column
// or an expression, then optionally COLLATE and a collation, an operator class, ASC or DESC, and
// NULLS FIRST or LAST. Parts are read with the SQL lexer, so quoted names, strings and expressions
// in parentheses stay whole; a cell change rewrites its own part and keeps the others as written.
#pragma once

#include <string>

namespace corvane::ui::index {

struct Element {
    std::string name;   // column or expression, as written
    std::string rule;   // collation
    std::string klass;  // operator class
    std::string order;  // ASC or DESC, as written
    std::string null;   // FIRST or LAST, as written
};

enum class Part { Name, Rule, Class, Order, Null };

Element parse(const std::string& text);
std::string compose(const Element& element);
// The element with `part` set to `value` (empty removes it).
std::string with_part(const std::string& text, Part part, const std::string& value);
// A name picked from a list, written as SQL reads it: kept when it is a plain lower-case name,
// double-quoted otherwise.
std::string column_ref(const std::string& name);
// The name a column part stands for: the name inside its quotes, or the text as written.
std::string column_name(const std::string& part);

}  // namespace corvane::ui::index
