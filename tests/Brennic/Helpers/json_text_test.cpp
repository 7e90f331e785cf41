// JsonText lays a document out byte for byte as json-glib's pretty generator does.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <cmath>
#include <string>
#include <vector>

#include "Brennic/Helpers/json_text.hpp"
#include "Common/ref.hpp"

using corvane::brennic::JsonText;

namespace {

// json-glib's text, with its two departures from JSON mended: a number with an exponent gets no ".0"
// ("1e+21.0" is no JSON number, and json-glib's own parser refuses it), and the control character
// 0x1f, which json-glib writes raw, is escaped as every other one is.
std::string generated(JsonNode* root, guint indent) {
    auto generator = corvane::adopt(json_generator_new());
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), indent);
    json_generator_set_indent_char(generator.get(), ' ');
    json_generator_set_root(generator.get(), root);
    gchar* text = json_generator_to_data(generator.get(), nullptr);
    std::string out = text;
    g_free(text);
    // Compiled once and kept for the life of the process. The raw flag is needed because the test
    // strings hold bytes that are not valid UTF-8. The pattern turns 1e+21.0 into 1e+21, but it
    // runs over the whole text, strings included, so a tree compared here must not hold a string
    // such as "e+5.0".
    static const GRegex* exponent = g_regex_new("(e[-+][0-9]+)\\.0", G_REGEX_RAW, GRegexMatchFlags(0), nullptr);
    corvane::CString mended(g_regex_replace(exponent, out.c_str(), -1, 0, "\\1", GRegexMatchFlags(0), nullptr));
    std::string json;
    // Stopping at the first NUL loses nothing, because the test strings start at byte 1.
    for (const char* c = mended.get(); *c; ++c) {
        if (*c == '\x1f') json += "\\u001f";
        else json += *c;
    }
    return json;
}

// Every byte from 1 to 255 in a string and in a member name, numbers of every kind, empty and
// nested containers at several depths.
JsonNode* tricky_tree() {
    auto b = corvane::adopt(json_builder_new());
    JsonBuilder* builder = b.get();
    std::string bytes;
    // The counter is an int because a char could not reach 256. Zero is left out since the builder
    // takes C strings, which would end there.
    for (int c = 1; c < 256; c++) bytes.push_back(char(c));
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "version");
    json_builder_add_string_value(builder, "1.0.0.0");
    json_builder_set_member_name(builder, "bytes");
    json_builder_add_string_value(builder, bytes.c_str());
    json_builder_set_member_name(builder, ("key " + bytes).c_str());
    json_builder_add_string_value(builder, "");
    json_builder_set_member_name(builder, "none");
    // Whatever json-glib makes of a null string, both writers see the same node and must agree on
    // it.
    json_builder_add_string_value(builder, nullptr);
    json_builder_set_member_name(builder, "numbers");
    json_builder_begin_array(builder);
    // Whole numbers such as 3.0 and 50.0 must stay recognisable as doubles, -0.0 must keep its
    // sign, and 1e21 is a value whose exponent form needs the mending in generated().
    for (double d : {3.0, 0.1, 50.0, -0.0, 1.0 / 3, 1e21, 1e-7, 123456789.125, -2.5, 0.0, 1e16, 1e300, 2.5e-300})
        json_builder_add_double_value(builder, d);
    for (gint64 i : {gint64(0), gint64(-1), G_MAXINT64, G_MININT64}) json_builder_add_int_value(builder, i);
    json_builder_add_boolean_value(builder, TRUE);
    json_builder_add_boolean_value(builder, FALSE);
    json_builder_add_null_value(builder);
    json_builder_end_array(builder);
    json_builder_set_member_name(builder, "empty object");
    json_builder_begin_object(builder);
    json_builder_end_object(builder);
    json_builder_set_member_name(builder, "empty array");
    json_builder_begin_array(builder);
    json_builder_end_array(builder);
    // Empty and filled containers inside both an array and an object, so line breaks, commas and
    // indentation are checked at each change of depth.
    json_builder_set_member_name(builder, "nested");
    json_builder_begin_array(builder);
    json_builder_begin_object(builder);
    json_builder_end_object(builder);
    json_builder_begin_array(builder);
    json_builder_end_array(builder);
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "inner");
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "deep");
    json_builder_begin_array(builder);
    json_builder_begin_object(builder);
    json_builder_end_object(builder);
    json_builder_add_int_value(builder, 7);
    json_builder_end_array(builder);
    json_builder_end_object(builder);
    json_builder_end_object(builder);
    json_builder_end_array(builder);
    json_builder_end_object(builder);
    // The caller owns the returned root and must unref it; it stays usable after the builder is
    // released here.
    return json_builder_get_root(builder);
}

}  // namespace

TEST(JsonText, WritesATreeAsJsonGlibsPrettyGenerator) {
    JsonNode* root = tricky_tree();
    // An indent of 0 is still the pretty layout, with line breaks but no leading spaces.
    for (guint indent : {0u, 2u, 4u}) {
        SCOPED_TRACE(indent);
        // The writer gathers its output, so each round needs a fresh one, while the tree is only
        // read and serves all three.
        JsonText text(indent, ' ');
        text.node(root);
        EXPECT_EQ(text.text(), generated(root, indent));
    }
    json_node_unref(root);
    // The smallest documents.
    for (JsonNodeType type : {JSON_NODE_OBJECT, JSON_NODE_ARRAY}) {
        JsonNode* empty = json_node_new(type);
        // The node takes over the new object or array, so the single unref below frees both.
        if (type == JSON_NODE_OBJECT) json_node_take_object(empty, json_object_new());
        else json_node_take_array(empty, json_array_new());
        JsonText text(4, ' ');
        text.node(empty);
        EXPECT_EQ(text.text(), generated(empty, 4));
        json_node_unref(empty);
    }
}

// The callback is asked about a node before it is written. False lets the writer go on as usual;
// true means the callback has already written something in its place.
TEST(JsonText, ANodeCanBeWrittenInPlaceOfAnother) {
    auto b = corvane::adopt(json_builder_new());
    json_builder_begin_object(b.get());
    json_builder_set_member_name(b.get(), "a");
    // The builder takes over the node, and the pointer is kept only to recognise it during the
    // walk. This works because the tree holds this very node and not a copy.
    JsonNode* placeholder = json_node_new(JSON_NODE_NULL);
    json_builder_add_value(b.get(), placeholder);
    json_builder_set_member_name(b.get(), "b");
    json_builder_add_null_value(b.get());
    json_builder_end_object(b.get());
    JsonNode* root = json_builder_get_root(b.get());
    JsonText text(2, ' ');
    // The callback writes to the same writer that is walking the tree, so its array takes up the
    // indentation and the comma of the member it replaces.
    text.node(root, [&](JsonNode* node) {
        if (node != placeholder) return false;
        text.begin_array();
        text.string("in place");
        text.end_array();
        return true;
    });
    // The tree can go before the text is compared, since the text does not point into it.
    json_node_unref(root);
    EXPECT_EQ(text.text(), "{\n  \"a\" : [\n    \"in place\"\n  ],\n  \"b\" : null\n}");
}

// Every number written reads back as the same number, through json-glib's own parser (a model or
// profile file that holds a large coordinate is opened again); NaN and the infinities are null.
TEST(JsonText, EveryNumberReadsBackAsWritten) {
    const std::vector<double> numbers{3.0, 0.1, -0.0, 1e21, 1e16, 1e15, 1e300, -1e308, 2.5e-300, 1e-7, 123456789.125, 5e-324};
    JsonText text(2, ' ');
    text.begin_array();
    // Values are written straight into the open array, without a JsonNode for each.
    for (double d : numbers) text.real(d);
    for (double d : {NAN, INFINITY, -INFINITY}) text.real(d);
    text.end_array();
    auto parser = corvane::adopt(json_parser_new());
    GError* error = nullptr;
    // A length of -1 means the text ends at its NUL. The error message is read only when the parse
    // fails, so a null error does no harm.
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.text().c_str(), -1, &error)) << error->message << "\n" << text.text();
    JsonArray* array = json_node_get_array(json_parser_get_root(parser.get()));
    // The 12 finite numbers are followed by the three that turn into null, 15 elements in all.
    ASSERT_EQ(json_array_get_length(array), numbers.size() + 3);
    for (guint i = 0; i < numbers.size(); i++) {
        JsonNode* node = json_array_get_element(array, i);
        // The type is checked as well as the value: a 3.0 written as 3 would read back as an
        // integer and still compare equal as a double.
        EXPECT_EQ(json_node_get_value_type(node), G_TYPE_DOUBLE) << numbers[i];
        EXPECT_EQ(json_node_get_double(node), numbers[i]);
        // Zero and negative zero compare equal, so only the sign bit shows whether -0.0 survived.
        EXPECT_EQ(std::signbit(json_node_get_double(node)), std::signbit(numbers[i])) << numbers[i];
    }
    for (guint i = numbers.size(); i < numbers.size() + 3; i++) EXPECT_TRUE(JSON_NODE_HOLDS_NULL(json_array_get_element(array, i)));
}
