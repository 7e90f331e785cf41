// JSON text written straight into a string, laid out exactly as json-glib's pretty generator lays
// out the same tree (C++ only). Large documents (a model file holds thousands of catalogue
// descriptions) are written this way without building a JsonNode tree and generating it after.
#pragma once

#include <json-glib/json-glib.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::brennic {

// `text` as a JSON string (quotes included) at the end of `out`, every control character escaped.
void append_json_string(std::string& out, std::string_view text);

class JsonText {
public:
    // `indent` characters of `indent_char` per level, as json_generator_set_indent/_indent_char.
    explicit JsonText(guint indent = 2, char indent_char = ' ') : indent_(indent), indent_char_(indent_char) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the member whose value comes next (inside an object).
    void member(const char* name);
    void string(const char* value);  // NULL is written as null, as json-glib does
    void integer(gint64 value);
    void boolean(bool value);
    void real(double value);
    // A number written as `literal` stands, which must be a JSON number ("-1234.56", "1e+308").
    void number(std::string_view literal);
    void null();
    // A json-glib tree written in place. `replace` may write a node of its own choosing instead
    // (it returns true when it did) and is asked for every node of the tree.
    void node(JsonNode* node, const std::function<bool(JsonNode*)>& replace = nullptr);

    void reserve(size_t bytes) { text_.reserve(bytes); }
    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

private:
    struct Level {
        bool object;
        guint count;
    };
    void value_start();
    void indent(size_t level);
    void escaped(const char* s);

    guint indent_;
    char indent_char_;
    std::string text_;
    std::vector<Level> levels_;
    std::string pending_;
};

}  // namespace corvane::brennic
