// JsonDocument reads plain JSON to the tree json-glib's parser makes of it, and leaves every other
// text to json-glib.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Brennic/Helpers/json_document.hpp"
#include "Common/ref.hpp"

using corvane::brennic::JsonDocument;

namespace {

// Both sides of a comparison go through this one writer, so a difference in the text is a
// difference between the trees and not one of layout.
std::string compact(JsonNode* node) {
    gchar* text = json_to_string(node, FALSE);
    std::string out = text;
    g_free(text);
    return out;
}

// What json-glib's parser makes of `text`, written compactly ("" when it fails or has no root).
std::string json_glib(const std::string& text) {
    auto parser = corvane::adopt(json_parser_new());
    if (!json_parser_load_from_data(parser.get(), text.data(), gssize(text.size()), nullptr)) return "";
    // The root belongs to the parser, so it is written out here, before the parser is released on
    // return.
    JsonNode* root = json_parser_get_root(parser.get());
    return root ? compact(root) : "";
}

// Hands over the string's own writable buffer, so a caller that still needs the original text must
// use it first or parse a copy. The length is explicit, so a NUL byte inside the text does not end
// it early.
JsonDocument::Result parse(JsonDocument& doc, std::string& text) { return doc.parse(text.data(), text.size()); }

}  // namespace

TEST(JsonDocument, ReadsPlainJsonAsJsonGlibDoes) {
    std::vector<std::string> texts = {
        "{}",
        " \t\r\n{ \"a\" : [ ] , \"b\":{ } }\n",
        R"({"s": "plain", "e": "\"\\\/\b\f\n\r\t", "u": "\u00e9\u20AC\u0001\u001f\u007f", "pair": "\ud83d\ude00 \uD834\uDD1E"})",
        "{\"raw\": \"é ✓ 😀 \x7f\", \"\": \"empty key\", \"ke\\u0079\": \"escaped key\", \"k\\\"q\": 1}",
        R"({"i": [0, -0, 1, -1, 42, 9223372036854775807, -9223372036854775808, 2147483648, -2147483649, 4294967295]})",
        R"({"d": [0.0, -0.0, 1.5, -1.5, 1e5, 1E+5, 1e-3, 2.5E-3, 0.30000000000000004, 17.25, 123.456e-7, 5e-324, 1.7976931348623157e308, 1e400, -1e400, 0.0010000000000000000208]})",
        R"({"l": [true, false, null, "x", 1, 1.0, [], {}, [[[]]], {"a": {"b": {"c": null}}}]})",
        R"({"nodes": [{"kind": 1, "name": "t", "table": {"columns": [{"name": "id"}], "attributes": {"OWNER": "me"}}}], "version": "1.0.0.0"})",
    };
    // Numbers as the model writer writes them, many at random.
    std::mt19937_64 random(7);
    std::string numbers = "{\"n\": [";
    for (int i = 0; i < 300; i++) {
        char text[64];
        // A fraction from 0 up to 1 is scaled by a power of two between -100 and 99, and every
        // second number is negative. This mixes tiny and huge values with long fractions.
        const double d = std::ldexp(double(random() % 1000000007) / 1000000007.0, int(random() % 200) - 100) *
                         (i % 2 ? -1 : 1);
        // 17 significant digits are enough to name any double exactly, so neither parser can blame
        // a mismatch on rounding in the text.
        std::snprintf(text, sizeof text, "%s%.17g", i ? ", " : "", d);
        numbers += text;
    }
    texts.push_back(numbers + "]}");
    for (std::string text : texts) {
        SCOPED_TRACE(text);
        // Taken before the parse, which gets the writable buffer. The check that it is not empty
        // matters because json_glib returns "" on failure, which would leave nothing to compare
        // with.
        const std::string expected = json_glib(text);
        ASSERT_FALSE(expected.empty());
        JsonDocument doc;
        ASSERT_EQ(parse(doc, text), JsonDocument::Result::Ok);
        // The node made here belongs to the test and is released at the end of each round.
        JsonNode* node = doc.to_node(doc.root());
        EXPECT_EQ(compact(node), expected);
        json_node_unref(node);
    }
}

// Each text must give Other, neither Ok nor TooDeep. Some are json-glib's extensions to JSON, some
// are broken, and some are valid JSON that is still left alone, such as an array at the root or a
// repeated name. 9223372036854775808 is one more than a signed 64-bit integer holds. The text with
// a NUL inside is built with its length of 11, since a plain literal would stop after the closing
// brace.
TEST(JsonDocument, LeavesWhatJsonGlibReadsItsOwnWayToIt) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        "[{\"kind\": 1}]",
        "\"text\"",
        "{\"a\": 1 /* comment */}",
        "{'a': 1}",
        "{\"a\": 0x10}",
        "{\"a\": 01}",
        "{\"a\": 1.}",
        "{\"a\": .5}",
        "{\"a\": +1}",
        "{\"a\": -}",
        "{\"a\": 1e}",
        "{\"a\": 9223372036854775808}",
        "{\"a\": -9223372036854775809}",
        "{\"a\": 123456789012345678901234}",
        "{\"a\": NaN}",
        "{\"a\": True}",
        "{\"a\": nul}",
        "{\"a\": truex}",
        "{\"a\": 1,}",
        "{\"a\": [1, 2,]}",
        "{\"a\" 1}",
        "{a: 1}",
        "{\"a\": \"x\ty\"}",
        "{\"a\": \"x\ny\"}",
        "{\"a\": \"x\\u0000y\"}",
        "{\"a\": \"\\ud800\"}",
        "{\"a\": \"\\udc00\"}",
        "{\"a\": \"\\ud800\\u0041\"}",
        "{\"a\": \"\\u12\"}",
        "{\"a\": \"\\q\"}",
        "{\"a\": \"unterminated}",
        "{\"a\": 1, \"b\": 2, \"a\": 3}",
        "\xef\xbb\xbf{\"a\": 1}",
        "{\"a\": 1} x",
        "{\"a\": 1} {}",
        "{\"a\": \"x\xff\"}",
        "{\"a\": \"\xc3\"}",
        std::string("{\"a\": 1}\0xx", 11),
        "{\"a\": [1, 2}",
        "{\"a\":\v1}",
    };
    for (std::string text : texts) {
        SCOPED_TRACE(text);
        JsonDocument doc;
        EXPECT_EQ(parse(doc, text), JsonDocument::Result::Other);
    }
    // A member named twice among many is found too.
    std::string many = "{";
    // Writes m0 to m39 with their own numbers as values; the line after it adds m17 again, so the
    // repeat stands 23 places after the first one and is not a neighbour.
    for (int i = 0; i < 40; i++) many += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    many += "\"m17\": 0}";
    JsonDocument doc;
    EXPECT_EQ(parse(doc, many), JsonDocument::Result::Other);
}

TEST(JsonDocument, RefusesNestingDeeperThanItsLimit) {
    // The outer object counts as a level too. With kMaxDepth - 1 arrays the text is exactly
    // kMaxDepth containers deep and fits; one more array is refused. The text with 200000 arrays
    // must get the same plain answer and not run out of stack.
    auto nested = [](int depth) {
        return "{\"a\": " + std::string(size_t(depth), '[') + std::string(size_t(depth), ']') + "}";
    };
    JsonDocument doc;
    std::string fits = nested(JsonDocument::kMaxDepth - 1), deep = nested(JsonDocument::kMaxDepth), deeper = nested(200000);
    EXPECT_EQ(parse(doc, fits), JsonDocument::Result::Ok);
    EXPECT_EQ(parse(doc, deep), JsonDocument::Result::TooDeep);
    EXPECT_EQ(parse(doc, deeper), JsonDocument::Result::TooDeep);
}

TEST(JsonDocument, FindsMembersAndWalksContainersInOrder) {
    std::string text = R"({"b": [3, "x", null], "a": {"k": true}})";
    JsonDocument doc;
    ASSERT_EQ(parse(doc, text), JsonDocument::Result::Ok);
    const JsonDocument::Value& root = doc.root();
    // Members keep the order of the text: "b" comes first here although "a" sorts before it.
    ASSERT_EQ(root.count, 2u);
    EXPECT_STREQ(doc.begin(root)->key, "b");
    const JsonDocument::Value* b = doc.member(root, "b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->kind, JsonDocument::Kind::Array);
    std::vector<JsonDocument::Kind> kinds;
    // The children of a container lie next to each other, so a plain pointer walks from begin to
    // end, and begin plus 1 is the second child.
    for (const auto* v = doc.begin(*b); v != doc.end(*b); v++) kinds.push_back(v->kind);
    EXPECT_EQ(kinds, (std::vector<JsonDocument::Kind>{JsonDocument::Kind::Integer, JsonDocument::Kind::String,
                                                       JsonDocument::Kind::Null}));
    EXPECT_EQ(doc.begin(*b)->integer, 3);
    EXPECT_STREQ((doc.begin(*b) + 1)->string, "x");
    const JsonDocument::Value* k = doc.member(*doc.member(root, "a"), "k");
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->boolean);
    EXPECT_EQ(doc.member(root, "missing"), nullptr);
    EXPECT_EQ(doc.member(*b, "b"), nullptr);  // an array has no members
}

// Text that is no UTF-8 is left to json-glib (which refuses it), wherever the bad bytes stand in
// runs of ASCII of any length: the same answer as g_utf8_validate over the whole text.
TEST(JsonDocument, TakesTextAsUtf8ExactlyWhenGlibDoes) {
    // Whole characters stand beside cut-off sequences, lone continuation bytes, an overlong form,
    // a surrogate, a code point above U+10FFFF and a NUL. Neighbours can join: "\xc3" followed
    // directly by "\xa9" is a valid é. That is why validity is asked of GLib for the finished text
    // and not worked out from the fragments.
    const std::vector<std::string> fragments = {
        "a", "        ", "é", "中国", "😀", "\xc3", "\xa9", "\xe4\xb8", "\xf0\x9f\x98", "\xc0\xaf", "\xed\xa0\x80",
        "\xf4\x90\x80\x80", "\xff", "\xfe", std::string(1, '\0'), "\xc3\xa9\xc3", "\x80\x80", "xyz12345",
    };
    std::mt19937 random(7);
    // Each text gets 0 to 6 fragments, each after 0 to 17 spaces, so bad bytes land at many
    // different offsets.
    std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1), count(0, 6), pad(0, 17);
    int valid = 0, invalid = 0;
    for (int i = 0; i < 3000; i++) {
        std::string inner;
        const size_t n = count(random);
        for (size_t k = 0; k < n; k++) inner += std::string(pad(random), ' ') + fragments[pick(random)];
        std::string text = "{\"k\": \"" + inner + "\",\n" + std::string(pad(random), ' ') + "\"n\": 1}";
        // No fragment holds a quote, a backslash or a control character other than NUL, so UTF-8
        // alone decides the outcome. Given an explicit length, g_utf8_validate refuses a NUL as
        // well.
        const bool utf8 = g_utf8_validate(text.data(), gssize(text.size()), nullptr);
        (utf8 ? valid : invalid)++;
        JsonDocument doc;
        std::string copy = text;
        const JsonDocument::Result result = parse(doc, copy);
        EXPECT_EQ(result == JsonDocument::Result::Ok, utf8) << i;
        if (result == JsonDocument::Result::Ok) {
            // A text that got this far holds no NUL, so comparing C strings covers the whole
            // value.
            EXPECT_STREQ(doc.member(doc.root(), "k")->string, inner.c_str()) << i;
            JsonNode* node = doc.to_node(doc.root());
            EXPECT_EQ(compact(node), json_glib(text)) << i;
            json_node_unref(node);
        }
    }
    // Guards against a lopsided run, in which nearly all texts fall on one side and the comparison
    // proves little.
    EXPECT_GT(valid, 100);
    EXPECT_GT(invalid, 100);
}
