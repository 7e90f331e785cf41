// The exporters and importers without a server: every format written from a table model and read
// back equal, the delimited-text options, charsets, escaping, and files that must not be harmed.
#include <gtest/gtest.h>
#include "tests/support/test_support.hpp"
#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/html_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/markdown_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/sql_insert_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

#include <map>
#include <optional>

using namespace corvane;
using namespace corvane::test;

namespace {

using Exporter = CorvaneBrennicContractsDataIExporter;
using Cells = std::vector<std::optional<std::string>>;

// A plain copy of a table for comparing. The cells of a row follow the order of names, and nullopt
// is NULL, which is not the same as the empty text.
struct Table {
    std::vector<std::string> names;
    std::vector<Cells> rows;
};

// Builds a model whose columns all have the one given type. Columns are added before rows, and the
// appended rows are committed together at the end, so nothing should read the model before this
// returns.
Ref<CorvaneProvidersContractsTableModel> model_of(const Table& t,
                                                 CorvaneProvidersContractsDataType type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
    for (const auto& n : t.names) {
        auto c = adopt(corvane_providers_contracts_column_model_new_full(n.c_str(), type));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), c.get());
    }
    for (const auto& r : t.rows) {
        std::vector<dravon::CellSpan> cells;
        // NULL is a null pointer. An empty text also has length 0, but its data() is not null, and
        // that is the only thing that tells the two apart.
        for (const auto& v : r) cells.push_back(v ? dravon::CellSpan{v->data(), int(v->size())} : dravon::CellSpan{nullptr, 0});
        dravon::table_model_append_raw(model.get(), cells.data(), guint(cells.size()));
    }
    dravon::table_model_bulk_commit(model.get());
    return model;
}

// The reverse of model_of: reads names and cell texts back out, so that a loaded model can be
// compared with the table that was written. Every row gets as many cells as there are columns.
Table table_of(CorvaneProvidersContractsTableModel* model) {
    Table t;
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    const gint n = gee_collection_get_size(GEE_COLLECTION(columns));
    for (gint i = 0; i < n; ++i) {
        // gee_list_get hands over a new reference, which adopt releases at the end of each turn.
        auto c = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_list_get(GEE_LIST(columns), i)));
        t.names.emplace_back(corvane_providers_contracts_column_model_get_name(c.get()));
    }
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(model));
    for (guint r = 0; r < rows; ++r) {
        Cells cells;
        for (gint c = 0; c < n; ++c) {
            std::string scratch;
            auto v = dravon::table_model_cell_text(model, r, guint(c), scratch);
            // The text is copied into a string of its own while scratch still exists, since the
            // view may point into it.
            cells.push_back(v ? std::optional<std::string>(std::string(*v)) : std::nullopt);
        }
        t.rows.push_back(cells);
    }
    return t;
}

// Adds to the options already there and replaces only keys of the same name, so calls can be
// stacked: the round trip sets the format options first and FILENAME and ENCODING after them.
void set(Exporter* e, const std::map<std::string, std::string>& options) {
    GeeHashMap* map = corvane_brennic_contracts_data_iexporter_get_options(e);
    for (const auto& [k, v] : options) gee_abstract_map_set(GEE_ABSTRACT_MAP(map), k.c_str(), v.c_str());
}

// The file to read comes from the FILENAME option, which must be set beforehand. A limit of 0
// reads all rows. A failure is recorded with its message and gives an empty reference, so callers
// check the result before using it.
Ref<CorvaneProvidersContractsTableModel> load(Exporter* e, guint64 limit = 0) {
    Error error;
    auto model = adopt(corvane_brennic_contracts_data_iimporter_load_from_file(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(e), limit, nullptr,
                                                                              nullptr, error.out()));
    EXPECT_TRUE(model) << (error ? error->message : "");
    return model;
}

// The quotes keep a real NULL apart from a cell that holds the word NULL, and make an empty text
// visible in a failure message.
std::string show(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "NULL"; }

// Compares names and row counts first, because the loops index by them. Each wanted row must have
// a cell for every name. A cell absent from the result counts as NULL. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void expect_equal(const Table& want, const Table& got, const std::string& label) {
    ASSERT_EQ(want.names, got.names) << label;
    ASSERT_EQ(want.rows.size(), got.rows.size()) << label;
    for (size_t r = 0; r < want.rows.size(); ++r)
        for (size_t c = 0; c < want.names.size(); ++c)
            EXPECT_EQ(show(want.rows[r][c]), show(c < got.rows[r].size() ? got.rows[r][c] : std::nullopt))
                << label << " row " << r << " column " << want.names[c];
}

// Values that every format must carry: separators of each kind, both quotes, line ends, NULL next
// to the empty text and to the texts that stand for NULL in delimited files.
Table awkward() {
    // Each row aims at a different way to lose data. Row 5, for instance, holds the very texts
    // that two of the cases below use for NULL, so in those cases it must come back as text while
    // the NULL in row 4 comes back as NULL. The second column name needs quoting too, which puts
    // the header to the same test.
    return Table{{"id", "Text, \"quoted\"", "note"},
                 {{"1", "plain", "a;b|c\td"},
                  {"2", "say \"hi\"", "it's"},
                  {"3", "line\r\nend", "lf\nonly\rcr"},
                  {"4", "", std::nullopt},
                  {"5", "\\N", "undefined"},
                  {"6", std::nullopt, "  padded  "},
                  {"7", "<b>&amp;</b>", "ünï©ødé ✓"}}};
}

struct Case {
    const char* label;
    const char* maker;  // "csv", "json", "xml"
    std::map<std::string, std::string> options;
    // Set when the reader is asked to strip outer spaces, so that the expected table is stripped
    // as well.
    bool trims = false;
};

// Any maker other than json or xml gives the delimited-text kind. The objects serve as exporter
// and importer alike, which is why load can cast them.
Ref<Exporter> make(const std::string& maker) {
    if (maker == "json") return adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"));
    if (maker == "xml") return adopt(corvane_brennic_supports_data_extractors_xml_extractor_new("xml"));
    return adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
}

// Two quotation rules parted by a semicolon, each made of four pieces joined by hyphens, with the
// double quote first. The case "single quotes first" has the same two rules in the other order.
const char* kDefaultQuotes = "\"-\"-\"\"-\"\";'-'-''-''";

TEST(Extractor, EveryFormatReadsBackWhatItWrote) {
    const std::vector<Case> cases = {
        {"csv defaults", "csv", {{"FORMAT", "csv"}, {"HAS_HEADER", "true"}}},
        {"csv as the options page leaves it", "csv",
         {{"FORMAT", "csv"}, {"DELIMITER_COLUMN", ","}, {"DELIMITER_ROWNEW", "\r\n"}, {"NULL_VALUE", ""}, {"ROW_PREFIX", ""},
          {"ROW_SUFFIX", ""}, {"HAS_HEADER", "true"}, {"TRIMSPACES", "false"}, {"QUOTATION_TIME", "ifneed"}, {"QUOTATION_LIST", kDefaultQuotes}}},
        {"tsv, LF rows", "csv", {{"FORMAT", "tsv"}, {"DELIMITER_COLUMN", "\t"}, {"DELIMITER_ROWNEW", "\n"}, {"HAS_HEADER", "true"}}},
        {"semicolon, always quoted", "csv", {{"FORMAT", "txt"}, {"DELIMITER_COLUMN", ";"}, {"QUOTATION_TIME", "always"}, {"HAS_HEADER", "true"}}},
        {"bar, CR rows", "csv", {{"DELIMITER_COLUMN", "|"}, {"DELIMITER_ROWNEW", "\r"}, {"HAS_HEADER", "true"}}},
        {"single quotes first", "csv", {{"QUOTATION_LIST", "'-'-''-'';\"-\"-\"\"-\"\""}, {"HAS_HEADER", "true"}}},
        {"null as \\N", "csv", {{"NULL_VALUE", "\\N"}, {"HAS_HEADER", "true"}}},
        {"null as undefined", "csv", {{"NULL_VALUE", "undefined"}, {"HAS_HEADER", "true"}}},
        {"row prefix and suffix", "csv", {{"ROW_PREFIX", "["}, {"ROW_SUFFIX", "];"}, {"HAS_HEADER", "true"}}},
        {"trimmed", "csv", {{"TRIMSPACES", "true"}, {"HAS_HEADER", "true"}}, true},
        {"json", "json", {}},
        {"xml nodes", "xml", {{"STORAGE", "node"}, {"TABLENAME", "t"}}},
        {"xml attributes", "xml", {{"STORAGE", "attribute"}, {"TABLENAME", "t"}}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // A new copy for each case, since the trimming case changes it further down.
        Table want = awkward();
        auto model = model_of(want);
        auto e = make(c.maker);
        set(e.get(), c.options);
        // Cases with the same maker share one path, so all but the first of them also show that an
        // export replaces an existing file in full; leftover rows would break the comparison.
        const std::string path = dir.file(std::string("out-") + c.maker);
        Error error;
        ASSERT_TRUE(corvane_brennic_contracts_data_iexporter_export_to_file(e.get(), model.get(), path.c_str(), nullptr, nullptr, error.out()))
            << c.label << ": " << (error ? error->message : "");
        // A second object does the reading, so nothing the writer remembers can help; only the
        // file and the options carry over.
        auto back = make(c.maker);
        set(back.get(), c.options);
        set(back.get(), {{"FILENAME", path}, {"ENCODING", "UTF-8"}});
        auto loaded = load(back.get());
        ASSERT_TRUE(loaded) << c.label;
        // Applies to the expected values what the reader does: the padded note loses its two
        // spaces on either side, while line ends inside a value stay because only the outer
        // characters are looked at.
        if (c.trims)
            for (auto& r : want.rows)
                for (auto& v : r)
                    if (v) {
                        while (!v->empty() && g_ascii_isspace(v->back())) v->pop_back();
                        while (!v->empty() && g_ascii_isspace(v->front())) v->erase(0, 1);
                    }
        expect_equal(want, table_of(loaded.get()), c.label);
    }
}

TEST(Extractor, DelimitedTextKeepsNullAndEmptyApartAsTheFileShows) {
    Table t{{"a", "b"}, {{"", std::nullopt}, {"x,y", "q\"q"}}};
    auto e = make("csv");
    set(e.get(), {{"HAS_HEADER", "false"}, {"DELIMITER_ROWNEW", "\n"}});
    Error error;
    // The model made inside the call lives until the end of the full statement, long enough for
    // the export to read it.
    CString text(corvane_brennic_contracts_data_iexporter_export_to_text(e.get(), model_of(t).get(), nullptr, nullptr, error.out()));
    ASSERT_TRUE(text.get()) << (error ? error->message : "");
    // On the first line the empty text is a pair of quotes and the NULL is nothing at all after
    // the comma. On the second, the comma forces quotes around x,y and the inner quote of the last
    // value is doubled.
    EXPECT_STREQ(text.get(), "\"\",\n\"x,y\",\"q\"\"q\"\n");
}

TEST(Extractor, AnUntouchedTsvExporterWritesTabs) {
    auto e = adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("tsv"));
    CString text(corvane_brennic_contracts_data_iexporter_export_to_text(e.get(), model_of(Table{{"a", "b"}, {{"1", "x,y"}}}).get(), nullptr,
                                                                        nullptr, nullptr));
    // With no option set there is a header line and rows end in CR LF. The comma in x,y needs no
    // quotes because it is not the separator here.
    EXPECT_STREQ(text.get(), "a\tb\r\n1\tx,y\r\n");
}

TEST(Extractor, ValueThatNeedsQuotesWithoutARuleFailsAndKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("keep.csv");
    write_file(path, "old content\n");
    auto e = make("csv");
    set(e.get(), {{"QUOTATION_LIST", ""}});
    Error error;
    // The table is full of commas and quotes, so the export cannot get through without a rule for
    // quoting them.
    EXPECT_FALSE(corvane_brennic_contracts_data_iexporter_export_to_file(e.get(), model_of(awkward()).get(), path.c_str(), nullptr, nullptr,
                                                                         error.out()));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("no quotation rule"), std::string::npos) << error->message;
    // The old text must survive whole, so a failed attempt may not have begun to overwrite the
    // target.
    EXPECT_EQ(read_file(path), "old content\n");
    // No stray file of the attempt is left beside it.
    GDir* d = g_dir_open(dir.path().c_str(), 0, nullptr);
    int files = 0;
    while (g_dir_read_name(d)) ++files;
    g_dir_close(d);
    // The one entry is keep.csv itself, as the directory reader does not report the dot entries.
    EXPECT_EQ(files, 1);
    // Without an old file, a failed export leaves none.
    const std::string fresh = dir.file("fresh.csv");
    // The same failure with no place for an error: the return value alone has to tell.
    EXPECT_FALSE(corvane_brennic_contracts_data_iexporter_export_to_file(e.get(), model_of(awkward()).get(), fresh.c_str(), nullptr, nullptr,
                                                                         nullptr));
    EXPECT_FALSE(g_file_test(fresh.c_str(), G_FILE_TEST_EXISTS));
}

TEST(Extractor, HtmlMarkdownAndSqlEscapeWhatTheyWrite) {
    // One small table with something special for each format: bars for Markdown, angle brackets
    // and an ampersand for markup, a NULL, and a line end inside a value.
    Table t{{"a|b", "<c>"}, {{"x | y", "<script>&"}, {std::nullopt, "two\nlines"}}};
    auto model = model_of(t);
    Error error;
    auto html = adopt(corvane_brennic_supports_data_extractors_html_extractor_new("html"));
    set(html.get(), {{"TABLENAME", "<t>"}});
    CString h(corvane_brennic_contracts_data_iexporter_export_to_text(html.get(), model.get(), nullptr, nullptr, error.out()));
    ASSERT_TRUE(h.get());
    std::string hs = h.get();
    EXPECT_NE(hs.find("&lt;script&gt;&amp;"), std::string::npos);
    EXPECT_NE(hs.find("<title>&lt;t&gt;</title>"), std::string::npos);
    // Finding the escaped form is not enough, as the raw one could still stand elsewhere. These
    // two searches rule that out for the value and for the column name.
    EXPECT_EQ(hs.find("<script>"), std::string::npos);
    EXPECT_EQ(hs.find("<c>"), std::string::npos);

    auto md = adopt(corvane_brennic_supports_data_extractors_markdown_extractor_new("md"));
    CString m(corvane_brennic_contracts_data_iexporter_export_to_text(md.get(), model.get(), nullptr, nullptr, error.out()));
    ASSERT_TRUE(m.get());
    // A bar inside a cell gets a backslash and a line end becomes a break tag, since either would
    // otherwise split the table row. NULL has a visible mark of its own, so it does not look like
    // an empty cell.
    EXPECT_STREQ(m.get(), "| a\\|b | &lt;c&gt; |\n| --- | --- |\n| x \\| y | &lt;script&gt;&amp; |\n| *(Null)* | two<br>lines |\n");

    auto sql = adopt(corvane_brennic_supports_data_extractors_sql_insert_extractor_new());
    set(sql.get(), {{"SCHEMA", "S"}, {"TABLENAME", "Mixed \"T\""}});
    CString s(corvane_brennic_contracts_data_iexporter_export_to_text(sql.get(), model.get(), nullptr, nullptr, error.out()));
    ASSERT_TRUE(s.get()) << (error ? error->message : "");
    // Quotes inside the table name are doubled, so the name stays one identifier. Each row is its
    // own statement, NULL stands without quotes, and the line end stays as it is within the string
    // literal.
    EXPECT_STREQ(s.get(), "INSERT INTO \"S\".\"Mixed \"\"T\"\"\" (\"a|b\", \"<c>\") VALUES ('x | y', '<script>&');\n"
                          "INSERT INTO \"S\".\"Mixed \"\"T\"\"\" (\"a|b\", \"<c>\") VALUES (NULL, 'two\nlines');\n");

    auto nameless = adopt(corvane_brennic_supports_data_extractors_sql_insert_extractor_new());
    // Without a table name there is nothing to insert into, so the export gives null instead of an
    // incomplete statement.
    EXPECT_FALSE(corvane_brennic_contracts_data_iexporter_export_to_text(nameless.get(), model.get(), nullptr, nullptr, error.out()));
}

TEST(Extractor, JsonWritesNumbersWithTheirDigitsAndBooleans) {
    auto e = make("json");
    auto ints = model_of(Table{{"n"}, {{"42"}, {std::nullopt}}}, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32);
    CString a(corvane_brennic_contracts_data_iexporter_export_to_text(e.get(), ints.get(), nullptr, nullptr, nullptr));
    EXPECT_STREQ(a.get(), "[\n{\"n\":42},\n{\"n\":null}\n]\n");
    // Every value of a numeric column is a number with the digits it came with (scale and all); NaN
    // and the infinities, which JSON has no number for, are text.
    struct Case {
        CorvaneProvidersContractsDataType type;
        // Each text becomes one row of a single column d, and out is the whole document expected
        // for them.
        std::vector<std::string> in;
        const char* out;
    } cases[] = {
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL, {"12345678901234567890.123456789", "-0.0001"},
         "[\n{\"d\":12345678901234567890.123456789},\n{\"d\":-0.0001}\n]\n"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE, {"0.5", "1.50", "-0.0001", "12345678901234567890.5", "NaN", "Infinity", "-Infinity"},
         "[\n{\"d\":0.5},\n{\"d\":1.50},\n{\"d\":-0.0001},\n{\"d\":12345678901234567890.5},\n{\"d\":\"NaN\"},\n"
         "{\"d\":\"Infinity\"},\n{\"d\":\"-Infinity\"}\n]\n"},
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT, {"1e+100", "-0", "0.1"}, "[\n{\"d\":1e+100},\n{\"d\":-0},\n{\"d\":0.1}\n]\n"},
        // Texts that are no JSON number stay text.
        {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE, {"01", ".5", "1.", "+1", "1e", "0x10"},
         "[\n{\"d\":\"01\"},\n{\"d\":\".5\"},\n{\"d\":\"1.\"},\n{\"d\":\"+1\"},\n{\"d\":\"1e\"},\n{\"d\":\"0x10\"}\n]\n"},
    };
    for (const auto& c : cases) {
        Table t{{"d"}, {}};
        for (const auto& v : c.in) t.rows.push_back({v});
        auto model = model_of(t, c.type);
        CString text(corvane_brennic_contracts_data_iexporter_export_to_text(e.get(), model.get(), nullptr, nullptr, nullptr));
        // The digits have to pass through as text: 1.50 would lose its zero in a double, and
        // 12345678901234567890.5 has more digits than a double can hold. Forms such as 01 or 1.
        // are not numbers in JSON's grammar, so writing them bare would make the document invalid.
        EXPECT_STREQ(text.get(), c.out);
    }
    // A boolean column holds the texts t and f, and these must come out as the bare words true and
    // false.
    auto flags = model_of(Table{{"b"}, {{"t"}, {"f"}}}, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN);
    CString c(corvane_brennic_contracts_data_iexporter_export_to_text(e.get(), flags.get(), nullptr, nullptr, nullptr));
    EXPECT_STREQ(c.get(), "[\n{\"b\":true},\n{\"b\":false}\n]\n");
}

TEST(Extractor, JsonReadsNumbersWithTheirDigits) {
    TempDir dir;
    const std::string path = dir.file("numbers.json");
    // Numbers beyond a double's digits, a scale's zeros, exponents; numbers inside strings,
    // comments and a value that is itself an array stay as they are.
    write_file(path, "[{\"a\": 12345678901234567890.123456789, \"b\": 1.50, \"c\": -0.0001, \"d\": \"7, 8\", \"e\": 1e+300},\n"
                     " /* 9, 10 */ {\"a\":-0,\"b\":[1, 2.0],\"c\":null,\"d\":'x 3',\"e\":true}]");
    auto e = make("json");
    set(e.get(), {{"FILENAME", path}, {"ENCODING", "UTF-8"}});
    auto model = load(e.get());
    ASSERT_TRUE(model);
    // The nested array comes back as its source text, with the space and the 2.0 intact, and true
    // as a plain word. The comment between the objects adds nothing, and the single-quoted string
    // is accepted. Only the bare null becomes NULL.
    expect_equal(Table{{"a", "b", "c", "d", "e"},
                       {{"12345678901234567890.123456789", "1.50", "-0.0001", "7, 8", "1e+300"}, {"-0", "[1, 2.0]", std::nullopt, "x 3", "true"}}},
                 table_of(model.get()), "numbers");
}

TEST(Extractor, ReadsUtf16AndLatin1) {
    TempDir dir;
    struct Enc {
        const char* charset;
        std::string bytes;
    };
    // "name;city\r\nJürgen;Zürich\r\n" in each charset.
    const std::string text = "name;city\r\nJ\u00fcrgen;Z\u00fcrich\r\n";
    gsize n = 0;
    // The target names its byte order, so the converter writes no byte order mark; the next line
    // puts one in front for the reader, which is only told UTF-16.
    gchar* utf16 = g_convert(text.data(), gssize(text.size()), "UTF-16LE", "UTF-8", nullptr, &n, nullptr);
    // The length from the conversion is needed because UTF-16 has a zero byte in each plain
    // letter. The text has 26 characters, so this gives 52 bytes plus the 2 of the mark.
    std::string u16 = std::string("\xFF\xFE", 2) + std::string(utf16, n);
    g_free(utf16);
    // One byte a character here, so 26 bytes against 28 in UTF-8. n is overwritten, which is fine
    // as the first result has been copied already.
    gchar* latin = g_convert(text.data(), gssize(text.size()), "ISO-8859-1", "UTF-8", nullptr, &n, nullptr);
    std::string l1(latin, n);
    g_free(latin);
    for (const Enc& enc : {Enc{"UTF-16", u16}, Enc{"ISO-8859-1", l1}}) {
        const std::string path = dir.file("in.csv");
        write_file(path, enc.bytes);
        auto e = make("csv");
        set(e.get(), {{"FILENAME", path}, {"ENCODING", enc.charset}, {"DELIMITER_COLUMN", ";"}, {"HAS_HEADER", "true"}});
        auto model = load(e.get());
        ASSERT_TRUE(model) << enc.charset;
        expect_equal(Table{{"name", "city"}, {{"J\u00fcrgen", "Z\u00fcrich"}}}, table_of(model.get()), enc.charset);
    }
}

TEST(Extractor, BytesThatDoNotDecodeLeaveTheirRowOut) {
    TempDir dir;
    const std::string path = dir.file("bad.csv");
    // The bytes FF and FE occur in no valid UTF-8 text, so row 2 cannot be decoded.
    write_file(path, "a,b\n1,ok\n2,bad\xff\xfe\n3,fine\n");
    auto e = make("csv");
    set(e.get(), {{"FILENAME", path}, {"ENCODING", "UTF-8"}});
    auto model = load(e.get());
    ASSERT_TRUE(model);
    // Loading still succeeds: only the row with the bad bytes is gone, and the rows on both sides
    // of it are kept.
    expect_equal(Table{{"a", "b"}, {{"1", "ok"}, {"3", "fine"}}}, table_of(model.get()), "bad bytes");
}

TEST(Extractor, LoadStopsAtTheRowLimit) {
    TempDir dir;
    std::string text = "n\n";
    for (int i = 1; i <= 50; ++i) text += std::to_string(i) + "\n";
    const std::string path = dir.file("many.csv");
    write_file(path, text);
    auto e = make("csv");
    set(e.get(), {{"FILENAME", path}});
    // The header line is not counted against the limit: the file has 51 lines, and a limit of 20
    // gives 20 data rows.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(load(e.get(), 20).get())), 20u);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(load(e.get(), 0).get())), 50u);
}

TEST(Extractor, XmlReadsNoOutsideFile) {
    TempDir dir;
    const std::string secret = dir.file("secret.txt");
    write_file(secret, "TOP-SECRET-CONTENT");
    const std::string path = dir.file("xxe.xml");
    write_file(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ENTITY xxe SYSTEM \"file://" + secret +
                         "\">]>\n<data><row><a>&xxe;</a></row></data>\n");
    auto e = make("xml");
    set(e.get(), {{"FILENAME", path}});
    Error error;
    // Calls the importer directly, because load would count a refusal as a test failure and here a
    // refusal is allowed.
    auto model = adopt(corvane_brennic_contracts_data_iimporter_load_from_file(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(e.get()), 0, nullptr,
                                                                              nullptr, error.out()));
    // Two outcomes are accepted: a model with none of the other file's text in its cells, or an
    // error whose message does not quote it.
    if (model) {
        for (const auto& r : table_of(model.get()).rows)
            for (const auto& v : r) EXPECT_EQ(v.value_or("").find("TOP-SECRET"), std::string::npos);
    } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(std::string(error->message).find("TOP-SECRET"), std::string::npos);
    }
}

TEST(Extractor, XmlReadsEitherFormAndOddNames) {
    TempDir dir;
    const std::string path = dir.file("mixed.xml");
    // The first row keeps its values in attributes, the second in child elements. The name part
    // _x0020_ stands for a space, so both rows share the column "b c", and the null attribute
    // marks a NULL.
    write_file(path, "<data><row a=\"1\" b_x0020_c=\"x\"/><row><a>2</a><b_x0020_c null=\"true\"/></row></data>");
    auto e = make("xml");
    set(e.get(), {{"FILENAME", path}});
    auto model = load(e.get());
    ASSERT_TRUE(model);
    expect_equal(Table{{"a", "b c"}, {{"1", "x"}, {"2", std::nullopt}}}, table_of(model.get()), "xml forms");
}

TEST(ThreadProgress, CountsQueueAndReset) {
    auto* p = corvane_brennic_contracts_thread_progress_new();
    EXPECT_EQ(p->total_count, 0u);
    EXPECT_FALSE(p->finished);
    corvane_brennic_contracts_thread_progress_offer(p, "one");
    corvane_brennic_contracts_thread_progress_offer(p, "two");
    // Changes have a queue of their own, so polling one kind does not take from the other.
    corvane_brennic_contracts_thread_progress_offer_change(p, "changed");
    // A second reference to the same object. The reset below goes through it and its effect is
    // read through p.
    auto* again = corvane_brennic_contracts_thread_progress_ref(p);
    // The counters are written under the object's lock, as a thread that shares the object would
    // do it.
    corvane_brennic_contracts_thread_progress_lock(p);
    p->processed_count = 3;
    p->error_count = 1;
    p->changed_count = 1;
    p->processed_bytes = p->total_bytes = 10;
    p->finished = TRUE;
    corvane_brennic_contracts_thread_progress_unlock(p);
    // The oldest message comes first. "two" is left in the queue on purpose, so that the reset has
    // something to clear.
    CString first(corvane_brennic_contracts_thread_progress_poll(p));
    EXPECT_STREQ(first.get(), "one");
    CString change(corvane_brennic_contracts_thread_progress_poll_change(p));
    EXPECT_STREQ(change.get(), "changed");
    // The poll above emptied this queue; without a new entry the null after the reset would prove
    // nothing.
    corvane_brennic_contracts_thread_progress_offer_change(p, "again");
    corvane_brennic_contracts_thread_progress_reset(again);
    EXPECT_EQ(p->processed_count, 0u);
    EXPECT_EQ(p->error_count, 0u);
    EXPECT_EQ(p->changed_count, 0u);
    // The sum was 20 before the reset, and one comparison covers both byte counters.
    EXPECT_EQ(p->processed_bytes + p->total_bytes, 0u);
    EXPECT_FALSE(p->finished);
    EXPECT_EQ(corvane_brennic_contracts_thread_progress_poll(p), nullptr);
    EXPECT_EQ(corvane_brennic_contracts_thread_progress_poll_change(p), nullptr);
    // Two releases, one for the extra reference and one for the object as created.
    corvane_brennic_contracts_thread_progress_unref(again);
    corvane_brennic_contracts_thread_progress_unref(p);
}

}  // namespace

TEST(Extractor, AHeaderWithoutRowsStillNamesTheColumns) {
    TempDir dir;
    const std::string path = dir.file("header.csv");
    // A header with nothing after it is a valid file: the model has three columns and no rows, and
    // no error is raised.
    write_file(path, "id,name,qty\n");
    auto e = make("csv");
    set(e.get(), {{"FILENAME", path}, {"HAS_HEADER", "true"}});
    auto model = load(e.get());
    ASSERT_TRUE(model);
    expect_equal(Table{{"id", "name", "qty"}, {}}, table_of(model.get()), "header only");
}

// A quoted value the file never closes names the row and the line where its quote opened, counted
// through quoted line ends of every kind and in another charset; the lines after that quote are read
// again as the rows they are. Every line of the file is thus either a row or named.
TEST(ImportsAsWritten, AnUnclosedQuoteNamesItsLineAndTheLinesAfterItAreRows) {
    struct Case {
        const char* label;
        std::string text;
        std::string charset;
        Table rows;
        // The exact message expected. Its row number leaves the header out, while its line number
        // counts every line of the file from 1.
        std::string named;
    };
    const Case cases[] = {
        {"LF", "a,b\n1,\"x\ny\"\n2,\"open\n3,4\n", "UTF-8", {{"a", "b"}, {{"1", "x\ny"}, {"3", "4"}}}, "Row 2 (line 4): unterminated CSV quoted field."},
        {"CR LF", "a,b\r\n1,\"x\r\ny\"\r\n2,\"open\r\n3,4\r\n", "UTF-8", {{"a", "b"}, {{"1", "x\r\ny"}, {"3", "4"}}},
         "Row 2 (line 4): unterminated CSV quoted field."},
        {"lone CR", "a,b\r1,\"x\ry\"\r2,\"open\r3,4\r", "UTF-8", {{"a", "b"}, {{"1", "x\ry"}, {"3", "4"}}},
         "Row 2 (line 4): unterminated CSV quoted field."},
        {"at the last line", "a,b\n1,2\n3,\"open", "UTF-8", {{"a", "b"}, {{"1", "2"}}}, "Row 2 (line 3): unterminated CSV quoted field."},
        {"single quotes, second value", "a,b\n'x\n\ny',1\n2,'it\n3,4\n", "UTF-8", {{"a", "b"}, {{"x\n\ny", "1"}, {"3", "4"}}},
         "Row 2 (line 5): unterminated CSV quoted field."},
        {"UTF-16", "a,b\n1,\"é\n\"\n2,\"open\n3,ü\n", "UTF-16", {{"a", "b"}, {{"1", "é\n"}, {"3", "ü"}}},
         "Row 2 (line 4): unterminated CSV quoted field."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.file("q.csv");
        if (c.charset == "UTF-8") {
            write_file(path, c.text);
        } else {
            gsize written = 0;
            // The byte count has to be passed on, because the converted text contains zero bytes
            // and would be cut at the first one.
            CString wide(g_convert(c.text.data(), gssize(c.text.size()), c.charset.c_str(), "UTF-8", nullptr, &written, nullptr));
            write_file(path, std::string(wide.get(), written));
        }
        auto e = make("csv");
        set(e.get(), {{"FILENAME", path}, {"ENCODING", c.charset}, {"HAS_HEADER", "true"}});
        // The broken row does not fail the load; it is reported beside the model instead.
        auto model = load(e.get());
        ASSERT_TRUE(model);
        expect_equal(c.rows, table_of(model.get()), c.label);
        const gchar* const* messages = nullptr;
        // The count and the messages belong to the loaded model and are only borrowed here, so
        // nothing is freed.
        EXPECT_EQ(corvane_brennic_supports_data_extractors_base_extractor_preview_unread(model.get(), &messages), 1u);
        ASSERT_TRUE(messages && messages[0]);
        EXPECT_STREQ(messages[0], c.named.c_str());
    }
    // A header row that never closes its quote names no columns: nothing is read.
    TempDir dir;
    const std::string path = dir.file("head.csv");
    write_file(path, "a,\"b\n1,2\n");
    auto e = make("csv");
    set(e.get(), {{"FILENAME", path}, {"HAS_HEADER", "true"}});
    Error error;
    // The importer is called directly because an error is the expected result, and load would
    // report it as a failure.
    auto none = adopt(corvane_brennic_contracts_data_iimporter_load_from_file(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(e.get()), 0, nullptr,
                                                                             nullptr, error.out()));
    EXPECT_FALSE(none);
    // The header has no row number, so the message names it as the header and gives only the line.
    EXPECT_STREQ(error ? error->message : "", "The header row (line 1): unterminated CSV quoted field.");
}
