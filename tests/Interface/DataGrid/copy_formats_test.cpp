/*
 * Checks the texts that copying rows from the grid produces: plain text, delimiter-separated
 * values, PHP, Lua and JSON, along with the escaping functions beneath them. Tables are built in
 * two ways, by stored() from the server's texts and by objects() from value objects, because a
 * copy has to come out the same from both. A CellReader over the table and a list of row indexes
 * then go to one of the builders, and the result is compared with the exact text. JSON is mostly
 * parsed again as well, so that its types and values are checked and not only its spelling.
 */
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_float.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;
namespace grid = corvane::quillet::grid;
namespace copy = corvane::quillet::grid::copy;

namespace {

using Kind = CorvaneProvidersContractsDataType;
using Table = CorvaneProvidersContractsTableModel;
using Cell = std::optional<std::string>;
constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kDouble = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE;
constexpr auto kBinary = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY;
constexpr auto kBoolean = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;
constexpr auto kDecimal = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL;
constexpr auto kUuid = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID;

void add_columns(Table* model, const std::vector<std::pair<const char*, Kind>>& columns) {
    auto* list = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model));
    // The temporary Ref is released at the end of the statement, so the column lives on through
    // the list's own reference.
    for (const auto& [name, kind] : columns)
        gee_abstract_collection_add(list, adopt(corvane_providers_contracts_column_model_new_full(name, kind)).get());
}

// A result as the PostgreSQL provider fills it: cells kept as the server's text.
Ref<Table> stored(const std::vector<std::pair<const char*, Kind>>& columns, const std::vector<std::vector<Cell>>& rows) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    add_columns(model.get(), columns);
    for (const auto& row : rows) {
        // The spans only point into the strings of `rows`, which outlive the append call. NULL is
        // a null pointer, while an empty text has length 0 and a pointer that is not null, so the
        // two stay distinct.
        std::vector<corvane::dravon::CellSpan> spans;
        for (const auto& cell : row)
            spans.push_back(cell ? corvane::dravon::CellSpan{cell->data(), int(cell->size())} : corvane::dravon::CellSpan{nullptr, 0});
        corvane::dravon::table_model_append_raw(model.get(), spans.data(), guint(spans.size()));
    }
    // Called once, after the last row has been appended and before anyone reads the model.
    corvane::dravon::table_model_bulk_commit(model.get());
    return model;
}

// The same with value objects (rows made as an editing grid holds them).
Ref<Table> objects(const std::vector<std::pair<const char*, Kind>>& columns,
                   const std::vector<std::vector<Ref<CorvaneProvidersContractsValueObject>>>& rows) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    add_columns(model.get(), columns);
    for (const auto& values : rows) {
        auto row = adopt(corvane_providers_contracts_row_model_new());
        auto* list = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_row_model_get_values(row.get()));
        // The list takes its own reference here; unlike make_row in the viewer tests, the caller's
        // Ref stays valid.
        for (const auto& v : values) gee_abstract_collection_add(list, v.get());
        corvane_providers_contracts_table_model_append(model.get(), row.get());
    }
    return model;
}

Ref<CorvaneProvidersContractsValueObject> value(Kind kind, const char* text) {
    return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_ivalue_factory(kind, text)));
}
Ref<CorvaneProvidersContractsValueObject> null_value() {
    return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_null_new()));
}

// Quotes, delimiters, control characters, NULL, Unicode and binary in one result.
Ref<Table> awkward() {
    // The second row carries what a format has to escape or quote: a comma, a tab, LF and CR, next
    // to two NULLs. The third has multi-byte characters, and a NULL in the last column, where a
    // missing field is easily overlooked.
    return stored({{"id", kInt32}, {"name", kString}, {"price", kDouble}, {"data", kBinary}, {"flag", kBoolean}},
                  {{"1", "a\"b", "2.5", "\\x0102", "t"},
                   {"2", "x,y\tz\nw\r", std::nullopt, std::nullopt, "f"},
                   {"3", "ü€ 中", "-0.5", "\\xff", std::nullopt}});
}

// Fits the builders that take just a reader and rows. as_dsv also needs a separator and a header
// mode, so tests call it directly.
std::string run(Table* model, const copy::Rows& rows, std::string (*build)(grid::CellReader&, const copy::Rows&)) {
    grid::CellReader reader(model);
    return build(reader, rows);
}

}  // namespace

TEST(CopyFormats, EveryFormatKeepsAwkwardContent) {
    auto model = awkward();
    // One reader serves all the builders in turn, so building a text must not use it up.
    grid::CellReader reader(model.get());
    const copy::Rows all{0, 1, 2};
    struct Case {
        const char* format;
        std::string got;
        std::string expected;
    };
    // Worth comparing: plain text separates rows and has no final newline, while CSV and TSV end
    // each row with one. A quote becomes \" in plain text but is doubled in CSV. "t" stays as it
    // is in those formats and turns into true in PHP and Lua. PHP counts rows from 0 and Lua from
    // 1.
    const Case cases[] = {
        {"text", copy::as_text(reader, all),
         "1\ta\\\"b\t2.5\t\\x0102\tt\n"
         "2\tx,y\\tz\\nw\\r\t\t\tf\n"
         "3\tü€ 中\t-0.5\t\\xff\t"},
        {"csv", copy::as_dsv(reader, all, ",", copy::Dsv::ColumnData),
         "id,name,price,data,flag\n"
         "1,\"a\"\"b\",2.5,\\x0102,t\n"
         "2,\"x,y\tz\nw\r\",,,f\n"
         "3,ü€ 中,-0.5,\\xff,\n"},
        {"tsv", copy::as_dsv(reader, all, "\t", copy::Dsv::DataOnly),
         "1\t\"a\"\"b\"\t2.5\t\\x0102\tt\n"
         "2\t\"x,y\tz\nw\r\"\t\t\tf\n"
         "3\tü€ 中\t-0.5\t\\xff\t\n"},
        {"tsv header", copy::as_dsv(reader, all, "\t", copy::Dsv::ColumnOnly), "id\tname\tprice\tdata\tflag"},
        {"php", copy::as_php(reader, all),
         "array(\n"
         "\t0 => array(\n\t\t\"id\" => 1,\n\t\t\"name\" => \"a\\\"b\",\n\t\t\"price\" => 2.5,\n"
         "\t\t\"data\" => \"\\\\x0102\",\n\t\t\"flag\" => true\n\t),\n"
         "\t1 => array(\n\t\t\"id\" => 2,\n\t\t\"name\" => \"x,y\\tz\\nw\\r\",\n\t\t\"price\" => null,\n"
         "\t\t\"data\" => null,\n\t\t\"flag\" => false\n\t),\n"
         "\t2 => array(\n\t\t\"id\" => 3,\n\t\t\"name\" => \"ü€ 中\",\n\t\t\"price\" => -0.5,\n"
         "\t\t\"data\" => \"\\\\xff\",\n\t\t\"flag\" => null\n\t)\n"
         ")\n"},
        {"lua", copy::as_lua(reader, all),
         "{\n"
         "\t[1] = {\n\t\tid = 1,\n\t\tname = \"a\\\"b\",\n\t\tprice = 2.5,\n\t\tdata = \"\\\\x0102\",\n\t\tflag = true\n\t},\n"
         "\t[2] = {\n\t\tid = 2,\n\t\tname = \"x,y\\tz\\nw\\r\",\n\t\tprice = nil,\n\t\tdata = nil,\n\t\tflag = false\n\t},\n"
         "\t[3] = {\n\t\tid = 3,\n\t\tname = \"ü€ 中\",\n\t\tprice = -0.5,\n\t\tdata = \"\\\\xff\",\n\t\tflag = nil\n\t}\n"
         "}\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.format;
}

TEST(CopyFormats, JsonOfAwkwardContentParsesBack) {
    auto model = awkward();
    // No row is left out, so the result is an array whose elements stand in the order of the
    // indexes given.
    std::string text = run(model.get(), {0, 1, 2}, copy::as_json);
    auto parser = adopt(json_parser_new());
    // A length of -1 makes the parser stop at the terminating zero, which c_str() guarantees.
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.c_str(), -1, nullptr)) << text;
    JsonArray* rows = json_node_get_array(json_parser_get_root(parser.get()));
    ASSERT_EQ(json_array_get_length(rows), 3u);
    JsonObject* first = json_array_get_object_element(rows, 0);
    EXPECT_EQ(json_object_get_int_member(first, "id"), 1);
    EXPECT_STREQ(json_object_get_string_member(first, "name"), "a\"b");  // escaped once, by the writer
    EXPECT_DOUBLE_EQ(json_object_get_double_member(first, "price"), 2.5);
    EXPECT_STREQ(json_object_get_string_member(first, "data"), "\\x0102");  // bytes as the server writes a bytea
    EXPECT_TRUE(json_object_get_boolean_member(first, "flag"));
    JsonObject* second = json_array_get_object_element(rows, 1);
    EXPECT_STREQ(json_object_get_string_member(second, "name"), "x,y\tz\nw\r");
    // A NULL has to be a JSON null under its own key, not an empty string and not a key left out.
    EXPECT_TRUE(json_object_get_null_member(second, "price"));
    EXPECT_FALSE(json_object_get_boolean_member(second, "flag"));
    JsonObject* third = json_array_get_object_element(rows, 2);
    EXPECT_STREQ(json_object_get_string_member(third, "name"), "ü€ 中");
    EXPECT_TRUE(json_object_get_null_member(third, "flag"));
    // The quote is written \" in the text, not \\\".
    EXPECT_NE(text.find("\"a\\\"b\""), std::string::npos) << text;
    EXPECT_NE(text.find("ü€ 中"), std::string::npos);
}

TEST(CopyFormats, LayoutsOfOneAndTwoRows) {
    auto model = objects({{"id", kInt32}, {"name", kString}},
                         {{value(kInt32, "7"), value(kString, "bob")}, {value(kInt32, "8"), null_value()}});
    // A single row is written as the record itself, without the outer array and its index that two
    // rows get below.
    EXPECT_EQ(run(model.get(), {0}, copy::as_php), "array(\n\t\"id\" => 7,\n\t\"name\" => \"bob\"\n)\n");
    EXPECT_EQ(run(model.get(), {0, 1}, copy::as_php),
              "array(\n\t0 => array(\n\t\t\"id\" => 7,\n\t\t\"name\" => \"bob\"\n\t),\n"
              "\t1 => array(\n\t\t\"id\" => 8,\n\t\t\"name\" => null\n\t)\n)\n");
    EXPECT_EQ(run(model.get(), {0, 1}, copy::as_lua),
              "{\n\t[1] = {\n\t\tid = 7,\n\t\tname = \"bob\"\n\t},\n\t[2] = {\n\t\tid = 8,\n\t\tname = nil\n\t}\n}\n");
    std::string one = run(model.get(), {0}, copy::as_json);
    // The same rule for JSON: one row gives an object, two rows give an array of objects.
    EXPECT_EQ(one.front(), '{') << one;
    std::string two = run(model.get(), {0, 1}, copy::as_json);
    EXPECT_EQ(two.front(), '[') << two;
    // Nothing selected: nothing to copy, in every format.
    grid::CellReader reader(model.get());
    // An empty selection gives an empty string, not an empty array or "{}", even though the table
    // itself has rows.
    for (auto build : {copy::as_text, copy::as_php, copy::as_lua, copy::as_json}) EXPECT_EQ(build(reader, {}), "");
    EXPECT_EQ(copy::as_dsv(reader, {}, ",", copy::Dsv::DataOnly), "");
}

TEST(CopyFormats, JsonFollowsTheKindOfEachValue) {
    auto model = objects({{"d", kDouble}, {"n", kDecimal}, {"b", kBinary}, {"z", kString}, {"u", kUuid}},
                         {{value(kDouble, "2.5"), value(kDecimal, "12.50"),
                           adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_binary_new(
                               reinterpret_cast<const guint8*>("\x01\x02"), 2))),
                           null_value(), value(kUuid, "8a8f6c3e-2b8e-4f25-9a55-0f7b1c9d7e11")}});
    std::string text = run(model.get(), {0}, copy::as_json);
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.c_str(), -1, nullptr)) << text;
    JsonObject* row = json_node_get_object(json_parser_get_root(parser.get()));
    // The node type is checked besides the value, because the getter alone does not show how the
    // number was written.
    EXPECT_EQ(json_node_get_value_type(json_object_get_member(row, "d")), G_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(json_object_get_double_member(row, "d"), 2.5);
    // A decimal keeps its own text (no rounding through a double).
    EXPECT_EQ(json_node_get_value_type(json_object_get_member(row, "n")), G_TYPE_STRING);
    // rfind with position 0 can match only at the start, so this asks for the prefix "12.5" and
    // accepts "12.50" as well.
    EXPECT_EQ(std::string(json_object_get_string_member(row, "n")).rfind("12.5", 0), 0u);
    EXPECT_STREQ(json_object_get_string_member(row, "b"), "\\x0102");
    EXPECT_TRUE(json_object_get_null_member(row, "z"));
    EXPECT_STREQ(json_object_get_string_member(row, "u"), "8a8f6c3e-2b8e-4f25-9a55-0f7b1c9d7e11");
    // Four-space indent.
    EXPECT_NE(text.find("\n    \"d\""), std::string::npos) << text;
}

// The column's type alone does not decide: "NaN" and "-Infinity" come from double columns and
// still need quotes, while 1e-5 is a valid literal and keeps the server's spelling. The UUID
// begins with a digit but is no number.
TEST(CopyFormats, NumbersAreBareOnlyWhenTheyAreLiterals) {
    auto model = stored({{"a", kDouble}, {"b", kDouble}, {"c", kDecimal}, {"u", kUuid}},
                        {{"NaN", "-Infinity", "1e-5", "8a8f6c3e-2b8e-4f25-9a55-0f7b1c9d7e11"}});
    EXPECT_EQ(run(model.get(), {0}, copy::as_php),
              "array(\n\t\"a\" => \"NaN\",\n\t\"b\" => \"-Infinity\",\n\t\"c\" => 1e-5,\n"
              "\t\"u\" => \"8a8f6c3e-2b8e-4f25-9a55-0f7b1c9d7e11\"\n)\n");
    std::string json = run(model.get(), {0}, copy::as_json);
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), json.c_str(), -1, nullptr)) << json;
    JsonObject* row = json_node_get_object(json_parser_get_root(parser.get()));
    // JSON has no literals for these values, so they travel as strings and the document still
    // parses.
    EXPECT_STREQ(json_object_get_string_member(row, "a"), "NaN");
    EXPECT_STREQ(json_object_get_string_member(row, "b"), "-Infinity");
}

TEST(CopyFormats, Escapers) {
    struct Case {
        std::string in, text, php, lua;
    };
    // The same byte takes a different form in each format: ESC, 27 in decimal, is octal \033 in
    // plain text, \e in PHP and decimal \027 in Lua. A dollar sign is escaped only for PHP, whose
    // double-quoted strings would otherwise expand it as a variable. A byte that is not valid
    // UTF-8 becomes \377 in plain text and passes unchanged into the other two.
    const Case cases[] = {
        {"plain", "plain", "\"plain\"", "\"plain\""},
        {"a\\b", "a\\\\b", "\"a\\\\b\"", "\"a\\\\b\""},
        {"$x {$y}", "$x {$y}", "\"\\$x {\\$y}\"", "\"$x {$y}\""},
        {std::string("nul\0end", 7), "nul\\000end", "\"nul\\x00end\"", "\"nul\\000end\""},
        {"bell\a\x1b", "bell\\007\\033", "\"bell\\x07\\e\"", "\"bell\\a\\027\""},
        {"é\xff", "é\\377", "\"é\xff\"", "\"é\xff\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copy::escape_text(c.in), c.text) << c.in;
        EXPECT_EQ(copy::php_string(c.in), c.php) << c.in;
        EXPECT_EQ(copy::lua_string(c.in), c.lua) << c.in;
    }
    EXPECT_EQ(copy::lua_key("order_no"), "order_no");
    // "end" is a reserved word in Lua and can't be a bare key, although it looks like an
    // identifier. The bracket form also serves names with a blank or a leading digit.
    EXPECT_EQ(copy::lua_key("end"), "[\"end\"]");
    EXPECT_EQ(copy::lua_key("first name"), "[\"first name\"]");
    EXPECT_EQ(copy::lua_key("2x"), "[\"2x\"]");
    // Quoting depends on the separator in use: with ";" the field a;b needs quotes and a,b does
    // not.
    EXPECT_EQ(copy::dsv_field("a;b", ";"), "\"a;b\"");
    EXPECT_EQ(copy::dsv_field("a,b", ";"), "a,b");
    EXPECT_EQ(copy::dsv_field("say \"hi\"", ","), "\"say \"\"hi\"\"\"");
    // The whole text has to be a number with digits on both sides of a decimal point and after an
    // exponent sign or letter; hence "1.", ".5" and "1e" are refused, as are hexadecimal and an
    // empty text.
    for (const char* yes : {"0", "-12", "3.25", "1e9", "-2.5E-3"}) EXPECT_TRUE(copy::is_number_literal(yes)) << yes;
    for (const char* no : {"", "-", "1.", ".5", "0x1f", "1e", "Infinity", "1 2"}) EXPECT_FALSE(copy::is_number_literal(no)) << no;
}

// The text copy writes bytes as the server writes a bytea, from stored rows and from values alike, and
// a cell reads that text back as the same bytes.
TEST(ValuesLandAsStored, TheTextCopyWritesBytesAsTheServerWritesThem) {
    // Starts with a zero byte and has another in the middle, so code that treats the bytes as a C
    // string would lose them.
    const guint8 bytes[] = {0x00, 0x41, 0x00, 0x42};
    auto held = objects({{"b", kBinary}, {"t", kBinary}, {"e", kBinary}},
                        {{adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_binary_new(bytes, 4))),
                          adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(
                              corvane_providers_contracts_value_binary_new(reinterpret_cast<const guint8*>("hi"), 2))),
                          adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_binary_new(nullptr, 0)))}});
    // The third cell is an empty bytea, written "\x", which is not the same as NULL: the copy must
    // keep the two characters and not leave the field blank.
    auto from_server = stored({{"b", kBinary}, {"t", kBinary}, {"e", kBinary}}, {{"\\x00410042", "\\x6869", "\\x"}});
    for (Table* model : {held.get(), from_server.get()}) {
        const std::string text = run(model, {0}, copy::as_text);
        EXPECT_EQ(text, "\\x00410042\t\\x6869\t\\x");
        auto back = adopt(corvane_providers_contracts_ivalue_from_typed_text(kBinary, "\\x00410042", nullptr, nullptr));
        ASSERT_TRUE(back && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(back.get()));
        GBytes* read = corvane_providers_contracts_value_binary_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(back.get()));
        gsize size = 0;
        const void* data = g_bytes_get_data(read, &size);
        // Both strings are built with their lengths, so the zero bytes take part in the comparison
        // and a wrong size fails too.
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string(reinterpret_cast<const char*>(bytes), 4));
    }
}

// The JSON copy is JSON: a double and a float in the shortest forms that read back as them, NaN and
// the infinities as strings, an amount of money as its exact amount; from stored rows (the server's
// texts, money in its monetary format) and from values alike.
TEST(ValuesLandAsStored, TheJsonCopyWritesEveryNumberAsItReadsBack) {
    constexpr auto kFloat = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT;
    constexpr auto kMoney = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY;
    const std::vector<std::pair<const char*, Kind>> columns{{"big", kDouble}, {"small", kFloat}, {"m", kMoney}};
    // The parentheses around the second amount mean a negative one. With 19 significant digits it
    // has more than a double can hold, so it comes out right only if it is carried as text or as
    // an exact amount.
    auto from_server = stored(columns, {{"1e+308", "0.1", "-$1,234.56"}, {"NaN", "Infinity", "($92,233,720,368,547,758.07)"}});
    // Accepts the different pointer types the value constructors return and brings them all to the
    // base type that objects() takes.
    auto vo = [](auto* v) { return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v)); };
    // 0.1f has to be printed as a float: widened to a double first, its shortest form would be
    // 0.10000000149011612 and not 0.1.
    auto held = objects(columns, {{vo(corvane_providers_contracts_value_double_new(1e308)), vo(corvane_providers_contracts_value_float_new(0.1f)),
                                   vo(corvane_providers_contracts_value_money_new_amount("-1234.56"))},
                                  {vo(corvane_providers_contracts_value_double_new(NAN)), vo(corvane_providers_contracts_value_float_new(INFINITY)),
                                   vo(corvane_providers_contracts_value_money_new_amount("-92233720368547758.07"))}});
    for (Table* model : {from_server.get(), held.get()}) {
        const std::string json = run(model, {0, 1}, copy::as_json);
        // Both tables have to give this very text, so a difference between the server's spelling
        // and the value objects shows up here.
        EXPECT_EQ(json,
                  "[\n"
                  "    {\n        \"big\" : 1e+308,\n        \"small\" : 0.1,\n        \"m\" : -1234.56\n    },\n"
                  "    {\n        \"big\" : \"NaN\",\n        \"small\" : \"Infinity\",\n        \"m\" : -92233720368547758.07\n    }\n"
                  "]");
        auto parser = adopt(json_parser_new());
        EXPECT_TRUE(json_parser_load_from_data(parser.get(), json.c_str(), -1, nullptr)) << json;
    }
    // Two edge cases of the shortest form: negative zero keeps its sign and is written -0, and a
    // whole number gets no ".0".
    auto zero = objects({{"d", kDouble}}, {{vo(corvane_providers_contracts_value_double_new(-0.0))}, {vo(corvane_providers_contracts_value_double_new(3))}});
    EXPECT_EQ(run(zero.get(), {0, 1}, copy::as_json), "[\n    {\n        \"d\" : -0\n    },\n    {\n        \"d\" : 3\n    }\n]");
}
