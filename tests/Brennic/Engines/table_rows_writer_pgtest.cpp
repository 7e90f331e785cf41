// The paged INSERT writer against the test server: rows of awkward values written as a script and
// run on another database give an equal table, also when other sessions change the table while the
// script is written; generated and identity columns restore; failures are reported.
#include <gtest/gtest.h>
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

// Returns the connection even when opening fails: a fatal assertion is not possible in a function
// that returns a value, so the failure is recorded and the test goes on.
Ref<Conn> open_connection(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// The table's rows in id order as one checksum.
std::string checksum(ScratchDb& db, const std::string& table) {
    // string_agg gives null for a table without rows, and null joined to anything is null, hence
    // the coalesce. The name goes into the SQL as it is, so callers pass it quoted, and the table
    // needs an id column.
    return db.exec("SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY id), '')) || ':' || count(*) FROM " + table + " t");
}

// The table is really called Odd "T"; inside SQL its quotes are doubled. The writer is given the
// plain name and has to do the quoting itself.
const char* kTable =
    "CREATE TABLE \"Odd \"\"T\"\"\" (id int PRIMARY KEY, \"Name\" text, n numeric(30,10), f float8, b boolean, d timestamptz, "
    "bin bytea, j jsonb, arr text[], iv interval, u uuid)";

void fill(ScratchDb& db, int rows) {
    // Values depend only on g, so each run gives the same rows. The first matching branch wins:
    // row 5 has an empty name, while row 35 divides by both 7 and 5 and gets NULL, which keeps the
    // two cases apart.
    db.exec("INSERT INTO \"Odd \"\"T\"\"\" SELECT g, CASE WHEN g % 7 = 0 THEN NULL WHEN g % 5 = 0 THEN '' "
            "ELSE 'it''s \"x\" \\ ü 名前 ' || g || E'\\n\\ttab' END, "
            "CASE WHEN g % 11 = 0 THEN NULL ELSE g * 1.0000000001 END, "
            "CASE g % 4 WHEN 0 THEN 'NaN'::float8 WHEN 1 THEN 0.1 WHEN 2 THEN '-Infinity'::float8 ELSE 1e308 END, "
            "g % 3 = 0, '2024-02-29 23:59:59.123456+05:30'::timestamptz + g * interval '1 hour', "
            "CASE WHEN g % 13 = 0 THEN NULL ELSE decode('00ff5c27' || lpad(to_hex(g), 8, '0'), 'hex') END, "
            "jsonb_build_object('k', g, 'q', 'a''b\"c'), ARRAY['x,y', NULL, '{}'], make_interval(days => g), "
            "md5(g::text)::uuid FROM generate_series(1, " + std::to_string(rows) + ") g");
}

// The script of the table's rows, as the writer makes it.
std::string script_of(Conn* like, const std::string& table, const corvane::brennic::TableRowsOptions& options = {},
                      gint64* written = nullptr, GError** error = nullptr) {
    // If no snapshot can be opened, written keeps the caller's value, so tests start it at a
    // number they do not expect.
    auto snapshot = corvane::brennic::Snapshot::open(like, nullptr, error);
    if (!snapshot) return {};
    auto out = adopt(g_memory_output_stream_new_resizable());
    // Made from the snapshot's own connection, not from the one passed in, so that the rows are
    // read inside the snapshot.
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(snapshot->connection()));
    gint64 n = corvane::brennic::write_table_rows(*snapshot, statement.get(), "public", table.c_str(), out.get(), options, nullptr, error);
    if (written) *written = n;
    auto* m = G_MEMORY_OUTPUT_STREAM(out.get());
    // Built from pointer and length because the stream does not end its data with a zero byte. The
    // text is returned after a failure too, so tests can see what was written before it.
    return std::string(static_cast<const char*>(g_memory_output_stream_get_data(m)), g_memory_output_stream_get_data_size(m));
}

}  // namespace

TEST(TableRowsWriter, AwkwardRowsRestoreIntoAnEqualTable) {
    ScratchDb source("rows"), target("rows");
    source.exec(kTable);
    fill(source, 2500);
    auto conn = open_connection(source.name());
    gint64 written = -1;
    int pages = 0;
    corvane::brennic::TableRowsOptions options;
    // Returning true asks for the next page; false stops the writer, as the last test shows.
    options.on_page = [&](gint64) { pages++; return true; };
    std::string script = script_of(conn.get(), "Odd \"T\"", options, &written);
    EXPECT_EQ(written, 2500);
    EXPECT_GE(pages, 3);  // 1000, 1000, 500
    target.exec(kTable);
    // PQexec runs all statements of the script, stops at the first error and returns only the last
    // result, so one check covers the whole script.
    PGresult* r = PQexec(target.conn(), script.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    EXPECT_EQ(checksum(target, "\"Odd \"\"T\"\"\""), checksum(source, "\"Odd \"\"T\"\"\""));
    EXPECT_NE(script.find("NULL"), std::string::npos);
}

TEST(TableRowsWriter, RowsChangedByOthersWhileWritingAreNeitherRepeatedNorLost) {
    ScratchDb source("rows"), target("rows");
    source.exec(kTable);
    fill(source, 2500);
    // Taken before the writer starts, since the source no longer looks like this afterwards and
    // cannot be compared with at the end.
    std::string before = checksum(source, "\"Odd \"\"T\"\"\"");
    auto conn = open_connection(source.name());
    PGconn* other = pg_connect(source.name());
    int pages = 0;
    corvane::brennic::TableRowsOptions options;
    options.on_page = [&](gint64) {
        // After the first page: every row moves on disk (an update writes a new row version), rows
        // are added and some removed, all committed by another session.
        if (pages++ == 0) {
            // Setting id to itself leaves the values equal but moves the rows, which would upset a
            // writer that pages by physical position without a snapshot.
            pg_exec(other, "UPDATE \"Odd \"\"T\"\"\" SET id = id");
            pg_exec(other, "INSERT INTO \"Odd \"\"T\"\"\" (id, \"Name\") SELECT g, 'late' FROM generate_series(2501, 3000) g");
            pg_exec(other, "DELETE FROM \"Odd \"\"T\"\"\" WHERE id % 10 = 1");
        }
        return true;
    };
    gint64 written = -1;
    std::string script = script_of(conn.get(), "Odd \"T\"", options, &written);
    PQfinish(other);
    // The live table now has 2500 + 500 - 300 = 2700 rows, so 2500 can only come from the state
    // the snapshot saw.
    EXPECT_EQ(written, 2500);
    target.exec(kTable);
    PGresult* r = PQexec(target.conn(), script.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    EXPECT_EQ(checksum(target, "\"Odd \"\"T\"\"\""), before);
}

TEST(TableRowsWriter, GeneratedAndIdentityColumnsRestore) {
    ScratchDb source("rows"), target("rows");
    const char* ddl = "CREATE TABLE g (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, a int, twice int GENERATED ALWAYS AS (a * 2) STORED)";
    source.exec(ddl);
    source.exec("INSERT INTO g (a) SELECT g FROM generate_series(1, 30) g");
    // Leaves 20 rows with gaps in their ids (1, 2, 4, 5 and so on). Ids handed out anew on the
    // target would run from 1 to 20 and give another checksum.
    source.exec("DELETE FROM g WHERE id % 3 = 0");
    auto conn = open_connection(source.name());
    std::string script = script_of(conn.get(), "g");
    // PostgreSQL refuses explicit values for a stored generated column, so the script must leave
    // it out and let the target compute it.
    EXPECT_EQ(script.find("twice"), std::string::npos);
    // Without this clause PostgreSQL rejects explicit values for an identity column that is always
    // generated.
    EXPECT_NE(script.find("OVERRIDING SYSTEM VALUE"), std::string::npos);
    target.exec(ddl);
    PGresult* r = PQexec(target.conn(), script.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    EXPECT_EQ(checksum(target, "g"), checksum(source, "g"));
}

TEST(TableRowsWriter, AnEmptyTableWritesNothingAndAMissingOneFails) {
    ScratchDb source("rows");
    source.exec("CREATE TABLE e (id int)");
    auto conn = open_connection(source.name());
    gint64 written = -1;
    // A table without rows gives no text at all, not even a comment or a bare INSERT, and counts
    // as success with 0 rows.
    EXPECT_EQ(script_of(conn.get(), "e", {}, &written), "");
    EXPECT_EQ(written, 0);
    Error error;
    script_of(conn.get(), "missing", {}, &written, error.out());
    // -1 marks a failure and differs from the 0 of an empty table, so callers must not treat the
    // two alike.
    EXPECT_EQ(written, -1);
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("missing"), std::string::npos) << error->message;
}

TEST(TableRowsWriter, AStopFromTheCallerEndsTheWriter) {
    ScratchDb source("rows");
    source.exec(kTable);
    fill(source, 2500);
    auto conn = open_connection(source.name());
    corvane::brennic::TableRowsOptions options;
    // Says stop as soon as 1000 rows are reported, which is already the case after the first full
    // page.
    options.on_page = [](gint64 rows) { return rows < 1000; };
    gint64 written = 0;
    Error error;
    std::string script = script_of(conn.get(), "Odd \"T\"", options, &written, error.out());
    EXPECT_EQ(written, -1);
    // A stop by the callback is reported as a cancellation, so callers can tell it from a database
    // error.
    EXPECT_TRUE(g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED));
    EXPECT_GT(script.size(), 0u);  // the first page stays written
}
