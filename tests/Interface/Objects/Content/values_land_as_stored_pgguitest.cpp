// A value shown, typed, copied and pasted in the table-content browser is the value stored, as a new
// user tries it: money to the cent (the largest amount too), the server's infinite moments, moments
// before the common era and the end of a day, the bytes of a bytea through the text other programs
// read, and a JSON copy that every JSON reader takes. What landed is compared on the server.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <json-glib/json-glib.h>

using namespace corvane;
using namespace corvane::test;

namespace {

void save_clean(Typed& f) {
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note() << "\n" << f.writes();
}

// The clipboard holding `text` alone, as another program (a spreadsheet, an editor) leaves it.
void plain_text_on_clipboard(Typed& f, const std::string& text) {
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(f.view)), text.c_str());
    ASSERT_TRUE(spin_until([&] { return f.clipboard_text() == text; }, 5000));
}

// Every number of a JSON text written as JSON writes numbers ("-" only as a sign, no "+", no leading
// zero, digits on both sides of a point); the texts of the numbers that are not.
std::string bad_numbers(const std::string& json) {
    std::string bad;
    GRegex* any = g_regex_new("(?<=: )[-+.0-9][-+.0-9eE]*", GRegexCompileFlags(0), GRegexMatchFlags(0), nullptr);
    GRegex* strict = g_regex_new("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?$", GRegexCompileFlags(0), GRegexMatchFlags(0), nullptr);
    GMatchInfo* match = nullptr;
    g_regex_match(any, json.c_str(), GRegexMatchFlags(0), &match);
    while (g_match_info_matches(match)) {
        CString token(g_match_info_fetch(match, 0));
        if (!g_regex_match(strict, token.get(), GRegexMatchFlags(0), nullptr)) bad += std::string(token.get()) + " ";
        g_match_info_next(match, nullptr);
    }
    g_match_info_free(match);
    g_regex_unref(strict);
    g_regex_unref(any);
    return bad;
}

}  // namespace

// The largest amount of money and a negative one show, copy (the text other programs read and the
// grid's own rows), paste, type and save to the cent; the JSON copy gives the exact amounts as numbers.
TEST(ValuesLandAsStored, MoneyKeepsItsCentsThroughCopyPasteTypingAndSave) {
    Typed f("CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, m money);"
            "INSERT INTO %t (m) VALUES ('92233720368547758.07'), ('-1234.56');",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 2u);
    EXPECT_EQ(f.cell_text(0, 1), "92233720368547758.07");
    EXPECT_EQ(f.cell_text(1, 1), "-1234.56");

    f.select_only({0, 1});
    f.run("copy_rows");
    const std::string text = f.clipboard_text();
    EXPECT_EQ(text, "1\t92233720368547758.07\n2\t-1234.56") << "the text other programs read";
    f.select_only({});
    ASSERT_TRUE(f.paste());  // the grid's own rows
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    save_clean(f);
    plain_text_on_clipboard(f, text);
    f.select_only({});
    ASSERT_TRUE(f.paste());  // the text alone
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    ASSERT_EQ(f.rows(), 6u);
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || '=' || (m = '92233720368547758.07'::money OR m = '-1234.56'::money), ' ' ORDER BY id)"
                        " FROM " + f.table),
              "1=true 2=true 3=true 4=true 5=true 6=true");
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table + " WHERE m = '-1234.56'::money"), "3");

    f.reload();
    f.edit(2, 1, "92233720368547758.06");
    f.edit(3, 1, "-0.01");
    EXPECT_EQ(f.refusal(), "");
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT m::numeric FROM " + f.table + " WHERE id = 3"), "92233720368547758.06");
    EXPECT_EQ(f.db.exec("SELECT m::numeric FROM " + f.table + " WHERE id = 4"), "-0.01");

    f.reload();
    f.select_only({1});
    f.run("copy_as_json");
    const std::string json = f.clipboard_text();
    EXPECT_NE(json.find("\"m\" : -1234.56\n"), std::string::npos) << json;
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), json.c_str(), -1, nullptr)) << json;
    EXPECT_EQ(json_object_get_double_member(json_node_get_object(json_parser_get_root(parser.get())), "m"), -1234.56);
    f.select_only({0});
    f.run("copy_as_json");
    EXPECT_NE(f.clipboard_text().find("\"m\" : 92233720368547758.07\n"), std::string::npos) << f.clipboard_text();
}

// infinity and -infinity (timestamp, timestamptz, date), dates before the common era and the end of
// a day (time) typed into cells, or pasted as text, land as the server reads them, and show and copy
// as the server stores them.
TEST(ValuesLandAsStored, InfiniteAndEarlyMomentsAndTheEndOfADayTypedLandAsTyped) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, ts timestamp, tz timestamptz, d date, t time);"
            "INSERT INTO %t VALUES (1, '2024-01-01 10:00', '2024-01-01 10:00+00', '2024-01-01', '10:00'),"
            " (2, '2024-01-01 10:00', '2024-01-01 10:00+00', '2024-01-01', '10:00');",
            "cache");
    f.reload();
    f.edit(0, 1, "infinity");
    f.edit(0, 2, "-infinity");
    f.edit(0, 3, "2024-01-01 BC");
    f.edit(0, 4, "24:00:00");
    f.edit(1, 1, "2024-01-01 10:00:00 BC");
    f.edit(1, 2, "Infinity");
    f.edit(1, 3, "-infinity");
    f.edit(1, 4, "24:00");
    EXPECT_EQ(f.refusal(), "");
    save_clean(f);
    const std::string stored = "SELECT string_agg(concat_ws('|', id, ts, tz, d, t), ' ' ORDER BY id) FROM " + f.table;
    EXPECT_EQ(f.db.exec(stored),
              "1|infinity|-infinity|2024-01-01 BC|24:00:00 2|2024-01-01 10:00:00 BC|infinity|-infinity|24:00:00");

    f.reload();
    EXPECT_EQ(f.cell_text(0, 1), "infinity");
    EXPECT_EQ(f.cell_text(0, 3), "2024-01-01 BC");
    EXPECT_EQ(f.cell_text(1, 1), "2024-01-01 10:00:00 BC");
    EXPECT_EQ(f.cell_text(1, 4), "24:00:00");
    f.select_only({0, 1});
    f.run("copy_rows");
    EXPECT_EQ(f.clipboard_text(),
              "1\tinfinity\t-infinity\t2024-01-01 BC\t24:00:00\n2\t2024-01-01 10:00:00 BC\tinfinity\t-infinity\t24:00:00");

    plain_text_on_clipboard(f, "3\t-infinity\tinfinity\t0044-03-15 BC\t24:00:00\n4\t0001-02-29 00:00:00 BC\t-infinity\tinfinity\t24:00");
    f.select_only({});
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    save_clean(f);
    EXPECT_EQ(f.db.exec(stored),
              "1|infinity|-infinity|2024-01-01 BC|24:00:00 2|2024-01-01 10:00:00 BC|infinity|-infinity|24:00:00 "
              "3|-infinity|infinity|0044-03-15 BC|24:00:00 4|0001-02-29 00:00:00 BC|-infinity|infinity|24:00:00");
}

// A bytea's text copy, the text other programs read, is the bytes as the server writes them; pasted
// back as that text alone it gives the same bytes, a NUL, text and the empty bytea included.
TEST(ValuesLandAsStored, ABinaryCellsTextCopyPastedBackAsPlainTextGivesTheSameBytes) {
    Typed f("CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, bin bytea);"
            "INSERT INTO %t (bin) VALUES ('\\x00410042'), ('hello'), ('\\x');",
            "cache");
    f.reload();
    f.select_only({0, 1, 2});
    f.run("copy_rows");
    const std::string text = f.clipboard_text();
    EXPECT_EQ(text, "1\t\\x00410042\n2\t\\x68656c6c6f\n3\t\\x");
    plain_text_on_clipboard(f, text);
    f.select_only({});
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    ASSERT_EQ(f.rows(), 6u);
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(b.id || '=' || (a.bin = b.bin), ' ' ORDER BY b.id) FROM " + f.table + " a JOIN " + f.table +
                        " b ON b.id = a.id + 3"),
              "4=true 5=true 6=true");
}

// The JSON copy parses everywhere: float8 1e308 and float4 0.1 in their shortest forms, NaN and the
// infinities as strings, money as its amount.
TEST(ValuesLandAsStored, TheJsonCopyParsesWithNumbersInTheirShortestForm) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, big float8, small float4, m money);"
            "INSERT INTO %t VALUES (1, 1e308, 0.1, '-1234.56'), (2, 'NaN', 'Infinity', '0.10'), (3, '-Infinity', '-2.5e-40', NULL);",
            "cache");
    f.reload();
    f.select_only({0, 1, 2});
    f.run("copy_as_json");
    const std::string json = f.clipboard_text();
    EXPECT_EQ(bad_numbers(json), "") << json;
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), json.c_str(), -1, nullptr)) << json;
    JsonArray* rows = json_node_get_array(json_parser_get_root(parser.get()));
    ASSERT_TRUE(rows && json_array_get_length(rows) == 3) << json;
    JsonObject* first = json_array_get_object_element(rows, 0);
    EXPECT_EQ(json_object_get_double_member(first, "big"), 1e308);
    EXPECT_NE(json.find("\"small\" : 0.1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"m\" : -1234.56\n"), std::string::npos) << json;
    JsonObject* second = json_array_get_object_element(rows, 1);
    EXPECT_STREQ(json_object_get_string_member(second, "big"), "NaN");
    EXPECT_STREQ(json_object_get_string_member(second, "small"), "Infinity");
    EXPECT_NE(json.find("\"m\" : 0.10\n"), std::string::npos) << json;
    JsonObject* third = json_array_get_object_element(rows, 2);
    EXPECT_STREQ(json_object_get_string_member(third, "big"), "-Infinity");
    EXPECT_EQ(float(json_object_get_double_member(third, "small")), -2.5e-40f);
    EXPECT_TRUE(json_object_get_null_member(third, "m"));
}
