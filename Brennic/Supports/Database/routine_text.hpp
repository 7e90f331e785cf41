// Routine parameter texts (C++ only): "[mode] [name] type [= default] [=> test value]", as the
// catalogue filler writes them and the routine editor shows them. Cut with the SQL lexer, so a
// quoted default keeps its "=" and "=>", a multi-word, array or numeric(10,2) type stays whole, and
// every part round-trips as the user wrote it.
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

// The text of a parameter: mode, name, type, "= default" and "=> value", each only when present,
// joined by one blank.
std::string compose(const Parameter& p);

// The five cells of the editor's parameter grid.
enum class Part { Mode, Name, Type, Default, Value };
// `text` with one part replaced by `content` (trimmed; empty removes the part), every other part
// kept as written. An empty text given anything but a name gets the name "unnamed", so that it
// stays a parameter.
std::string with_part(std::string_view text, Part part, std::string_view content);
// The collapsed row texts: "(a integer, b text = 1)" (each parameter without its test value) and
// "(5, _)" (each test value, "_" for none); "()" for no parameters.
std::string parameter_list_text(const std::vector<std::string>& parameters);
std::string test_value_list_text(const std::vector<std::string>& parameters);

}  // namespace corvane::brennic::routine
