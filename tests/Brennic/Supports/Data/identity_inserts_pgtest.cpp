// INSERT statements the program writes for a table with an identity column GENERATED ALWAYS load back
// into a table of the same definition: the "SQL Insert Statements" export of the export assistant, the
// same export of a page of rows, and the data synchroniser's run. Each check loads the statements
// into a fresh copy of the table and compares the rows both ways with EXCEPT ALL.
#include <gtest/gtest.h>
#include <string>

#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Data/Extractors/sql_insert_extractor.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/userdata_synchronizer.hpp"
#include "Common/ref.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/server_rows.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Exporter = CorvaneBrennicContractsDataIExporter;

// The table as its own dump writes it: ids given by the identity, and some set over it.
const char* kDefinition = "CREATE TABLE %s (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text, born date)";
// The identity gives Ada id 1 and Edsger id 2, while O'Hara takes 40 by the override. The gap
// matters: a reload that let the identity number the rows again would give O'Hara 3, and the
// comparison would show it. The quote in the name and the NULL date exercise escaping.
const char* kRows =
    "INSERT INTO ident (name, born) VALUES ('Ada', '1815-12-10'), ('Edsger', NULL);"
    "INSERT INTO ident OVERRIDING SYSTEM VALUE VALUES (40, 'O''Hara', '1960-01-01');";

// The name goes into the statement unquoted, so it must be a plain identifier. CString frees the
// buffer that g_strdup_printf allocates, after its text is copied into the returned string.
std::string definition(const std::string& table) {
    CString text(g_strdup_printf(kDefinition, table.c_str()));
    return text.get();
}

Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    // An ASSERT needs a void function, so a failed open is only recorded here and the connection
    // is returned either way.
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// Builds an exporter whose INSERTs go to "ident", the name load_back() gives the fresh table. A
// null schema leaves SCHEMA unset instead of setting it to an empty string.
Ref<Exporter> sql_exporter(const char* schema) {
    auto exporter = adopt(corvane_brennic_supports_data_extractors_sql_insert_extractor_new());
    auto* options = GEE_ABSTRACT_MAP(corvane_brennic_contracts_data_iexporter_get_options(exporter.get()));
    gee_abstract_map_set(options, "TABLENAME", "ident");
    if (schema) gee_abstract_map_set(options, "SCHEMA", schema);
    return exporter;
}

// Loads `script` into a new table of the same definition in place of "ident" (kept as "ident_was");
// the rows that differ between the two, both ways ("" when none).
std::string load_back(ScratchDb& db, const std::string& file) {
    // The rename frees the name the script inserts into and keeps the original rows for
    // comparison. It works once per database, because a second call would find "ident_was" taken.
    db.exec("ALTER TABLE ident RENAME TO ident_was");
    db.exec(definition("ident"));
    std::string errors;
    EXPECT_EQ(psql_file(db.name(), file, &errors), 0) << errors;
    // EXCEPT ALL counts duplicates, so a row loaded twice shows up as well as a missing one. If 40
    // came back as 3, both versions of the row would be listed. The coalesce is needed because
    // string_agg over no rows gives NULL, not "".
    return db.exec("SELECT coalesce(string_agg(d::text, ' '), '') FROM ((SELECT * FROM ident EXCEPT ALL SELECT * FROM ident_was) UNION ALL "
                   "(SELECT * FROM ident_was EXCEPT ALL SELECT * FROM ident)) d");
}

}  // namespace

// The exporter gets only a connection and a query here. No option tells it about the identity,
// unlike in the page test, yet the clause must be in the file.
TEST(IdentityInserts, TheExportOfATableLoadsBack) {
    ScratchDb db("idx");
    db.exec(definition("ident"));
    db.exec(kRows);
    auto conn = open_on(db.name());
    TempDir dir;
    const std::string file = dir.file("ident.sql");
    auto exporter = sql_exporter("public");
    struct Outcome {
        bool done = false;
        std::string failure;
    } out;
    corvane_brennic_contracts_data_iexporter_export_query_async(
        exporter.get(), conn.get(), "SELECT * FROM public.ident ORDER BY id", file.c_str(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            Error error;
            corvane_brennic_contracts_data_iexporter_export_query_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(source), result, error.out());
            if (error) o->failure = error->message;
            // Set last, so whoever sees done also has the failure text.
            o->done = true;
        },
        &out);
    ASSERT_TRUE(spin_until([&] { return out.done; }, 60000));
    ASSERT_EQ(out.failure, "");
    // PostgreSQL refuses an explicit id for a GENERATED ALWAYS column without this clause.
    // Checking the text first shows the cause before load_back() fails on the effect.
    EXPECT_NE(read_file(file).find("OVERRIDING SYSTEM VALUE"), std::string::npos) << read_file(file);
    EXPECT_EQ(load_back(db, file), "");
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(IdentityInserts, TheExportOfAPageLoadsBack) {
    ScratchDb db("idp");
    db.exec(definition("ident"));
    db.exec(kRows);
    // The rows are already in memory, and export_to_text() below is given no connection, so what
    // the exporter must know about the table comes through its options.
    auto page = server_rows::read_rows(db, "SELECT * FROM ident ORDER BY id");
    // The page's owner says that the table's identity is GENERATED ALWAYS.
    auto exporter = sql_exporter(nullptr);
    gee_abstract_map_set(GEE_ABSTRACT_MAP(corvane_brennic_contracts_data_iexporter_get_options(exporter.get())), "OVERRIDING_SYSTEM_VALUE",
                         "true");
    Error error;
    CString text(corvane_brennic_contracts_data_iexporter_export_to_text(exporter.get(), page.get(), nullptr, nullptr, error.out()));
    // Null means failure; stopping here keeps a null pointer out of write_file().
    ASSERT_TRUE(text) << (error ? error->message : "");
    TempDir dir;
    const std::string file = dir.file("page.sql");
    write_file(file, text.get());
    EXPECT_EQ(load_back(db, file), "");
}

// The target table starts empty, so the run has to insert all three rows with their own ids, 1, 2
// and 40.
TEST(IdentityInserts, TheDataSyncInsertsLoadIntoTheTarget) {
    ScratchDb source("ids"), target("idt");
    source.exec(definition("ident"));
    source.exec(kRows);
    target.exec(definition("ident"));
    auto source_conn = open_on(source.name()), target_conn = open_on(target.name());
    // The map copies keys and values with g_strdup and frees them with g_free, so the strings of
    // the loop below need not outlive their pass.
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    for (auto [key, value] : {std::pair<std::string, std::string>{"OPTION|SOURCE|DATABASE", source.name()},
                              {"OPTION|SOURCE|SCHEMA", "public"},
                              {"OPTION|TARGET|DATABASE", target.name()},
                              {"OPTION|TARGET|SCHEMA", "public"},
                              {"table|ident|NAME", "ident"}})
        brennic::meta::map_set(options.get(), key.c_str(), value.c_str());
    auto sync = adopt(corvane_brennic_transform_userdata_synchronizer_new(options.get()));
    corvane_brennic_transform_userdata_synchronizer_set_server_source(sync.get(), source_conn.get());
    corvane_brennic_transform_userdata_synchronizer_set_server_target(sync.get(), target_conn.get());
    Error error;
    auto preview = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(preview) << (error ? error->message : "");
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_userdata_synchronizer_set_progress(sync.get(), progress);
    corvane_brennic_transform_userdata_synchronizer_handle(sync.get());
    // Nothing spins between handle() and this check, so the run must be over when handle()
    // returns. The fields are read before the unref, which may free the progress.
    EXPECT_TRUE(progress->finished);
    EXPECT_EQ(progress->error_count, 0u);
    corvane_brennic_contracts_thread_progress_unref(progress);
    // The tables live in two databases, so one EXCEPT ALL cannot span them. Each side is rendered
    // to text instead, ordered by id so that equal rows give equal strings.
    const char* rows = "SELECT string_agg(t::text, ' ' ORDER BY id) FROM ident t";
    EXPECT_EQ(target.exec(rows), source.exec(rows));
    corvane_brennic_contracts_database_iconnection_close(source_conn.get());
    corvane_brennic_contracts_database_iconnection_close(target_conn.get());
}
