// Rows copied in the grid and pasted into a grid of this program land equal, every kind included, as
// a new user tries it on the table-content browser: json byte for byte (a key named twice), jsonb,
// bytea (empty and not), a text array holding the text "NULL" and a NULL element, numerics to the last
// digit, a moment in the hour a summer time ends (the same instant, whichever of the two it was), NULL
// apart from the empty text and the empty bytea. Other programs read the clipboard's plain text as
// before. What landed is compared on the server, column by column.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <json-glib/json-glib.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Row 1 holds awkward values, row 2 the empty ones and the second 01:45 of the night Lord Howe's
// summer time ends, row 3 NULL everywhere but its key. The sessions of the database are in Lord Howe.
const char* kAwkward =
    "CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, doc json, docb jsonb, bin bytea, tags text[],"
    " amount numeric(40,20), seen timestamptz, note text);"
    "SET TimeZone = 'Australia/Lord_Howe';"
    "INSERT INTO %t (doc, docb, bin, tags, amount, seen, note) VALUES"
    " ('{\"a\":1,\"a\":2}', '{\"b\": [1, \"x\"]}', '\\x00ff', '{\"x,y\",\"NULL\",NULL}',"
    "  12345678901234567890.12345678901234567890, '2024-04-07 01:45:00+11', E'x\\ty'),"
    " ('[]', 'null', '\\x', '{}', 1.50, '2024-04-07 01:45:00+10:30', ''),"
    " (NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET TimeZone = %L', current_database(), 'Australia/Lord_Howe'); END $$;";

// The columns in which the rows `a` and `b` differ ("" when they are equal), compared by the server;
// json as its text, byte for byte.
std::string differing(Typed& f, int a, int b) {
    const std::string t = f.table;
    if (f.db.exec("SELECT count(*) FROM " + t + " WHERE id IN (" + std::to_string(a) + ", " + std::to_string(b) + ")") != "2")
        return "<missing row>";
    return f.db.exec(
        "SELECT concat_ws(',',"
        " CASE WHEN a.doc::text IS DISTINCT FROM b.doc::text THEN 'doc' END,"
        " CASE WHEN a.docb IS DISTINCT FROM b.docb THEN 'docb' END,"
        " CASE WHEN a.bin IS DISTINCT FROM b.bin THEN 'bin' END,"
        " CASE WHEN a.tags IS DISTINCT FROM b.tags THEN 'tags' END,"
        " CASE WHEN a.amount::text IS DISTINCT FROM b.amount::text THEN 'amount' END,"
        " CASE WHEN a.seen IS DISTINCT FROM b.seen THEN 'seen' END,"
        " CASE WHEN a.note IS DISTINCT FROM b.note THEN 'note' END)"
        " FROM " + t + " a, " + t + " b WHERE a.id = " + std::to_string(a) + " AND b.id = " + std::to_string(b));
}

void save_clean(Typed& f) {
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note() << "\n" << f.writes();
}

}  // namespace

// Three rows copied and pasted as new rows save as three rows equal to them; then the row of NULLs
// pasted onto the row of empty values, and the awkward row onto the row of NULLs, make those rows
// equal to their sources. The clipboard's text is the grid's text copy, as spreadsheets read it.
TEST(RowsLandEqual, RowsPastedAsNewRowsAndOntoOtherRowsCompareEqualOnTheServer) {
    Typed f(kAwkward, "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 3u);
    f.select_only({0, 1, 2});
    f.run("copy_rows");
    EXPECT_EQ(f.clipboard_text(),
              "1\t{\\\"a\\\":1,\\\"a\\\":2}\t{\\\"b\\\": [1, \\\"x\\\"]}\t\\x00ff\t{\\\"x,y\\\",\\\"NULL\\\",NULL}\t"
              "12345678901234567890.12345678901234567890\t2024-04-07 01:45:00+11\tx\\ty\n"
              "2\t[]\tnull\t\\x\t{}\t1.50000000000000000000\t2024-04-07 01:45:00+10:30\t\n"
              "3\t\t\t\t\t\t\t")
        << "the text other programs read";

    f.select_only({});
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    ASSERT_EQ(f.rows(), 6u);
    save_clean(f);
    for (int source : {1, 2, 3}) EXPECT_EQ(differing(f, source, source + 3), "") << "row " << source << " pasted as a new row";

    f.reload();
    f.select_only({2});
    f.run("copy_rows");
    f.select_only({1});
    ASSERT_TRUE(f.paste());
    f.select_only({0});
    f.run("copy_rows");
    f.select_only({2});
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    save_clean(f);
    EXPECT_EQ(differing(f, 2, 6), "") << "the row of NULLs pasted onto the row of empty values";
    EXPECT_EQ(differing(f, 3, 4), "") << "the awkward row pasted onto the row of NULLs";
    EXPECT_EQ(differing(f, 1, 4), "") << "the source row";
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "6");
}

// A bytea cell's editor starts from the bytes written as the server writes them, and an edit that
// leaves that text sends nothing; typed text is read as the server reads a bytea literal: hexadecimal
// after \x (blanks between the pairs), octal escapes and doubled backslashes otherwise. A text the
// server would refuse is refused at the cell.
TEST(RowsLandEqual, ABinaryCellReadsTypedTextAsTheServerReadsABinaryLiteral) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, bin bytea);"
            "INSERT INTO %t VALUES (1, '\\x00ff'), (2, NULL), (3, '\\x'), (4, 'abc');",
            "cache");
    f.reload();
    EXPECT_EQ(f.edit(0, 1, nullptr), "\\x00ff");
    EXPECT_EQ(f.edit(2, 1, nullptr), "\\x");
    EXPECT_FALSE(f.dirty()) << "edits that change nothing";

    struct Refused {
        const char* typed;
        const char* reason;
    };
    for (const auto& r : {Refused{"\\x0", "odd number of hexadecimal digits"}, Refused{"\\x0g", "“g” is not a hexadecimal digit"},
                          Refused{"a\\b", "a backslash"}, Refused{"\\x0 1", "go in pairs"}}) {
        SCOPED_TRACE(r.typed);
        f.edit(0, 1, r.typed);
        EXPECT_NE(f.refusal().find(r.reason), std::string::npos) << f.refusal();
        f.close_notes();
    }
    EXPECT_EQ(f.version(0), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);

    f.edit(1, 1, "\\x00ff");
    f.edit(2, 1, "\\x 01 0A ");
    f.edit(3, 1, "\\141\\\\b");
    EXPECT_EQ(f.refusal(), "");
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || '=' || coalesce(encode(bin, 'hex'), 'NULL'), ' ' ORDER BY id) FROM " + f.table),
              "1=00ff 2=00ff 3=010a 4=615c62");
    for (const auto& write : f.log->writes(f.table)) EXPECT_EQ(write.find("\"id\" = 1"), std::string::npos) << write;
}

// Escape in a bytea cell's editor keeps the bytes: at once, or after typing, the cell holds what it
// held, and nothing is marked or sent.
TEST(RowsLandEqual, EscapeInABinaryCellsEditorKeepsItsBytes) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, bin bytea);"
            "INSERT INTO %t VALUES (1, '\\x00ff'), (2, 'abc');",
            "cache");
    f.reload();
    const std::string shown[] = {f.cell_text(0, 1), f.cell_text(1, 1)};
    EXPECT_EQ(f.edit(0, 1, nullptr, false), "\\x00ff");  // Escape at once
    f.edit(1, 1, "\\x0102", false);                        // Escape after typing
    EXPECT_EQ(f.refusal(), "");
    for (guint r : {0u, 1u}) EXPECT_EQ(f.cell_text(r, 1), shown[r]) << "row " << r << " shows what it showed";
    EXPECT_FALSE(f.dirty());
    for (guint r : {0u, 1u}) EXPECT_EQ(f.version(r), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL) << "row " << r;
    f.edit(0, 1, "\\x01");  // a change kept, so that the save has something to send
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(id || '=' || encode(bin, 'hex'), ' ' ORDER BY id) FROM " + f.table), "1=01 2=616263");
}

// "Copy rows as … JSON object" gives a numeric column its exact text as a string, every digit and the
// scale kept, and a float column its number.
TEST(RowsLandEqual, TheJsonCopyOfANumericIsItsExactText) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, amount numeric, price numeric(8,2), f float8);"
            "INSERT INTO %t VALUES (1, 12345678901234567890.123456789, 1.50, 2.5);",
            "cache");
    f.reload();
    f.select_only({0});
    f.run("copy_as_json");
    const std::string text = f.clipboard_text();
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.c_str(), -1, nullptr)) << text;
    JsonObject* row = json_node_get_object(json_parser_get_root(parser.get()));
    ASSERT_TRUE(row) << text;
    EXPECT_EQ(json_node_get_value_type(json_object_get_member(row, "amount")), G_TYPE_STRING) << text;
    EXPECT_STREQ(json_object_get_string_member(row, "amount"), "12345678901234567890.123456789");
    EXPECT_STREQ(json_object_get_string_member(row, "price"), "1.50");
    EXPECT_EQ(json_node_get_value_type(json_object_get_member(row, "f")), G_TYPE_DOUBLE) << text;
    EXPECT_DOUBLE_EQ(json_object_get_double_member(row, "f"), 2.5);
    EXPECT_EQ(json_object_get_int_member(row, "id"), 1);
}
