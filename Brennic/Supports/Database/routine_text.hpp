// Routine parameter texts (C++ only): "[mode] [name] type [= default] [=> test value]", as the
// catalogue filler writes them and the routine editor shows them. Cut with the SQL lexer, so a
// quoted default keeps its "=" and "=>", a multi-word, array or numeric(10,2) type stays whole, and
// every piece round-trips as the user wrote it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::brennic::routine {

struct Parameter {
    std::string mode;           // IN, OUT, INOUT, VARIADIC (upper case), or empty
    std::string name;           // as written (quoted or not); empty for an unnamed parameter
    std::string type;           // as written
    std::string default_value;  // the expression after "=" or DEFAULT
    std::string value;          // the test value after "=>"
    bool has_value = false;
};

Parameter parse(std::string_view text);
// "mode name type", the form ALTER, COMMENT and DROP take (no default, no test value).
std::string signature_item(const Parameter& p);
// "mode name type = default", the form CREATE takes.
std::string definition_item(const Parameter& p);
// Whether the parameter is passed in a call (everything but OUT).
bool is_input(const Parameter& p);
// The text without its test value ("=>" and what follows), trimmed.
std::string without_value(std::string_view text);

}  // namespace corvane::brennic::routine
