// What the exports write loads back as stored, as a new user meets it: the SQL export of a money[]
// and of a float's -0 loaded by psql into a database of another lc_monetary, and the Markdown and
// HTML exports, which show NULL apart from the empty text and say what their format cannot keep.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/html_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/markdown_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/sql_insert_extractor.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Exporter = CorvaneBrennicContractsDataIExporter;

Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

void set_options(Exporter* e, const std::map<std::string, std::string>& options) {
    GeeHashMap* map = corvane_brennic_contracts_data_iexporter_get_options(e);
    for (const auto& [k, v] : options) gee_abstract_map_set(GEE_ABSTRACT_MAP(map), k.c_str(), v.c_str());
}

struct Outcome {
    bool done = false;
    gint64 rows = -1;
    std::string error;
};

Outcome export_query(Conn* conn, Exporter* exporter, const std::string& sql, const std::string& path) {
    Outcome out;
    corvane_brennic_contracts_data_iexporter_export_query_async(
        exporter, conn, sql.c_str(), path.c_str(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            Error error;
            o->rows = corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result,
                                                                                  error.out());
            if (error) o->error = error->message;
            o->done = true;
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out.done; }, 60000));
    return out;
}

std::string not_kept(Exporter* exporter) {
    CString text(corvane_brennic_supports_data_extractors_base_extractor_get_not_kept(exporter));
    return str_or(text.get());
}

class CopiesPasteBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir* logs = new TempDir();
        corvane_brennic_foundation_logging_service_initialize("corvane-test", 2, logs->path().c_str(), 1 << 20);
    }
    TempDir dir;
};

// The rows of `table` in forms no session setting changes: amounts as numeric, floats by their text
// (which keeps the sign of a zero).
std::string rows_of(ScratchDb& db) {
    return db.exec("SELECT string_agg(concat_ws('|', id, m::numeric, ms::numeric[], f::text, r::text, fs::text), ' ' ORDER BY id) FROM cash");
}

}  // namespace

// A table with money, money[], float8, float4 and float8[] columns, -0 among its floats, exported as
// SQL from a database whose lc_monetary is C and loaded by psql into one where a comma is the decimal
// mark and a point separates thousands (de_DE), and the other way round: the same rows, to the cent
// and with the sign of the zero.
TEST_F(CopiesPasteBack, TheSqlExportOfMoneyArraysAndNegativeZeroLoadsEqualUnderAnotherMonetaryLocale) {
    const char* table = "CREATE TABLE cash (id int PRIMARY KEY, m money, ms money[], f float8, r float4, fs float8[]);";
    const char* rows = "INSERT INTO cash VALUES (1, 1234.56::numeric::money, '{1.50,1234.56,NULL}'::numeric[]::money[], '-0', '-0', '{-0,1.5}'),"
                       " (2, (-0.01)::numeric::money, '{}', 0, '-1.5', NULL), (3, NULL, '{{1,2},{3,4}}'::numeric[]::money[], 'NaN', '-Infinity', '{}'),"
                       " (4, 92233720368547758.07::numeric::money, '{-92233720368547758.08}'::numeric[]::money[], 1e-300, NULL, NULL)";
    ScratchDb plain{"cpbc"}, german{"cpbg"};
    plain.exec("ALTER DATABASE \"" + plain.name() + "\" SET lc_monetary = 'C'");
    german.exec("ALTER DATABASE \"" + german.name() + "\" SET lc_monetary = 'de_DE.UTF-8'");
    for (ScratchDb* from : {&plain, &german}) {
        ScratchDb& to = from == &plain ? german : plain;
        SCOPED_TRACE("from " + from->name());
        from->exec("DROP TABLE IF EXISTS cash");
        to.exec("DROP TABLE IF EXISTS cash");
        from->exec(table);
        from->exec(rows);
        to.exec(table);
        const std::string before = rows_of(*from);
        ASSERT_NE(before.find("|-0|-0|{-0,1.5}"), std::string::npos) << before;

        auto conn = open_on(from->name());
        auto exporter = adopt(corvane_brennic_supports_data_extractors_sql_insert_extractor_new());
        const std::string file = dir.file("cash-" + from->name() + ".sql");
        set_options(exporter.get(), {{"FILENAME", file}, {"SCHEMA", "public"}, {"TABLENAME", "cash"}});
        auto exported = export_query(conn.get(), exporter.get(), "SELECT * FROM cash ORDER BY id", file);
        ASSERT_EQ(exported.rows, 4) << exported.error;
        corvane_brennic_contracts_database_iconnection_close(conn.get());
        const std::string text = read_file(file);

        std::string errors;
        EXPECT_EQ(psql_file(to.name(), file, &errors), 0) << errors << "\n" << text;
        EXPECT_EQ(rows_of(to), before) << text;
        // And back into the database it came from.
        from->exec("DELETE FROM cash");
        EXPECT_EQ(psql_file(from->name(), file, &errors), 0) << errors << "\n" << text;
        EXPECT_EQ(rows_of(*from), before) << text;
    }
}

// NULL and the empty text (and the text "(Null)") come out apart in the Markdown and HTML exports, as
// the grid shows them; the line ends Markdown cannot keep in a cell, and the blanks it drops at a
// cell's ends, are said in the words the export's summary shows, while HTML keeps them all.
TEST_F(CopiesPasteBack, TheMarkdownAndHtmlExportsShowNullApartFromEmptyTextAndSayWhatTheyCannotKeep) {
    ScratchDb db{"cpbm"};
    db.exec("CREATE TABLE notes (id int PRIMARY KEY, t text)");
    db.exec("INSERT INTO notes VALUES (1, NULL), (2, ''), (3, '(Null)'), (4, E'a\\rb\\nc\\r\\nd'), (5, ' padded ')");
    auto conn = open_on(db.name());
    const char* query = "SELECT id, t FROM notes ORDER BY id";

    auto markdown = adopt(corvane_brennic_supports_data_extractors_markdown_extractor_new("md"));
    const std::string md = dir.file("notes.md");
    set_options(markdown.get(), {{"FILENAME", md}, {"TABLENAME", "notes"}});
    auto written = export_query(conn.get(), markdown.get(), query, md);
    ASSERT_EQ(written.rows, 5) << written.error;
    const std::string md_text = read_file(md);
    EXPECT_NE(md_text.find("| 1 | *(Null)* |\n"), std::string::npos) << md_text;
    EXPECT_NE(md_text.find("| 2 |  |\n"), std::string::npos) << md_text;
    EXPECT_NE(md_text.find("| 3 | (Null) |\n"), std::string::npos) << md_text;
    EXPECT_EQ(not_kept(markdown.get()),
              "Markdown holds no line break in a table cell: the line ends of 1 value (CR, LF and CR LF alike) were written as <br>. "
              "Markdown drops the blanks at the ends of a table cell: 1 value begins or ends with them.");

    auto html = adopt(corvane_brennic_supports_data_extractors_html_extractor_new("html"));
    const std::string page = dir.file("notes.html");
    set_options(html.get(), {{"FILENAME", page}, {"TABLENAME", "notes"}});
    written = export_query(conn.get(), html.get(), query, page);
    ASSERT_EQ(written.rows, 5) << written.error;
    const std::string html_text = read_file(page);
    EXPECT_NE(html_text.find("<tr><td>1</td><td class=\"null\"><i>(Null)</i></td></tr>"), std::string::npos) << html_text;
    EXPECT_NE(html_text.find("<tr><td>2</td><td></td></tr>"), std::string::npos) << html_text;
    EXPECT_NE(html_text.find("<tr><td>3</td><td>(Null)</td></tr>"), std::string::npos) << html_text;
    EXPECT_NE(html_text.find("<td>a&#13;b\nc&#13;\nd</td>"), std::string::npos) << html_text;
    EXPECT_EQ(not_kept(html.get()), "") << "HTML keeps every line end";
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}
