// The object operations against the test server: sources per kind as the server writes them, drop,
// rename and truncate of awkward names, dumps restored with psql into an empty database (also while
// another session changes the table), and a failed dump that keeps the earlier file.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

// An implementer that only gives its connection.
struct TestExplorer {
    // Must stay the first member: GObject and the casts below treat a pointer to the struct as a
    // pointer to its parent.
    GObject parent_instance;
    // An owned reference, null until the fixture sets it, and released in finalize.
    CorvaneBrennicContractsDatabaseIConnection* connection;
};
struct TestExplorerClass {
    GObjectClass parent_class;
};
// The interface's operations reach the server through this callback. It hands out the field
// without adding a reference, so the result is good only as long as the explorer lives.
static void test_explorer_iface_init(CorvaneInterfaceMixinIExplorationInterface* iface) {
    iface->get_dbclient = [](CorvaneInterfaceMixinIExploration* self) { return reinterpret_cast<TestExplorer*>(self)->connection; };
}
G_DEFINE_TYPE_WITH_CODE(TestExplorer, test_explorer, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_MIXIN_TYPE_IEXPLORATION, test_explorer_iface_init))
static void test_explorer_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    g_value_set_object(value, reinterpret_cast<TestExplorer*>(obj)->connection);
}
// The connection is released before chaining up, because the parent's finalize ends the instance.
// g_clear_object accepts null, so an explorer that never got a connection can be finalized too.
static void test_explorer_finalize(GObject* obj) {
    g_clear_object(&reinterpret_cast<TestExplorer*>(obj)->connection);
    G_OBJECT_CLASS(test_explorer_parent_class)->finalize(obj);
}
// A class that implements an interface has to provide the interface's properties itself. The
// getter must be set before the override, since GObject refuses to install a readable property on
// a class without one. It is the only property here, so the getter need not look at the id.
static void test_explorer_class_init(TestExplorerClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = test_explorer_get_property;
    G_OBJECT_CLASS(klass)->finalize = test_explorer_finalize;
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "dbclient");
}
static void test_explorer_init(TestExplorer*) {}

namespace {

using Kind = CorvaneProvidersContractsDBObject;

// Takes over a string allocated by GLib, copies it and frees it. Null becomes the empty string, so
// a caller that must tell a failure from an empty text has to look at the pointer or the error
// first.
std::string take(gchar* s) {
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

// A scratch database with an open connection to it, wrapped in an implementer. The order of the
// members matters: they are destroyed in reverse, so the explorer lets go of its connection before
// the database object goes, and PostgreSQL does not drop a database that still has sessions in it
// unless forced.
struct Explorer {
    ScratchDb db{"explore"};
    Ref<CorvaneInterfaceMixinIExploration> self;

    Explorer() {
        auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
        corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
        corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
        corvane_providers_contracts_server_set_username(server.get(), "postgres");
        corvane_providers_contracts_server_set_initial(server.get(), db.name().c_str());
        auto* conn = corvane_brennic_supports_database_postgre_sql_connection_new();
        Error error;
        // Fatal assertions cannot be used in a constructor, so a failed open is recorded as a
        // failure and the test body still runs.
        EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn, server.get(), nullptr, error.out()));
        auto* object = static_cast<TestExplorer*>(g_object_new(test_explorer_get_type(), nullptr));
        // The reference from the constructor function moves into the object here, which is why
        // nothing below releases conn.
        object->connection = conn;
        self = adopt(CORVANE_INTERFACE_MIXIN_IEXPLORATION(object));
    }
    ~Explorer() {
        // Ends the session explicitly instead of leaving that to the release of the last
        // reference.
        if (auto* c = corvane_interface_mixin_iexploration_get_dbclient(self.get())) corvane_brennic_contracts_database_iconnection_close(c);
    }
    CorvaneInterfaceMixinIExploration* e() { return self.get(); }
    // Only null counts as a failure here, reported with the error's message. An empty text is a
    // valid answer, the one expected for a kind that has no source.
    std::string source(Kind kind, const std::string& schema, const std::string& name) {
        Error error;
        gchar* text = corvane_interface_mixin_iexploration_object_source(e(), kind, db.name().c_str(), schema.c_str(), name.c_str(), error.out());
        EXPECT_TRUE(text) << (error ? error->message : "");
        return take(text);
    }
};

// Runs a script with psql on `database`, stopping at the first error; the exit status.
int psql(const std::string& database, const std::string& file) {
    // Kept in a variable of its own because argv stores only the pointer, which must stay good
    // until psql has ended.
    std::string port = std::to_string(pg_server().port);
    // The -X keeps a user's psql startup file from changing the run. Without ON_ERROR_STOP psql
    // would go on after a failed statement and still exit with 0, so a broken dump could pass.
    const gchar* argv[] = {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", port.c_str(), "-U", "postgres",
                           "-d", database.c_str(), "-f", file.c_str(), nullptr};
    gint status = -1;
    Error error;
    gchar* err = nullptr;
    // Waits for psql to end and collects what it writes to stderr. If it cannot be started, status
    // stays -1 and the callers' comparison with 0 fails as well.
    EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &err, &status,
                             error.out()));
    // Stricter than the status: psql prints notices and warnings to stderr and still exits with 0,
    // and those fail the test too.
    if (err && *err) ADD_FAILURE() << err;
    g_free(err);
    // Compare this with 0 only. GLib gives the wait status, so on Unix an exit code of 3 arrives
    // here as 768.
    return status;
}

// Sums up a table as the md5 of its rows, printed as text in the order of id, then a colon and the
// row count. On an empty table string_agg gives null, which would turn the whole result into null,
// hence the coalesce. The table needs an id column, and its name goes into the SQL as it is, so it
// must already be quoted.
std::string checksum(ScratchDb& db, const std::string& table) {
    return db.exec("SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY id), '')) || ':' || count(*) FROM " + table + " t");
}

// The quoted SQL form of the table it's "T" in the schema Sch ema. The interface calls below take
// the bare names instead and have to do the quoting themselves.
const std::string kTable = "\"Sch ema\".\"it's \"\"T\"\"\"";

void make_table(ScratchDb& db, int rows) {
    db.exec("CREATE SCHEMA \"Sch ema\"");
    db.exec("CREATE TABLE " + kTable + " (id int PRIMARY KEY, \"Name\" text, n numeric, b bytea, d date)");
    db.exec("INSERT INTO " + kTable + " SELECT g, CASE WHEN g % 9 = 0 THEN NULL ELSE 'O''Brien \"q\" \\ ü ' || g END, "
            "CASE WHEN g % 4 = 0 THEN NULL ELSE g / 3.0 END, decode(lpad(to_hex(g), 8, '0'), 'hex'), DATE '2000-01-01' + g "
            "FROM generate_series(1, " + std::to_string(rows) + ") g");
}

}  // namespace

// Functions, indexes, triggers and views are held against what the server's own pg_get functions
// print. For the other kinds a telling fragment is looked for, the database's with the encoding
// read from the catalogue.
TEST(IExploration, SourcesPerKindAreTheServersDefinitions) {
    Explorer x;
    x.db.exec("CREATE TABLE t (id int PRIMARY KEY, v text)");
    x.db.exec("CREATE INDEX t_v ON t (v)");
    x.db.exec("CREATE VIEW w AS SELECT id FROM t WHERE id > 1");
    x.db.exec("CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a + 1'");
    x.db.exec("CREATE FUNCTION trg() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'");
    x.db.exec("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION trg()");
    x.db.exec("CREATE SEQUENCE s START 5");
    x.db.exec("COMMENT ON SCHEMA public IS 'the public one'");
    struct Case {
        Kind kind;
        std::string name;
        std::string server;  // a text the source must contain, from the server itself
    };
    // The view's definition loses its closing semicolon and outer blanks first, so the match does
    // not depend on how the source ends the statement.
    const Case cases[] = {
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION, "f", x.db.exec("SELECT pg_get_functiondef('f(integer)'::regprocedure)")},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX, "t_v", x.db.exec("SELECT pg_get_indexdef('t_v'::regclass)")},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER, "tr",
         x.db.exec("SELECT pg_get_triggerdef(oid, true) FROM pg_trigger WHERE tgname = 'tr'")},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW, "w", x.db.exec("SELECT btrim(rtrim(pg_get_viewdef('w'::regclass, true), ';'))")},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE, "s", "START WITH 5"},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, "t", "PRIMARY KEY (\"id\")"},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, "public", "COMMENT ON SCHEMA \"public\" IS 'the public one';"},
        {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE, x.db.name(),
         "ENCODING '" + x.db.exec("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()") + "'"},
    };
    for (const auto& c : cases) {
        std::string text = x.source(c.kind, "public", c.name);
        // A search and not a comparison, since a source may hold more than the definition, such as
        // comments or further statements.
        EXPECT_NE(text.find(c.server), std::string::npos) << c.name << ":\n" << text << "\nshould hold:\n" << c.server;
    }
    // The table's source recreates an equal table, its trigger with it (given the trigger's function).
    ScratchDb copy("explore");
    copy.exec("CREATE FUNCTION trg() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'");
    copy.exec(x.source(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, "public", "t"));
    EXPECT_EQ(copy.exec("SELECT pg_get_triggerdef(oid, true) FROM pg_trigger WHERE tgname = 'tr'"),
              x.db.exec("SELECT pg_get_triggerdef(oid, true) FROM pg_trigger WHERE tgname = 'tr'"));
    // Lists the columns in table order with type and not-null flag, here "id integertrue,v
    // textfalse". System columns have negative numbers and are left out by attnum > 0.
    auto columns = [](ScratchDb& db) {
        return db.exec("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod) || attnotnull, ',' ORDER BY attnum) "
                       "FROM pg_attribute WHERE attrelid = 'public.t'::regclass AND attnum > 0");
    };
    EXPECT_EQ(columns(copy), columns(x.db));
    // A kind without a source query gives the empty text.
    EXPECT_EQ(x.source(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN, "public", "t"), "");
}

// One table goes through truncate, rename and delete in turn, each step using the name the one
// before left. The catalogue or the row counts are read after each step, and the near twin must
// come through all three.
TEST(IExploration, DropRenameAndTruncateReachOnlyTheNamedObjects) {
    Explorer x;
    make_table(x.db, 10);
    x.db.exec("CREATE TABLE \"Sch ema\".\"It's \"\"t\"\"\" (id int)");  // differs by case only
    x.db.exec("INSERT INTO \"Sch ema\".\"It's \"\"t\"\"\" VALUES (1)");
    Error error;
    const char* db = x.db.name().c_str();
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_truncate(x.e(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, db, "Sch ema",
                                                                     "it's \"T\"", error.out()));
    EXPECT_EQ(x.db.exec("SELECT count(*) FROM " + kTable), "0");
    EXPECT_EQ(x.db.exec("SELECT count(*) FROM \"Sch ema\".\"It's \"\"t\"\"\""), "1");
    // The new name holds quotes and a whole statement. Quoted properly it is just an odd name.
    // Pasted in as it stands it would break the statement or add one to it.
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_rename(x.e(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, db, "Sch ema",
                                                                   "it's \"T\"", "new \"name\"; DROP TABLE x", error.out()));
    EXPECT_EQ(x.db.exec("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class c JOIN pg_namespace n ON n.oid = relnamespace "
                        "WHERE nspname = 'Sch ema' AND relkind = 'r'"),
              "It's \"t\",new \"name\"; DROP TABLE x");
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_delete(x.e(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE, db, "Sch ema",
                                                                   "new \"name\"; DROP TABLE x", "", error.out()));
    EXPECT_EQ(x.db.exec("SELECT string_agg(relname, ',') FROM pg_class c JOIN pg_namespace n ON n.oid = relnamespace "
                        "WHERE nspname = 'Sch ema' AND relkind = 'r'"),
              "It's \"t\"");
    // A kind the statement generator cannot drop is an error, not a silent success.
    EXPECT_FALSE(corvane_interface_mixin_iexploration_object_delete(x.e(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER, db, "Sch ema",
                                                                    "tr", "", error.out()));
    EXPECT_TRUE(error);
}

TEST(IExploration, ATableDumpRestoresWithPsqlIntoAnEqualTable) {
    Explorer x;
    make_table(x.db, 2500);
    TempDir dir;
    std::string path = dir.file("t.sql");
    Error error;
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_dump_to_file(x.e(), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                         x.db.name().c_str(), "Sch ema", "it's \"T\"", TRUE, error.out()))
        << error->message;
    // The dump makes the schema its table lives in: it restores into an empty database.
    ScratchDb restored("explore");
    // Restoring with psql tests the file as a script in its own right, without help from the code
    // that wrote it. A zero status says that each statement ran, and the checksum that nulls,
    // bytes and quotes came through.
    EXPECT_EQ(psql(restored.name(), path), 0);
    EXPECT_EQ(checksum(restored, kTable), checksum(x.db, kTable));
    // Structure only: the table, no rows.
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_dump_to_file(x.e(), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                         x.db.name().c_str(), "Sch ema", "it's \"T\"", FALSE, error.out()));
    // The same path was written twice, so what is read here is the second dump and not the one
    // with rows.
    EXPECT_EQ(read_file(path).find("INSERT"), std::string::npos);
}

// A dump that read the table in several steps without one snapshot could see an updated row twice
// or not at all, as its new version moves behind the place already read. The checks at the end
// look for just that.
TEST(IExploration, ADumpWhileAnotherSessionWritesHoldsOneMoment) {
    Explorer x;
    make_table(x.db, 2500);
    // Taken before the writer starts and still right afterwards: the updates set id to itself, and
    // the added rows have ids from 100000 up.
    std::string before = checksum(x.db, kTable);
    // Another session keeps moving rows (an update writes new row versions at the end of the table)
    // and adding rows while the dump runs.
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::string name = x.db.name();
    // The thread opens its own connection, since one PGconn must not be used by two threads at
    // once. Each statement commits by itself. The loop ends when told to or after 2000 rounds.
    std::thread writer([&] {
        PGconn* other = pg_connect(name);
        for (int id = 100000; !stop && id < 120000; id += 10) {
            // The ids step by 10, so the remainder runs through 0, 10, 20, 30 and 40. Each round
            // thus rewrites 50 of the first 2500 rows, for 0 the rows 50, 100 and so on to 2500,
            // besides added rows with that remainder.
            PQclear(PQexec(other, ("UPDATE " + kTable + " SET id = id WHERE id % 50 = " + std::to_string(id % 50)).c_str()));
            PQclear(PQexec(other, ("INSERT INTO " + kTable + " (id) VALUES (" + std::to_string(id) + ")").c_str()));
            rounds++;
        }
        PQfinish(other);
    });
    // Four finished rounds show that the writer is really at work before the dump begins.
    ASSERT_TRUE(spin_until([&] { return rounds > 3; }, 10000));
    // The moment the dump sees is between two rounds of the writer: rows 1..2500 unchanged plus the rows added so far.
    TempDir dir;
    std::string path = dir.file("t.sql");
    Error error;
    // The result is kept and asserted only after the join. A failed assertion returns at once, and
    // destroying a thread that is still joinable ends the program.
    bool ok = corvane_interface_mixin_iexploration_object_dump_to_file(x.e(), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                       x.db.name().c_str(), "Sch ema", "it's \"T\"", TRUE, error.out());
    stop = true;
    writer.join();
    ASSERT_TRUE(ok) << error->message;
    ScratchDb restored("explore");
    ASSERT_EQ(psql(restored.name(), path), 0);
    // No row twice, none of the original rows lost or changed, and the added rows a gapless run.
    EXPECT_EQ(restored.exec("SELECT count(*) = count(DISTINCT id) FROM " + kTable), "t");
    EXPECT_EQ(restored.exec("SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY id), '')) || ':' || count(*) FROM " + kTable +
                            " t WHERE id <= 2500"),
              before);
    std::string added = restored.exec("SELECT count(*) FROM " + kTable + " WHERE id > 2500");
    // With 4 added rows the ids are 100000 to 100030, and 99990 + 10 * 4 gives 100030. A missing
    // row would lower the count but not the highest id. With no added rows both sides are 99990.
    EXPECT_EQ(restored.exec("SELECT coalesce(max(id), 99990) FROM " + kTable + " WHERE id > 2500"),
              std::to_string(99990 + 10 * std::stoi(added)));
}

TEST(IExploration, AFailedDumpKeepsTheEarlierFile) {
    Explorer x;
    make_table(x.db, 5);
    TempDir dir;
    std::string path = dir.file("old.sql");
    write_file(path, "the earlier dump\n");
    Error error;
    // The schema exists and the table does not, so the dump fails for want of its object and not
    // of a connection or a folder.
    EXPECT_FALSE(corvane_interface_mixin_iexploration_object_dump_to_file(x.e(), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                          x.db.name().c_str(), "Sch ema", "missing", TRUE, error.out()));
    EXPECT_TRUE(error);
    EXPECT_EQ(read_file(path), "the earlier dump\n");
    // Nothing else is left in the folder.
    GDir* folder = g_dir_open(dir.path().c_str(), 0, nullptr);
    // The earlier file is the one entry expected, as g_dir_read_name leaves out the dot entries. A
    // temporary file left behind would make it two.
    int entries = 0;
    while (g_dir_read_name(folder)) entries++;
    g_dir_close(folder);
    EXPECT_EQ(entries, 1);
    // A successful one replaces it.
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_dump_to_file(x.e(), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                         x.db.name().c_str(), "Sch ema", "it's \"T\"", TRUE, error.out()));
    EXPECT_NE(read_file(path).find("CREATE TABLE"), std::string::npos);
}

// A dump into a full disk: the earlier dump stays byte for byte, nothing of the new one is left,
// and the reason is the disk's.
TEST(KeptWork, ADumpOnAFullDiskKeepsTheEarlierDump) {
    SmallDisk disk(64);
    if (!disk.ready()) GTEST_SKIP() << "no right to mount a small file system here";
    Explorer x;
    make_table(x.db, 3000);
    const std::string path = disk.file("old.sql");
    write_file(path, "the earlier dump\n");
    Error error;
    EXPECT_FALSE(corvane_interface_mixin_iexploration_object_dump_to_file(x.e(), path.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE,
                                                                          x.db.name().c_str(), "Sch ema", "it's \"T\"", TRUE, error.out()));
    ASSERT_TRUE(error);
    // This is the C library's English text for a full disk, so the check relies on messages that
    // are not translated.
    EXPECT_NE(std::string(error->message).find("No space left on device"), std::string::npos) << error->message;
    EXPECT_EQ(read_file(path), "the earlier dump\n");
    EXPECT_EQ(files_in(disk.path()), std::vector<std::string>{"old.sql"});
}

TEST(IExploration, ASchemaDumpHoldsItsTablesAndTheirRows) {
    Explorer x;
    make_table(x.db, 3);
    x.db.exec("CREATE TABLE \"Sch ema\".other (id int PRIMARY KEY)");
    x.db.exec("INSERT INTO \"Sch ema\".other VALUES (7)");
    Error error;
    // For a schema dump the schema's name goes where an object's name would, and the schema
    // argument stays empty.
    std::string text = take(corvane_interface_mixin_iexploration_object_dump_to_text(x.e(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA,
                                                                                      x.db.name().c_str(), "", "Sch ema", TRUE, error.out()));
    ScratchDb restored("explore");
    // PQexec runs the whole text in one call, stops at the first error and returns the last
    // result, so one status speaks for all the statements. The text must be plain SQL for this,
    // without the backslash commands only psql knows.
    PGresult* r = PQexec(restored.conn(), text.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r) << text;
    PQclear(r);
    EXPECT_EQ(checksum(restored, kTable), checksum(x.db, kTable));
    EXPECT_EQ(restored.exec("SELECT id FROM \"Sch ema\".other"), "7");
}
