#include "Brennic/Helpers/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace corvane::brennic {

void JsonText::indent(size_t level) { text_.append(level * indent_, indent_char_); }

namespace {

// Quotes and backslashes, the usual short escapes, every other byte below 0x20 and DEL as \u00XX
// (JSON takes no control character raw); everything else (bytes of UTF-8 sequences) as it stands.
// json-glib's own generator leaves 0x1f raw, which strict readers refuse. The bytes written
// escaped are looked up in a table: most text has none.
struct EscapeTable {
    bool escaped[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; c++) escaped[c] = true;
        escaped['"'] = escaped['\\'] = escaped[0x7f] = true;
    }
};
constexpr EscapeTable kEscape;

void append_escaped(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t run = 0;
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = bytes[i];
        if (!kEscape.escaped[c]) continue;
        const char* short_escape = nullptr;
        switch (c) {
        case '"': short_escape = "\\\""; break;
        case '\\': short_escape = "\\\\"; break;
        case '\b': short_escape = "\\b"; break;
        case '\f': short_escape = "\\f"; break;
        case '\n': short_escape = "\\n"; break;
        case '\r': short_escape = "\\r"; break;
        case '\t': short_escape = "\\t"; break;
        default: break;
        }
        out.append(s.data() + run, i - run);
        run = i + 1;
        if (short_escape) {
            out.append(short_escape);
        } else {
            const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(u, sizeof u);
        }
    }
    out.append(s.data() + run, n - run);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    append_escaped(out, text);
    out.push_back('"');
}

void JsonText::escaped(const char* s) { append_escaped(text_, s); }

void JsonText::value_start() {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    text_.append(level.count ? ",\n" : "\n");
    indent(levels_.size());
    if (level.object) {
        text_.push_back('"');
        escaped(pending_.c_str());
        text_.append("\" : ");
    }
    level.count++;
}

void JsonText::member(const char* name) { pending_ = name ? name : ""; }

void JsonText::begin_object() {
    value_start();
    text_.push_back('{');
    levels_.push_back({true, 0});
}

void JsonText::end_object() {
    const Level level = levels_.back();
    levels_.pop_back();
    // An empty object keeps its closing brace's indentation on the same line: "{    }".
    if (level.count) text_.push_back('\n');
    indent(levels_.size());
    text_.push_back('}');
}

void JsonText::begin_array() {
    value_start();
    text_.push_back('[');
    levels_.push_back({false, 0});
}

void JsonText::end_array() {
    const Level level = levels_.back();
    levels_.pop_back();
    // An empty array is "[]".
    if (!level.count) {
        text_.push_back(']');
        return;
    }
    text_.push_back('\n');
    indent(levels_.size());
    text_.push_back(']');
}

void JsonText::string(const char* value) {
    value_start();
    if (!value) {
        text_.append("null");
        return;
    }
    text_.push_back('"');
    escaped(value);
    text_.push_back('"');
}

void JsonText::integer(gint64 value) {
    value_start();
    char buf[24];
    text_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void JsonText::boolean(bool value) {
    value_start();
    text_.append(value ? "true" : "false");
}

// The shortest text that reads back as the same number, with ".0" added when it has neither a
// point nor an exponent (3 as 3.0, as json-glib writes it; 1e+21 as it stands, where json-glib
// writes 1e+21.0, which no JSON reader takes, json-glib's own included). JSON has no number for
// NaN and the infinities: they are written as null.
void JsonText::real(double value) {
    value_start();
    if (!std::isfinite(value)) {
        text_.append("null");
        return;
    }
    // A whole number well inside the 17 significant digits prints as its digits ("%.17g" has no
    // exponent there); -0 keeps its sign through the general way.
    if (std::fabs(value) < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
        char buf[32];
        char* end = std::to_chars(buf, buf + sizeof buf, gint64(value)).ptr;
        *end++ = '.';
        *end++ = '0';
        text_.append(buf, end);
        return;
    }
    char buf[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_dtostr(buf, sizeof buf, value);
    text_.append(buf);
    if (!std::strpbrk(buf, ".eE")) text_.append(".0");
}

void JsonText::number(std::string_view literal) {
    value_start();
    text_.append(literal);
}

void JsonText::null() {
    value_start();
    text_.append("null");
}

void JsonText::node(JsonNode* node, const std::function<bool(JsonNode*)>& replace) {
    if (replace && replace(node)) return;
    switch (JSON_NODE_TYPE(node)) {
    case JSON_NODE_OBJECT: {
        JsonObject* object = json_node_get_object(node);
        begin_object();
        // Members in the order they were set, as the generator writes them.
        JsonObjectIter iter;
        json_object_iter_init_ordered(&iter, object);
        const char* name = nullptr;
        JsonNode* value = nullptr;
        while (json_object_iter_next_ordered(&iter, &name, &value)) {
            member(name);
            this->node(value, replace);
        }
        end_object();
        return;
    }
    case JSON_NODE_ARRAY: {
        JsonArray* array = json_node_get_array(node);
        begin_array();
        const guint n = json_array_get_length(array);
        for (guint i = 0; i < n; i++) this->node(json_array_get_element(array, i), replace);
        end_array();
        return;
    }
    case JSON_NODE_VALUE:
        switch (json_node_get_value_type(node)) {
        case G_TYPE_INT64: integer(json_node_get_int(node)); return;
        case G_TYPE_DOUBLE: real(json_node_get_double(node)); return;
        case G_TYPE_BOOLEAN: boolean(json_node_get_boolean(node)); return;
        case G_TYPE_STRING: string(json_node_get_string(node)); return;
        default: null(); return;
        }
    case JSON_NODE_NULL:
        null();
        return;
    }
}

}  // namespace corvane::brennic
