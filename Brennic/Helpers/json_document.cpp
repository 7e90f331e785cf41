#include "Brennic/Helpers/json_document.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace corvane::brennic {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at `p` (which has at least four bytes before `end`), or -1.
int hex4(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; i++) {
        const int h = hex_value(p[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// Member names are short: compared in place rather than through a call to strcmp.
bool same(const char* a, const char* b) {
    while (*a == *b) {
        if (!*a) return true;
        a++, b++;
    }
    return false;
}

// The bytes a string holds as they are: not a quote, a backslash or a control byte.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; c++) plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// What g_utf8_validate says of the `length` bytes at `text` (a NUL among them makes them invalid),
// with runs of ASCII checked eight bytes at a time: a model file is mostly ASCII, much of it
// indentation. A character of more than one byte is made of bytes of 0x80 and above only, so each
// run of such bytes between ASCII ones is handed to g_utf8_validate whole.
bool valid_utf8(const char* text, size_t length) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
    const char* p = text;
    const char* const end = text + length;
    while (p < end) {
        while (end - p >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p, sizeof v);
            if ((v & kHigh) || ((v - kOnes) & ~v & kHigh)) break;  // a byte of 0x80 or above, or a NUL
            p += 8;
        }
        if (p >= end) break;
        const auto c = static_cast<unsigned char>(*p);
        if (c == 0) return false;
        if (c < 0x80) {
            p++;
            continue;
        }
        const char* run = p;
        while (p < end && static_cast<unsigned char>(*p) >= 0x80) p++;
        if (!g_utf8_validate(run, gssize(p - run), nullptr)) return false;
    }
    return true;
}

}  // namespace

JsonDocument::Result JsonDocument::parse(char* text, size_t length) {
    values_.clear();
    pending_.clear();
    drop_strings();
    too_deep_ = false;
    root_ = Value();
    // json-glib refuses text that is not UTF-8 (a NUL byte included) with an error of its own.
    if (!valid_utf8(text, length)) return Result::Other;
    // Room for the values of a typical document at once: growing copies them all over.
    values_.reserve(length / 16);
    p_ = text;
    end_ = text + length;
    skip_space();
    if (p_ >= end_ || *p_ != '{') return Result::Other;
    if (!value(0)) return too_deep_ ? Result::TooDeep : Result::Other;
    skip_space();
    if (p_ != end_) return Result::Other;
    root_ = pending_.back();
    pending_.clear();
    return Result::Ok;
}

// A string at p_ (its opening quote), decoded in place and NUL-terminated.
bool JsonDocument::string(const char*& out) {
    char* start = ++p_;
    char* w = start;
    for (;;) {
        // The plain run up to the next quote, backslash or control byte.
        char* run = p_;
        // The NUL after the text is no plain byte either, and the text holds none (see parse).
        while (kPlain[static_cast<unsigned char>(*p_)]) p_++;
        if (w != run) std::memmove(w, run, size_t(p_ - run));
        w += p_ - run;
        if (p_ >= end_) return false;
        if (*p_ == '"') {
            *w = '\0';
            p_++;
            out = start;
            return true;
        }
        if (*p_ != '\\') return false;  // a raw control byte
        if (++p_ >= end_) return false;
        switch (*p_++) {
        case '"': *w++ = '"'; break;
        case '\\': *w++ = '\\'; break;
        case '/': *w++ = '/'; break;
        case 'b': *w++ = '\b'; break;
        case 'f': *w++ = '\f'; break;
        case 'n': *w++ = '\n'; break;
        case 'r': *w++ = '\r'; break;
        case 't': *w++ = '\t'; break;
        case 'u': {
            int cp = hex4(p_, end_);
            if (cp <= 0) return false;  // not four digits, or a NUL that would cut the string
            p_ += 4;
            if (cp >= 0xdc00 && cp <= 0xdfff) return false;
            if (cp >= 0xd800 && cp <= 0xdbff) {
                if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
                const int low = hex4(p_ + 2, end_);
                if (low < 0xdc00 || low > 0xdfff) return false;
                p_ += 6;
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
            }
            // Never longer than the escape it replaces.
            w += g_unichar_to_utf8(gunichar(cp), w);
            break;
        }
        default: return false;
        }
    }
}

bool JsonDocument::number(Value& v) {
    char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) p_++;
    if (p_ >= end_ || !is_digit(*p_)) return false;
    if (*p_ == '0') {
        p_++;
        if (p_ < end_ && is_digit(*p_)) return false;  // a leading zero
    } else {
        while (p_ < end_ && is_digit(*p_)) p_++;
    }
    bool real = false;
    if (p_ < end_ && *p_ == '.') {
        real = true;
        p_++;
        if (p_ >= end_ || !is_digit(*p_)) return false;
        while (p_ < end_ && is_digit(*p_)) p_++;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        real = true;
        p_++;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) p_++;
        if (p_ >= end_ || !is_digit(*p_)) return false;
        while (p_ < end_ && is_digit(*p_)) p_++;
    }
    if (real) {
        // The text ends with a NUL after the last byte, so the conversion stops at end_ at the latest.
        char* stop = nullptr;
        const double d = g_ascii_strtod(start, &stop);
        if (stop != p_) return false;
        v.kind = Kind::Real;
        v.real = d;
        return true;
    }
    const guint64 limit = negative ? guint64(std::numeric_limits<gint64>::max()) + 1
                                   : guint64(std::numeric_limits<gint64>::max());
    guint64 magnitude = 0;
    for (const char* d = start + (negative ? 1 : 0); d < p_; d++) {
        const guint64 digit = guint64(*d - '0');
        if (magnitude > (limit - digit) / 10) return false;  // json-glib wraps such numbers around
        magnitude = magnitude * 10 + digit;
    }
    v.kind = Kind::Integer;
    v.integer = negative ? gint64(0 - magnitude) : gint64(magnitude);
    return true;
}

bool JsonDocument::value(int depth) {
    skip_space();
    if (p_ >= end_) return false;
    Value v;
    const char c = *p_;
    if (c == '{' || c == '[') {
        if (depth >= kMaxDepth) {
            too_deep_ = true;
            return false;
        }
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        p_++;
        const size_t start = pending_.size();
        skip_space();
        if (p_ < end_ && *p_ == close) {
            p_++;
        } else {
            for (;;) {
                const char* key = nullptr;
                if (object) {
                    skip_space();
                    if (p_ >= end_ || *p_ != '"' || !string(key)) return false;
                    skip_space();
                    if (p_ >= end_ || *p_ != ':') return false;
                    p_++;
                }
                if (!value(depth + 1)) return false;
                pending_.back().key = key;
                skip_space();
                if (p_ >= end_) return false;
                if (*p_ == ',') {
                    p_++;
                    continue;
                }
                if (*p_ != close) return false;
                p_++;
                break;
            }
        }
        const size_t count = pending_.size() - start;
        if (count > std::numeric_limits<std::uint32_t>::max()) return false;
        v.kind = object ? Kind::Object : Kind::Array;
        v.first = values_.size();
        v.count = std::uint32_t(count);
        if (!values_.append(pending_.data() + start, pending_.data() + pending_.size())) return false;
        pending_.resize(start);
        if (object && count > 1) {
            // json-glib keeps the last value of a member named twice at the place of the first.
            const Value* first = values_.data() + v.first;
            if (count <= 32) {
                for (size_t i = 1; i < count; i++)
                    for (size_t j = 0; j < i; j++)
                        if (same(first[i].key, first[j].key)) return false;
            } else {
                std::vector<const char*> keys;
                keys.reserve(count);
                for (size_t i = 0; i < count; i++) keys.push_back(first[i].key);
                std::sort(keys.begin(), keys.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
                for (size_t i = 1; i < count; i++)
                    if (same(keys[i], keys[i - 1])) return false;
            }
        }
    } else if (c == '"') {
        v.kind = Kind::String;
        if (!string(v.string)) return false;
    } else if (c == 't' || c == 'f' || c == 'n') {
        const char* word = c == 't' ? "true" : c == 'f' ? "false" : "null";
        const size_t n = std::strlen(word);
        if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        v.kind = c == 'n' ? Kind::Null : Kind::Boolean;
        v.boolean = c == 't';
    } else if (c == '-' || is_digit(c)) {
        if (!number(v)) return false;
    } else {
        return false;
    }
    pending_.push_back(v);
    return true;
}

const JsonDocument::Value* JsonDocument::member(const Value& object, const char* name) const {
    if (object.kind != Kind::Object) return nullptr;
    for (const Value* m = begin(object); m != end(object); m++)
        if (same(m->key, name)) return m;
    return nullptr;
}

JsonNode* JsonDocument::to_node(const Value& value) const {
    switch (value.kind) {
    case Kind::Null: return json_node_new(JSON_NODE_NULL);
    case Kind::Boolean: return json_node_init_boolean(json_node_alloc(), value.boolean);
    case Kind::Integer: return json_node_init_int(json_node_alloc(), value.integer);
    case Kind::Real: return json_node_init_double(json_node_alloc(), value.real);
    case Kind::String: return json_node_init_string(json_node_alloc(), value.string);
    case Kind::Array: {
        JsonArray* array = json_array_sized_new(value.count);
        for (const Value* v = begin(value); v != end(value); v++) json_array_add_element(array, to_node(*v));
        JsonNode* node = json_node_init_array(json_node_alloc(), array);
        json_array_unref(array);
        return node;
    }
    case Kind::Object: {
        JsonObject* object = json_object_new();
        for (const Value* v = begin(value); v != end(value); v++) json_object_set_member(object, v->key, to_node(*v));
        JsonNode* node = json_node_init_object(json_node_alloc(), object);
        json_object_unref(object);
        return node;
    }
    }
    return json_node_new(JSON_NODE_NULL);
}

}  // namespace corvane::brennic
