// Values that leave a database as text and come back, through the data engines, as a new user meets
// them: a database whose lc_monetary writes amounts with a decimal comma, one whose sessions write
// floating numbers short and intervals in the SQL standard's style, times with their zone's offset,
// and bytes. What an export writes the import reads back, and a transfer gives the same rows,
// compared on the server.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/transfer.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Exporter = CorvaneBrennicContractsDataIExporter;

// A database whose sessions (the program's included) start with `settings` ("lc_monetary =
// 'de_DE.UTF-8'", ...): set on the database before anyone connects to it.
void set_database(ScratchDb& db, std::initializer_list<const char*> settings) {
    for (const char* setting : settings) db.exec("ALTER DATABASE \"" + db.name() + "\" SET " + setting);
}

// A comma-decimal monetary locale, which scripts/setup-deps makes where the machine lacks it.
constexpr const char* kGermanMoney = "lc_monetary = 'de_DE.UTF-8'";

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

// The engine of `format` ("csv", "json" or "xml") writing and reading the file `path`.
Ref<Exporter> engine(const std::string& format, const std::string& path, bool header = true) {
    auto e = format == "json"  ? adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"))
             : format == "xml" ? adopt(corvane_brennic_supports_data_extractors_xml_extractor_new("xml"))
                               : adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
    GeeHashMap* map = corvane_brennic_contracts_data_iexporter_get_options(e.get());
    const std::map<std::string, std::string> options{
        {"FILENAME", path}, {"ENCODING", "UTF-8"}, {"HAS_HEADER", header ? "true" : "false"}};
    for (const auto& [k, v] : options) gee_abstract_map_set(GEE_ABSTRACT_MAP(map), k.c_str(), v.c_str());
    return e;
}

Ref<Exporter> csv_engine(const std::string& path, bool header = true) { return engine("csv", path, header); }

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

// Imports the file of `importer` into `table`, each of `columns` fed from the file's column of its name.
Outcome import(Conn* conn, Exporter* importer, const std::string& table, std::initializer_list<const char*> columns) {
    auto t = adopt(corvane_brennic_meta_model_meta_table_new_with_names("", "public", table.c_str()));
    GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(t.get());
    for (const char* column : columns) {
        auto c = adopt(corvane_brennic_meta_model_meta_column_new_with_type(column, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        g_object_set_data_full(G_OBJECT(c.get()), "SOURCE", g_strdup(column), g_free);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), c.get());
    }
    Outcome out;
    corvane_brennic_contracts_data_iimporter_import_from_file(
        CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(importer), conn, t.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            Error error;
            o->rows = corvane_brennic_contracts_data_iimporter_import_from_file_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(source), result,
                                                                                      error.out());
            if (error) o->error = error->message;
            o->done = true;
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out.done; }, 60000));
    return out;
}

class ValuesCrossText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir* logs = new TempDir();
        corvane_brennic_foundation_logging_service_initialize("corvane-test", 2, logs->path().c_str(), 1 << 20);
    }
    TempDir dir;
};

// The rows of `table` as one text, every column through a form no session setting changes.
std::string rows_of(ScratchDb& db, const std::string& table, const std::string& columns) {
    return db.exec("SELECT string_agg(concat_ws('|', " + columns + "), ' ' ORDER BY id) FROM " + table);
}

}  // namespace

// A money table, its two extreme amounts included, exported as CSV, JSON and XML from a database that
// writes money with a decimal comma and imported back into the same table emptied, and into a table
// of a database in the C locale: the same amounts, to the cent, in both, and as many rows as the file
// has.
TEST_F(ValuesCrossText, AMoneyTablesExportImportsBackToTheCentUnderAnyMonetaryLocale) {
    ScratchDb german{"vxm"};
    set_database(german, {kGermanMoney});
    const char* table = "CREATE TABLE cash (id int PRIMARY KEY, m money, ms money[]);";
    german.exec(table);
    const char* rows = "INSERT INTO cash VALUES (1, 0.01::numeric::money, '{1234.56,0.01}'::numeric[]::money[]),"
                       " (2, (-1234.56)::numeric::money, NULL), (3, '-92233720368547758.08'::money, '{-0.5}'::numeric[]::money[]),"
                       " (4, '92233720368547758.07'::money, '{}'), (5, NULL, '{NULL,7}'::numeric[]::money[])";
    german.exec(rows);
    const std::string columns = "id, m::numeric, ms::numeric[]";
    const std::string before = rows_of(german, "cash", columns);
    ScratchDb plain{"vxp"};
    plain.exec(table);
    auto conn = open_on(german.name()), other = open_on(plain.name());
    for (const char* format : {"csv", "json", "xml"}) {
        SCOPED_TRACE(format);
        const std::string file = dir.file("cash." + std::string(format));
        auto exported = export_query(conn.get(), engine(format, file).get(), "SELECT id, m, ms FROM cash ORDER BY id", file);
        ASSERT_EQ(exported.rows, 5) << exported.error;
        const std::string text = read_file(file);
        EXPECT_NE(text.find("-1234.56"), std::string::npos) << "amounts are written as plain amounts:\n" << text;
        EXPECT_EQ(text.find("€"), std::string::npos) << text;

        german.exec("DELETE FROM cash");
        auto back = import(conn.get(), engine(format, file).get(), "cash", {"id", "m", "ms"});
        EXPECT_EQ(back.rows, 5) << back.error;
        EXPECT_EQ(rows_of(german, "cash", columns), before) << text;
        german.exec("DELETE FROM cash");
        german.exec(rows);

        plain.exec("DELETE FROM cash");
        auto into_plain = import(other.get(), engine(format, file).get(), "cash", {"id", "m", "ms"});
        EXPECT_EQ(into_plain.rows, 5) << into_plain.error;
        EXPECT_EQ(rows_of(plain, "cash", columns), before) << text;
    }
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    corvane_brennic_contracts_database_iconnection_close(other.get());
}

// A timetz and a timestamptz exported as CSV from a session in Asia/Kolkata keep their offsets, and a
// bytea its bytes as "\x…" (the empty one too, apart from NULL), whether the export streams the rows
// of a query or writes the rows a grid holds as values: imported in a session of America/St_Johns
// they are the same times, the same instants and the same bytes.
TEST_F(ValuesCrossText, ZonedTimesAndBytesInACsvExportReadBackEqualInAnotherZone) {
    ScratchDb source{"vxz"}, target{"vxy"};
    set_database(source, {"TimeZone = 'Asia/Kolkata'", "bytea_output = 'escape'"});
    set_database(target, {"TimeZone = 'America/St_Johns'"});
    const char* table = "CREATE TABLE t (id int PRIMARY KEY, tz timetz, ts timestamptz, b bytea);";
    source.exec(table);
    target.exec(table);
    source.exec("INSERT INTO t VALUES (1, '12:34:56.5+05:30', '2024-03-10 01:30:00.25+00', '\\x00410042'),"
                " (2, '00:00:00-12', '1999-12-31 23:59:59-08', '\\x'), (3, NULL, NULL, NULL)");
    auto conn = open_on(source.name()), other = open_on(target.name());
    const char* query = "SELECT id, tz, ts, b FROM t ORDER BY id";
    // Compared as values: timetz by its time and zone, timestamptz as an instant, bytes as bytes.
    const std::string columns = "id, tz::text, extract(epoch FROM ts), encode(b, 'hex'), b IS NULL";
    source.exec("SET TimeZone = 'UTC'");
    target.exec("SET TimeZone = 'UTC'");
    for (bool streamed : {true, false}) {
        SCOPED_TRACE(streamed ? "a query's rows" : "a grid's rows");
        const std::string file = dir.file(streamed ? "streamed.csv" : "held.csv");
        auto exporter = csv_engine(file);
        if (streamed) {
            auto exported = export_query(conn.get(), exporter.get(), query, file);
            ASSERT_EQ(exported.rows, 3) << exported.error;
        } else {
            Error error;
            auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(conn.get(), query, TRUE, error.out()));
            ASSERT_TRUE(model) << (error ? error->message : "");
            for (guint r = 0; r < 3; ++r) g_object_unref(g_list_model_get_item(G_LIST_MODEL(model.get()), r));  // rows as values
            ASSERT_TRUE(corvane_brennic_contracts_data_iexporter_export_to_file(exporter.get(), model.get(), file.c_str(), nullptr, nullptr,
                                                                                  error.out()))
                << (error ? error->message : "");
        }
        const std::string text = read_file(file);
        EXPECT_NE(text.find("12:34:56.5+05:30"), std::string::npos) << text;
        EXPECT_NE(text.find("\\x00410042"), std::string::npos) << text;
        target.exec("DELETE FROM t");
        auto back = import(other.get(), csv_engine(file).get(), "t", {"id", "tz", "ts", "b"});
        EXPECT_EQ(back.rows, 3) << back.error;
        EXPECT_EQ(rows_of(target, "t", columns), rows_of(source, "t", columns)) << text;
    }
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    corvane_brennic_contracts_database_iconnection_close(other.get());
}

// A transfer out of a database whose sessions write floating numbers short, intervals in the SQL
// standard's style, dates day first, bytea escaped and money with a decimal comma, into a database
// whose money has a decimal comma too and the other settings at their defaults: every row arrives
// equal, and the run says it finished without errors.
TEST_F(ValuesCrossText, ATransferFromADatabaseWithItsOwnTextSettingsGivesEqualRows) {
    ScratchDb source{"vxs"}, target{"vxt"};
    set_database(source, {"extra_float_digits = 0", "IntervalStyle = 'sql_standard'", "DateStyle = 'SQL, DMY'", "bytea_output = 'escape'",
                          kGermanMoney});
    set_database(target, {kGermanMoney});
    source.exec("CREATE TABLE v (id int PRIMARY KEY, f float8, r real, i interval, d date, m money, b bytea)");
    source.exec("INSERT INTO v VALUES (1, 1.7976931348623157e308, 3.4028235e38, '-1 days -02:03:05', '1999-03-05', (-7.89)::numeric::money, "
                "'\\x00ff80'), (2, -2.2250738585072014e-308, 1.4e-45, '1 year 2 mons -3 days 04:05:06.789', '0044-03-15 BC', "
                "'92233720368547758.07'::money, '\\x'), (3, 0.1, 0.1, NULL, NULL, NULL, NULL)");
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    auto set = [&](const std::string& key, const std::string& value) { gee_abstract_map_set(GEE_ABSTRACT_MAP(options.get()), key.c_str(), value.c_str()); };
    set("OPTION|SOURCE|DATABASE", source.name());
    set("OPTION|SOURCE|SCHEMA", "public");
    set("OPTION|TARGET|DATABASE", target.name());
    set("OPTION|TARGET|SCHEMA", "public");
    for (const char* key : {"TABLE", "RECORD", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "INDEX", "AUTOINC", "TRANSACTION", "DROP_OBJECT",
                            "CREATE_SCHEMA", "LOCK_TARGET", "CONTINUE"})
        set(std::string("OPTION|RESULT|") + key, "true");
    set(corvane::brennic::transfer::object_key("table", "public", "v", "MODE"), "false");
    auto transfer = adopt(corvane_brennic_transform_transfer_new(options.get()));
    auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer.get());
    auto from = open_on(source.name()), to = open_on(target.name());
    corvane_brennic_transform_itransform_set_server_source(t, from.get());
    corvane_brennic_transform_itransform_set_server_target(t, to.get());
    Error error;
    ASSERT_TRUE(corvane_brennic_transform_itransform_initialize(t, error.out())) << (error ? error->message : "");
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_itransform_set_progress(t, progress);
    corvane_brennic_transform_itransform_handle(t);
    std::string said;
    while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
        said += std::string(m) + "\n";
        g_free(m);
    }
    EXPECT_EQ(progress->error_count, 0u) << said;
    corvane_brennic_contracts_thread_progress_unref(progress);
    // Read by the test's own sessions, which keep the server's defaults.
    const std::string columns = "id, float8send(f), float4send(r), i::text, d::text, m::numeric, encode(b, 'hex'), b IS NULL";
    EXPECT_EQ(rows_of(target, "v", columns), rows_of(source, "v", columns)) << said;
    corvane_brennic_contracts_database_iconnection_close(from.get());
    corvane_brennic_contracts_database_iconnection_close(to.get());
}
