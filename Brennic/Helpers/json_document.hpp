// JSON text read into a compact tree in one pass (C++ only), for large documents such as model
// files: json-glib's parser makes a hash table per object and scans token by token, which costs
// many times more than the reading itself.
//
// It reads only plain JSON that json-glib reads to the same tree: the same strings (escapes and
// surrogate pairs), integers that fit 64 bits as integers, other numbers through g_ascii_strtod as
// json-glib does. What json-glib reads in its own way (comments, single quotes, hexadecimal or
// over-long numbers, raw control characters, "\u0000", a member named twice, a root that is no
// object, text after the root…) is answered with `Result::Other`, so that the caller hands that
// text to json-glib and gets its result, errors included (after the check every JSON text from
// outside passes: corvane::dravon::check_json_text).
#pragma once

#include <json-glib/json-glib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Brennic/Helpers/populated_memory.hpp"
#include "Brennic/Helpers/shared_strings.hpp"

namespace corvane::brennic {

class JsonDocument {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Real, String, Array, Object };

    struct Value {
        Kind kind = Kind::Null;
        bool boolean = false;
        std::uint32_t count = 0;     // of an array's or object's children
        const char* key = nullptr;   // of an object member
        union {
            gint64 integer;
            double real;
            const char* string;    // NUL-terminated, valid UTF-8 without NUL inside
            std::uint64_t first;   // of an array's or object's children in `values_`
        };
        Value() : integer(0) {}
    };

    enum class Result { Ok, Other, TooDeep };

    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;
    ~JsonDocument() { drop_strings(); }

    // The deepest nesting of arrays and objects read here; deeper text is refused (`TooDeep`)
    // instead of recursing into it, here or in json-glib.
    static constexpr int kMaxDepth = 512;

    // Reads the `length` bytes at `text`, which are followed by a NUL byte. Strings are decoded in
    // place: the text is changed, and must stay while the document is used.
    Result parse(char* text, size_t length);

    const Value& root() const { return root_; }
    const Value* begin(const Value& container) const { return values_.data() + container.first; }
    const Value* end(const Value& container) const { return values_.data() + container.first + container.count; }
    // The member of `object` named `name`, or null.
    const Value* member(const Value& object, const char* name) const;
    // A json-glib tree of `value` (a new node).
    JsonNode* to_node(const Value& value) const;

    // Where what is made from this document keeps the strings it copies out of it (each holder
    // taking a reference): one set per parsed text.
    SharedStrings& shared_strings() const {
        if (!strings_) strings_ = SharedStrings::create();
        return *strings_;
    }

private:
    bool value(int depth);
    bool string(const char*& out);
    bool number(Value& v);
    // Pretty-printed text is mostly indentation: runs of spaces are passed eight bytes at a time.
    void skip_space() {
        constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
        for (;;) {
            if (end_ - p_ >= 8) {
                std::uint64_t v;
                std::memcpy(&v, p_, sizeof v);
                const std::uint64_t other = v ^ kSpaces;  // zero bytes where there are spaces
                if (other == 0) {
                    p_ += 8;
                    continue;
                }
                p_ += (std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other)) / 8;
            }
            if (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
                p_++;
                continue;
            }
            return;
        }
    }

    char* p_ = nullptr;
    char* end_ = nullptr;
    bool too_deep_ = false;
    PopulatedArray<Value> values_;  // children of arrays and objects, each container's together
    std::vector<Value> pending_;  // values of the containers being read
    Value root_;
    mutable SharedStrings* strings_ = nullptr;

    void drop_strings() {
        if (strings_) strings_->unref();
        strings_ = nullptr;
    }
};

}  // namespace corvane::brennic
