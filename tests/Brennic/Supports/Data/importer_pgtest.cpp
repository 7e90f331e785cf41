// Import and streamed export against the test server: each action on a keyed table, one bad row
// with and without CONTINUE, inconvertible values, keyless tables, and awkward names end to end.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include "tests/support/hostile_files.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"
#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"

#include <cstring>
#include <map>

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Exporter = CorvaneBrennicContractsDataIExporter;

// Opens a connection to the scratch database on the test server. A failed open is recorded without
// ending the test, since ASSERT cannot be used in a function that returns a value.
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

// Adds options or replaces those of the same name and leaves the rest alone. The round-trip test
// relies on this when it turns an exporter that has just written a file into the importer of that
// file.
void set(Exporter* e, const std::map<std::string, std::string>& options) {
    GeeHashMap* map = corvane_brennic_contracts_data_iexporter_get_options(e);
    for (const auto& [k, v] : options) gee_abstract_map_set(GEE_ABSTRACT_MAP(map), k.c_str(), v.c_str());
}

// A target table whose columns are fed from the file's columns of the same names (or as mapped).
Ref<CorvaneBrennicMetaModelMetaTable> target(const std::string& schema, const std::string& table,
                                            const std::vector<std::pair<std::string, std::string>>& feeds) {
    auto t = adopt(corvane_brennic_meta_model_meta_table_new_with_names("", schema.c_str(), table.c_str()));
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(t.get());
    for (const auto& [column, source] : feeds) {
        // Each column is declared as text whatever its type in the database. For instance, qty is
        // an integer in kv, but nothing in this metadata says so.
        auto c = adopt(corvane_brennic_meta_model_meta_column_new_with_type(column.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        // An empty source leaves SOURCE unset, which marks the column as not fed. The string is a
        // copy owned by the column object and freed with it.
        if (!source.empty()) g_object_set_data_full(G_OBJECT(c.get()), "SOURCE", g_strdup(source.c_str()), g_free);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(columns), c.get());
    }
    return t;
}

// The tests expect -1 rows from a failed run, which is also the starting value, so done is what
// tells a failed run from one that never reported back.
struct Outcome {
    bool done = false;
    gint64 rows = -1;
    std::string error;
};

// Runs an asynchronous import as if it were a plain call: start it, spin until the callback has
// filled in the outcome, return it. The file to read is not an argument but the importer's
// FILENAME option. The extractors implement both interfaces, hence the cast from Exporter.
Outcome import(Conn* conn, Exporter* importer, CorvaneBrennicMetaModelMetaTable* table) {
    Outcome out;
    corvane_brennic_contracts_data_iimporter_import_from_file(
        CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(importer), conn, table, nullptr, nullptr,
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

// The counterpart of import(), with the same wait. Here the path is passed directly, so FILENAME
// has to be set before the same object can read the file back.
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

std::string main_log() {
    auto* logger = corvane_brennic_contracts_log_ilog_manager_get_main(corvane_brennic_foundation_logging_service_get_manager());
    CString text(corvane_brennic_contracts_log_ilogger_recent(logger, -1));
    return text.get() ? text.get() : "";
}

// Each test gets its own database, directory and connection, so kv starts with the same two rows
// whatever ran before. The members are destroyed in reverse order, so conn lets go of its
// connection before db goes.
class Import : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Allocated once and never deleted, so the log directory stays in place for the logger
        // until the process ends.
        static TempDir* logs = new TempDir();
        corvane_brennic_foundation_logging_service_initialize("corvane-test", 2, logs->path().c_str(), 1 << 20);
    }
    void SetUp() override {
        // The default of 7 separates two outcomes that would otherwise look alike: a column that
        // was not fed shows 7, one that was fed an empty value shows NULL.
        db.exec("CREATE TABLE kv (id integer PRIMARY KEY, name text, qty integer DEFAULT 7)");
        db.exec("INSERT INTO kv VALUES (1, 'a', 1), (2, 'b', 2)");
        conn = open_on(db.name());
    }
    // Renders kv as "id:name:qty" in id order, for example "1:a:1 2:b:2", with "~" for NULL.
    // Without the coalesce calls a single NULL would make the whole concatenation NULL, and
    // string_agg would drop that row silently.
    std::string rows(const std::string& sql = "SELECT string_agg(id || ':' || coalesce(name, '~') || ':' || coalesce(qty::text, '~'), ' ' ORDER BY id) FROM kv") {
        return db.exec(sql);
    }
    // Writes the text to a new file and returns an importer set up to read it. The counter gives
    // every call its own file, so a test can hold several importers at once.
    Ref<Exporter> csv(const std::string& text, std::map<std::string, std::string> options = {}) {
        const std::string path = dir.file("in" + std::to_string(++files) + ".csv");
        write_file(path, text);
        auto e = adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
        // emplace() keeps a key that is already there, so these three are defaults: a test that
        // passes its own ENCODING or HAS_HEADER wins.
        options.emplace("FILENAME", path);
        options.emplace("ENCODING", "UTF-8");
        options.emplace("HAS_HEADER", "true");
        set(e.get(), options);
        return e;
    }
    ScratchDb db{"imp"};
    TempDir dir;
    Ref<Conn> conn;
    int files = 0;
};

TEST_F(Import, EachActionOnAKeyedTable) {
    struct Case {
        const char* action;
        const char* file;
        gint64 count;
        const char* after;
    };
    // The count is the number of rows the action touched, not the number in the file. Update finds
    // no id 9 and delete no id 8, so each counts 1 of 2, while merge updates 1 and inserts 3,
    // which makes 2. Replace drops the old rows without counting them. In the append case the
    // empty last field of row 4 arrives as NULL, not as the default 7.
    const Case cases[] = {
        {"append", "id,name,qty\n3,c,3\n4,d,\n", 2, "1:a:1 2:b:2 3:c:3 4:d:~"},
        {"update", "id,name,qty\n1,A,10\n9,z,9\n", 1, "1:A:10 2:b:2"},
        {"merge", "id,name,qty\n1,A,10\n3,c,3\n", 2, "1:A:10 2:b:2 3:c:3"},
        {"delete", "id,name,qty\n2,,\n8,,\n", 1, "1:a:1"},
        {"replace", "id,name,qty\n5,e,5\n", 1, "5:e:5"},
    };
    for (const auto& c : cases) {
        // The expected texts all assume the two starting rows, so what the previous action left
        // behind has to go first.
        db.exec("TRUNCATE kv");
        db.exec("INSERT INTO kv VALUES (1, 'a', 1), (2, 'b', 2)");
        auto e = csv(c.file, {{"ACTION", c.action}, {"CONTINUE", "false"}});
        Outcome out = import(conn.get(), e.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
        EXPECT_EQ(out.error, "") << c.action;
        EXPECT_EQ(out.rows, c.count) << c.action;
        EXPECT_EQ(rows(), c.after) << c.action;
    }
}

TEST_F(Import, MappedColumnsOnlyAndOtherNames) {
    // Columns not fed keep their default; the file's names need not match the table's.
    auto e = csv("key;label;ignored\n3;c;zzz\n", {{"DELIMITER_COLUMN", ";"}, {"ACTION", "append"}});
    // The file's "ignored" column has no target and is dropped. qty has an empty source, so the
    // insert leaves it out and the server fills in 7.
    Outcome out = import(conn.get(), e.get(), target("public", "kv", {{"id", "key"}, {"name", "label"}, {"qty", ""}}).get());
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(rows(), "1:a:1 2:b:2 3:c:7");
}

TEST_F(Import, OneBadRowWithoutContinueChangesNothingAndNamesTheRow) {
    for (const char* action : {"append", "replace", "merge"}) {
        // INCONVERTIBLE is "null", so "four" in the second row becomes NULL and the three rows go
        // in without an error, even with CONTINUE off.
        auto e = csv("id,name,qty\n3,c,3\n4,d,four\n5,e,5\n", {{"ACTION", action}, {"CONTINUE", "false"}, {"INCONVERTIBLE", "null"}});
        // A value the column cannot take becomes NULL: no failure.
        Outcome nulls = import(conn.get(), e.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
        EXPECT_EQ(nulls.error, "") << action;
        // The first import left ids 3, 4 and 5 behind. Without this reset an append of the second
        // file would already fail on id 3, its first row, and the message would not name Row 2.
        db.exec("TRUNCATE kv");
        db.exec("INSERT INTO kv VALUES (1, 'a', 1), (2, 'b', 2)");
        // A row the table refuses (a second row with the same key) fails the whole import.
        auto dup = csv("id,name,qty\n3,c,3\n1,dup,1\n5,e,5\n", {{"ACTION", action == std::string("merge") ? "append" : action}, {"CONTINUE", "false"}});
        // In the merge pass this file is loaded with append, because a merge would update id 1
        // instead of refusing it. So append is checked twice here and merge only with the first
        // file.
        Outcome out = import(conn.get(), dup.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
        if (std::string(action) == "replace") {
            // After the delete, id 1 is new: nothing to refuse.
            EXPECT_EQ(out.error, "");
        } else {
            // Rows are numbered from the first one after the header, so "1,dup,1" is Row 2. The
            // row with id 3 came before it and must be gone too, which shows that the import is
            // undone as a whole.
            EXPECT_EQ(out.rows, -1) << action;
            EXPECT_NE(out.error.find("Row 2"), std::string::npos) << out.error;
            EXPECT_EQ(rows(), "1:a:1 2:b:2") << action;
        }
        db.exec("TRUNCATE kv");
        db.exec("INSERT INTO kv VALUES (1, 'a', 1), (2, 'b', 2)");
    }
}

TEST_F(Import, ContinueImportsTheRestAndLogsTheRow) {
    // The same file as in the failing case, now with CONTINUE on. The refused row neither undoes
    // id 3 before it nor stops id 5 after it, and only those two are counted.
    auto e = csv("id,name,qty\n3,c,3\n1,dup,1\n5,e,5\n", {{"ACTION", "append"}, {"CONTINUE", "true"}});
    Outcome out = import(conn.get(), e.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.rows, 2);
    EXPECT_EQ(rows(), "1:a:1 2:b:2 3:c:3 5:e:5");
    // Lets the main loop run for a moment before the log is read. The outcome carries no error, so
    // the log is where the test looks for the refused row.
    spin_for(50);
    const std::string log = main_log();
    EXPECT_NE(log.find("Row 2: duplicate key"), std::string::npos) << log;
}

TEST_F(Import, RowsThatDoNotReadFailByNumber) {
    // The byte 0xff can never occur in UTF-8, so row 2 does not decode. Row 3 is one value short,
    // but this run stops before it. The comma after \xff also ends the C++ escape; a hex digit
    // there would be taken as part of it.
    auto bad = csv("id,name,qty\n3,c,3\n4,d\xff,4\n5,e\n", {{"ACTION", "append"}, {"CONTINUE", "false"}});
    Outcome out = import(conn.get(), bad.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
    EXPECT_NE(out.error.find("Row 2: the bytes do not decode as UTF-8"), std::string::npos) << out.error;
    EXPECT_EQ(rows(), "1:a:1 2:b:2");
    // With CONTINUE on, both unreadable rows are skipped and ids 3 and 6 go in. The short row is
    // dropped as a whole and not filled up with NULL: id 5 does not appear.
    auto skip = csv("id,name,qty\n3,c,3\n4,d\xff,4\n5,e\n6,f,6\n", {{"ACTION", "append"}, {"CONTINUE", "true"}});
    out = import(conn.get(), skip.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(rows(), "1:a:1 2:b:2 3:c:3 6:f:6");
    spin_for(50);
    EXPECT_NE(main_log().find("Row 3 has 2 values where 3 columns are expected."), std::string::npos);
}

TEST_F(Import, InconvertibleValuesBecomeNullOnlyWhenAsked) {
    // Asked for: the column takes NULL.
    auto e = csv("id,name,qty\n3,c,lots\n", {{"ACTION", "append"}, {"CONTINUE", "false"}, {"INCONVERTIBLE", "null"}});
    // "lots" is no integer, so qty shows "~". A 7 would mean that the column had been left out of
    // the insert instead.
    Outcome out = import(conn.get(), e.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(rows(), "1:a:1 2:b:2 3:c:~");
    // Brings kv back to its two starting rows, which both passes below expect to find unchanged.
    db.exec("DELETE FROM kv WHERE id > 2");
    // Not asked for: the value is never turned into another one; the run stops naming the row and
    // the column, and nothing is imported. The same in an update.
    for (const char* action : {"append", "update"}) {
        // The update needs a key that exists, so its bad value sits in the first row, on id 1. The
        // append has a good row before the bad one, which makes it Row 2 and shows that the good
        // row is not kept either.
        auto bad = csv(std::string("id,name,qty\n") + (action == std::string("update") ? "1,A,lots\n" : "3,c,3\n4,d,lots\n"),
                       {{"ACTION", action}, {"CONTINUE", "false"}, {"INCONVERTIBLE", "default"}});
        out = import(conn.get(), bad.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
        EXPECT_EQ(out.rows, -1) << action;
        const std::string row = action == std::string("update") ? "Row 1" : "Row 2";
        // rfind() with position 0 finds the text only at the very start, so this is a "begins
        // with" check. The last part is PostgreSQL's own wording and depends on the server's
        // messages being in English.
        EXPECT_EQ(out.error.rfind(row + ", column “qty”: invalid input syntax for type integer", 0), 0u) << out.error;
        EXPECT_EQ(rows(), "1:a:1 2:b:2") << action;
    }
}

TEST_F(Import, KeylessTableRefusesMatchingActions) {
    db.exec("CREATE TABLE loose (id integer, name text)");
    // These three actions have to find existing rows by key. Append and replace only insert after
    // what is there has been kept or cleared, so they are not in the list.
    for (const char* action : {"update", "merge", "delete"}) {
        auto e = csv("id,name\n1,a\n", {{"ACTION", action}});
        Outcome out = import(conn.get(), e.get(), target("public", "loose", {{"id", "id"}, {"name", "name"}}).get());
        EXPECT_EQ(out.rows, -1);
        EXPECT_NE(out.error.find("has no primary key"), std::string::npos) << out.error;
    }
    // Here the table does have a key, but the file does not feed it, so an update could not tell
    // which row is meant. The error has to name the missing key column.
    auto e = csv("name\nx\n", {{"ACTION", "update"}});
    Outcome out = import(conn.get(), e.get(), target("public", "kv", {{"name", "name"}}).get());
    EXPECT_NE(out.error.find("key column “id”"), std::string::npos) << out.error;
}

TEST_F(Import, MixedCaseNamesRoundTripThroughEveryReadableFormat) {
    // With both layers of escaping removed, the schema is Odd "S", the table Mixed "Case" and one
    // column we"ird, name. The comma and quote in the column name also test the CSV header.
    db.exec("CREATE SCHEMA \"Odd \"\"S\"\"\"");
    db.exec("CREATE TABLE \"Odd \"\"S\"\"\".\"Mixed \"\"Case\"\"\" (\"Id\" integer PRIMARY KEY, \"we\"\"ird, name\" text, "
            "at timestamptz, raw bytea, amount numeric)");
    // Each value is one a format could easily lose: a quote and a comma, a CR LF and a tab, a zero
    // byte in bytea, and a number with 21 digits, more than a double can hold. Row 3 has an empty
    // string and an empty bytea, which must not come back as NULL.
    db.exec("INSERT INTO \"Odd \"\"S\"\"\".\"Mixed \"\"Case\"\"\" VALUES "
            "(1, 'quote \" and, comma', '2024-02-29 12:34:56.789+00', '\\x00ff', 12345678901234567890.5), "
            "(2, E'line\\r\\nend\\ttab', NULL, NULL, -0.001), (3, '', '1999-12-31 23:59:59+00', '\\x', NULL)");
    // LIKE gives the copy the same columns in the same order, which the comparison of whole rows
    // as text depends on. INCLUDING ALL brings the primary key along.
    db.exec("CREATE TABLE \"Odd \"\"S\"\"\".copy (LIKE \"Odd \"\"S\"\"\".\"Mixed \"\"Case\"\"\" INCLUDING ALL)");
    // Row text writes NULL as nothing and an empty string as "", so swapping the two changes the
    // sum. The table name goes into the query as it is, so the caller has to quote it where
    // needed.
    auto checksum = [&](const std::string& table) {
        return db.exec("SELECT md5(string_agg(t::text, '|' ORDER BY \"Id\")) FROM \"Odd \"\"S\"\"\"." + table + " t");
    };
    const std::string source = checksum("\"Mixed \"\"Case\"\"\"");
    for (const char* format : {"csv", "json", "xml"}) {
        // Every format loads the same three keys, so rows left by the previous one would be
        // refused as duplicates.
        db.exec("TRUNCATE \"Odd \"\"S\"\"\".copy");
        Ref<Exporter> e = std::string(format) == "json" ? adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"))
                          : std::string(format) == "xml" ? adopt(corvane_brennic_supports_data_extractors_xml_extractor_new("xml"))
                                                         : adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
        set(e.get(), {{"TABLENAME", "Mixed \"Case\""}, {"HAS_HEADER", "true"}, {"STORAGE", "attribute"}});
        const std::string path = dir.file(std::string("round.") + format);
        // The query ends in a semicolon on purpose or not, but the export has to cope with it: no
        // error and three rows are expected.
        Outcome out = export_query(conn.get(), e.get(), "SELECT * FROM \"Odd \"\"S\"\"\".\"Mixed \"\"Case\"\"\" ORDER BY 1;", path);
        ASSERT_EQ(out.error, "") << format;
        EXPECT_EQ(out.rows, 3) << format;
        set(e.get(), {{"FILENAME", path}, {"ACTION", "append"}, {"CONTINUE", "false"}});
        // The exporter that wrote the file now reads it, with HAS_HEADER and STORAGE still set
        // from the export. The names are given raw here, without SQL quoting, so quoting them is
        // up to the importer.
        Outcome in = import(conn.get(), e.get(),
                            target("Odd \"S\"", "copy", {{"Id", "Id"}, {"we\"ird, name", "we\"ird, name"}, {"at", "at"}, {"raw", "raw"}, {"amount", "amount"}}).get());
        ASSERT_EQ(in.error, "") << format;
        EXPECT_EQ(in.rows, 3) << format;
        EXPECT_EQ(checksum("copy"), source) << format;
    }
}

// A JSON file from outside is read through the guarded reader: a FIFO or a device in its place
// fails at once, deep nesting (plain, behind a single-quoted quote or between comments) is refused
// before json-glib reads it, a file of the wrong shape says so, and the table is never touched.
TEST_F(Import, HostileJsonFilesFailWithoutHangingAndChangeNothing) {
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string("hostile") + std::to_string(++files) + ".json");
        ASSERT_TRUE(make_hostile(path, c.kind));
        auto e = adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"));
        set(e.get(), {{"FILENAME", path}, {"ENCODING", "UTF-8"}, {"ACTION", "append"}, {"CONTINUE", "false"}});
        // Taken before and after the import, to show that reading leaves the file as it was.
        const std::string before = fingerprint(path);
        Outcome out = import(conn.get(), e.get(), target("public", "kv", {{"id", "id"}, {"name", "name"}, {"qty", "qty"}}).get());
        // False if the import was still running when the wait ran out, for instance blocked on a
        // FIFO that nobody writes to.
        EXPECT_TRUE(out.done);
        EXPECT_NE(out.error, "");
        // Two refusals are told apart by their text: files that are too deep are reported for
        // their nesting, and paths that are no regular file for their kind. The other cases only
        // have to fail with some message.
        if (hostile_is_deep(c.kind)) {
            EXPECT_NE(out.error.find("nests"), std::string::npos) << out.error;
        }
        if (c.kind == Hostile::Fifo || c.kind == Hostile::DevZero || c.kind == Hostile::Directory) {
            EXPECT_NE(out.error.find("not a regular file"), std::string::npos) << out.error;
        }
        EXPECT_EQ(rows(), "1:a:1 2:b:2");
        EXPECT_EQ(fingerprint(path), before);
        remove_hostile(path);
    }
}

TEST_F(Import, StreamedExportOfAFailingQueryKeepsTheOldFile) {
    const std::string path = dir.file("keep.csv");
    write_file(path, "before\n");
    auto e = adopt(corvane_brennic_supports_data_extractors_dsv_extractor_new("csv"));
    // With integer division g = 1 gives 0 and g = 2 gives 1, then g = 3 divides by zero. The query
    // thus fails after it has already produced rows, and even then the old file must stay whole.
    Outcome out = export_query(conn.get(), e.get(), "SELECT 1 / (3 - g) FROM generate_series(1, 5) g", path);
    EXPECT_NE(out.error, "");
    EXPECT_EQ(out.rows, -1);
    EXPECT_EQ(read_file(path), "before\n");
}

// A JSON export keeps each column one JSON type: a numeric column is numbers in every row, each with
// the very digits the server wrote (its scale included), NaN and the infinities as text.
TEST_F(Import, JsonExportWritesNumericColumnsAsNumbersWithTheServersDigits) {
    db.exec("CREATE TABLE m (id int, amount numeric(12,4), price numeric(10,2), wide numeric, f float8)");
    // The column scales change what was typed: 1.5 is stored as 1.5000, 10 as 10.00 and 3.256 as
    // 3.26. 12345678.9999 uses all twelve digits of amount. The long value in wide has more digits
    // than a double keeps, so passing it through one would show.
    db.exec("INSERT INTO m VALUES (1, 1.5, 10, 'NaN', 0.1), (2, -0.0001, 3.256, 123456789012345678901234567890.123456789, 'Infinity'), "
            "(3, NULL, 0, -1e-20, '-Infinity'), (4, 12345678.9999, -7.5, 0, 1e300)");
    const std::string path = dir.file("m.json");
    auto e = adopt(corvane_brennic_supports_data_extractors_json_extractor_new("json"));
    Outcome out = export_query(conn.get(), e.get(), "SELECT * FROM m ORDER BY id", path);
    ASSERT_EQ(out.rows, 4) << out.error;
    const std::string text = read_file(path);
    // Each number's token is the server's own text of the value.
    for (const char* column : {"amount", "price", "wide", "f"}) {
        // Fetches the four values of a column in one string and splits it at the spaces, which is
        // possible because no number contains one. NULL is fetched as "null", the same token JSON
        // uses.
        const std::vector<std::string> server = [&] {
            std::vector<std::string> out;
            const std::string all = db.exec(std::string("SELECT string_agg(coalesce(") + column + "::text, 'null'), ' ' ORDER BY id) FROM m");
            // Each pass takes the text up to the next space, or to the end for the last value.
            // "1.5000 -0.0001 null 12345678.9999" gives four parts.
            for (auto* part = all.c_str(); *part;) {
                const char* end = std::strchr(part, ' ');
                out.emplace_back(part, end ? size_t(end - part) : std::strlen(part));
                part = end ? end + 1 : part + std::strlen(part);
            }
            return out;
        }();
        ASSERT_EQ(server.size(), 4u) << column;
        for (const auto& value : server) {
            // JSON has no number token for these three, so they are expected in quotes, as in
            // "wide":"NaN". The "null" of a missing value counts as a number here, so it is looked
            // for without quotes.
            const bool number = value != "NaN" && value != "Infinity" && value != "-Infinity";
            const std::string member = "\"" + std::string(column) + "\":" + (number ? value : "\"" + value + "\"");
            EXPECT_NE(text.find(member), std::string::npos) << member << "\n" << text;
        }
    }
    // These tokens are spelled out and do not come from the server's text. The comma at the end of
    // each also rules out extra digits after the expected ones.
    EXPECT_NE(text.find("\"amount\":1.5000,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"amount\":-0.0001,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"price\":10.00,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"wide\":123456789012345678901234567890.123456789,"), std::string::npos) << text;
    // The file is JSON, and each column holds one kind of value in every row.
    Error error;
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.c_str(), -1, error.out())) << error->message;
    JsonArray* rows = json_node_get_array(json_parser_get_root(parser.get()));
    ASSERT_EQ(json_array_get_length(rows), 4u);
    for (guint r = 0; r < 4; r++) {
        JsonObject* row = json_array_get_object_element(rows, r);
        // Only the columns whose rows are all numbers or null are checked. wide and f hold NaN or
        // an infinity in some rows, and those are strings in the file.
        for (const char* column : {"amount", "price"}) {
            JsonNode* value = json_object_get_member(row, column);
            ASSERT_TRUE(value) << column;
            // The amount of row 3 is NULL, and a null node has no value type to check.
            if (JSON_NODE_HOLDS_NULL(value)) continue;
            ASSERT_TRUE(JSON_NODE_HOLDS_VALUE(value)) << column << " row " << r;
            // json-glib reads a number without a fraction as int64 and one with a fraction as
            // double, so both are accepted. A number written in quotes would be a string and fail.
            const GType kind = json_node_get_value_type(value);
            EXPECT_TRUE(kind == G_TYPE_DOUBLE || kind == G_TYPE_INT64) << column << " row " << r << ": " << g_type_name(kind);
        }
    }
}

}  // namespace
