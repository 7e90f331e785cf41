/*
 * Runs the collectors against a live PostgreSQL server and compares what they file in a data host
 * with expected lines or with counts taken from the server. Each test prepares a database over
 * libpq, opens a connection of the library under test and passes it to collect, then reads the
 * host back through members_of. Collect returns only when it has finished, so the tests about
 * locks and closing run it on a worker thread and join that thread before judging the final
 * contents. Databases are declared first in a test, so they are destroyed after the objects that
 * use them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <map>
#include <thread>
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Interface/IntelliSense/collector_base.hpp"
#include "Interface/IntelliSense/intelli_setting.hpp"
#include "Interface/IntelliSense/postgres_collector.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using VendorSetting = CorvaneInterfaceIntelliSenseVendorSetting;

Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    // The port is narrowed to 16 bits, which holds any TCP port.
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    // A fatal assertion needs a function returning void, so a failed open is only recorded and the
    // unopened connection still goes back to the caller. The message is read only if an error was
    // set.
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// The getters lend the setting's own lists, so adding to them fills the setting directly. The
// order of the arguments is kept, which matters because keywords are numbered by position.
Ref<VendorSetting> vendor_with(std::initializer_list<const char*> keywords, std::initializer_list<const char*> functions) {
    auto v = adopt(corvane_interface_intelli_sense_vendor_setting_new());
    for (const char* k : keywords)
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_intelli_sense_vendor_setting_get_keywords(v.get())), k);
    for (const char* f : functions)
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_intelli_sense_vendor_setting_get_functions(v.get())), f);
    return v;
}

// One member as a line: category index entity.name : type_name | signature | comment
std::string line(MemberDetail* m) {
    // A column gives, for instance, "16 0 orders.id : integer | int4 | id int4". A table has no
    // entity, so its line has nothing before the dot, as in "4 0 .orders". Starting with a
    // std::string makes each following plus a string concatenation.
    return std::to_string(corvane_interface_intelli_sense_member_detail_get_category(m)) + " " +
           std::to_string(corvane_interface_intelli_sense_member_detail_get_index(m)) + " " +
           corvane_interface_intelli_sense_member_detail_get_entity(m) + "." +
           corvane_interface_intelli_sense_member_detail_get_name(m) + " : " +
           corvane_interface_intelli_sense_member_detail_get_type_name(m) + " | " +
           corvane_interface_intelli_sense_member_detail_get_signature(m) + " | " +
           corvane_interface_intelli_sense_member_detail_get_comment(m);
}

// Every member of a schema ("" for the schema records), sorted.
std::vector<std::string> members_of(DataHost* host, const char* schema) {
    auto list = member_list();
    // The empty text filters nothing out and the limit is the largest possible, so the whole
    // schema comes back.
    corvane_interface_intelli_sense_data_host_get_members_by_schema(host, list.get(), schema, "", G_MAXINT);
    std::vector<std::string> out;
    for (int i = 0; i < list_size(list.get()); ++i) out.push_back(line(list_at(list.get(), i).get()));
    // Sorts by bytes, so the expected lists must be written in that order too: "16" comes before
    // "4", and upper case before lower case.
    std::sort(out.begin(), out.end());
    return out;
}

// A database with apostrophes and mixed case in every kind of name.
class Fixture {
public:
    // The random number keeps the databases of separate runs apart. The name is at most 21
    // characters long, well under PostgreSQL's limit of 63 bytes for an identifier.
    Fixture() : name_("it's Mixed " + std::to_string(g_random_int())) {
        PGconn* admin = pg_connect();
        // A session belongs to one database, so one connection creates the new database and a
        // second one, opened on it, fills it.
        pg_exec(admin, "CREATE DATABASE " + quote(name_));
        PQfinish(admin);
        PGconn* c = pg_connect(name_);
        // Each object covers one case: a dropped column that leaves a hole in the numbering, a
        // domain, an enum and an array, columns that differ only in case, a partitioned table, and
        // a materialized view, which information_schema does not list. The function f has two
        // overloads in public and a namesake in another schema.
        pg_exec(c, R"SQL(
            CREATE SCHEMA "Sales's";
            CREATE SCHEMA "MiXed";
            CREATE DOMAIN public.posint AS integer CHECK (VALUE > 0);
            CREATE TYPE public.mood AS ENUM ('sad', 'ok');
            CREATE TABLE public.orders (id integer, name varchar(20), gone int, qty posint, tags text[], m mood);
            ALTER TABLE public.orders DROP COLUMN gone;
            CREATE TABLE "Sales's"."O'Brien" ("Id" bigint, "Col'1" text, id smallint);
            CREATE TABLE "MiXed"."Orders" (id numeric(10,2)) PARTITION BY RANGE (id);
            CREATE VIEW "MiXed"."V'iew" AS SELECT id FROM public.orders;
            CREATE MATERIALIZED VIEW public.mv AS SELECT id, name FROM public.orders;
            CREATE FUNCTION public.f(integer) RETURNS integer LANGUAGE sql AS 'SELECT $1';
            CREATE FUNCTION public.f(text) RETURNS text LANGUAGE sql AS 'SELECT $1';
            CREATE FUNCTION "Sales's".f(integer) RETURNS integer LANGUAGE sql AS 'SELECT $1';
            CREATE FUNCTION "Sales's"."It's"() RETURNS void LANGUAGE sql AS '';
        )SQL");
        PQfinish(c);
    }
    ~Fixture() {
        PGconn* admin = pg_connect();
        // A database cannot be dropped by a session connected to it, hence the separate
        // connection. FORCE ends sessions still open on it, such as those left when a fatal
        // assertion returned before close; otherwise the drop would fail.
        pg_exec(admin, "DROP DATABASE IF EXISTS " + quote(name_) + " WITH (FORCE)");
        PQfinish(admin);
    }
    const std::string& name() const { return name_; }
    // Makes an SQL identifier by doubling each inner double quote, so a"b becomes "a""b".
    // Apostrophes need no change inside double quotes.
    static std::string quote(const std::string& n) {
        std::string q = "\"";
        for (char ch : n) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
    }
private:
    // Kept without quotes, as connecting and the host need it; quote is applied only where the
    // name goes into SQL text.
    std::string name_;
};

}  // namespace

TEST(PostgresCollector, FillsTheHostExactlyFromAFixtureWithApostrophesAndMixedCase) {
    Fixture db;
    auto conn = open_on(db.name());
    auto host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
    // The function given here must not turn up later, because this collector takes functions from
    // the server and only keywords from the vendor.
    auto vendor = vendor_with({"ABORT", "SELECT"}, {"ignored()"});
    auto collector = adopt(corvane_interface_intelli_sense_postgres_collector_new(vendor.get()));
    corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()), host.get(),
                                                       conn.get(), db.name().c_str());
    // Collecting must leave the caller's connection open.
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(conn.get()),
              CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED);

    // The index is the position in the vendor's keyword list; type, signature and comment stay
    // empty.
    EXPECT_EQ(members_of(host.get(), "SQL"), (std::vector<std::string>{"32 0 .ABORT :  |  | ", "32 1 .SELECT :  |  | "}));
    // The column qty has index 2, not 3, because the dropped column before it is not counted. Its
    // domain is reported as the underlying integer, tags as ARRAY with the element type behind an
    // underscore, and varchar(20) loses its length. Functions of the schema are absent, since they
    // are filed elsewhere.
    EXPECT_EQ(members_of(host.get(), "public"), (std::vector<std::string>{
        "16 0 mv.id : integer | int4 | id int4",
        "16 0 orders.id : integer | int4 | id int4",
        "16 1 mv.name : character varying | varchar | name varchar",
        "16 1 orders.name : character varying | varchar | name varchar",
        "16 2 orders.qty : integer | int4 | qty int4",
        "16 3 orders.tags : ARRAY | _text | tags _text",
        "16 4 orders.m : USER-DEFINED | mood | m mood",
        "4 0 .mv : MATERIALIZED VIEW | mv | mv",
        "4 0 .orders : BASE TABLE | orders | orders",
    }));
    // Id and id stay two columns with indexes 0 and 2, so names must never be folded to one case.
    EXPECT_EQ(members_of(host.get(), "Sales's"), (std::vector<std::string>{
        "16 0 O'Brien.Id : bigint | int8 | Id int8",
        "16 1 O'Brien.Col'1 : text | text | Col'1 text",
        "16 2 O'Brien.id : smallint | int2 | id int2",
        "4 0 .O'Brien : BASE TABLE | O'Brien | O'Brien",
    }));
    // A partitioned table counts as a base table, and numeric(10,2) appears without its precision.
    EXPECT_EQ(members_of(host.get(), "MiXed"), (std::vector<std::string>{
        "16 0 Orders.id : numeric | numeric | id numeric",
        "16 0 V'iew.id : integer | int4 | id int4",
        "4 0 .Orders : BASE TABLE | Orders | Orders",
        "4 0 .V'iew : VIEW | V'iew | V'iew",
    }));

    // Schemas: each visible schema once, checked against the server's own view of them.
    PGconn* check = pg_connect(db.name());
    // Schema records themselves are filed under the empty schema name. The counts below are
    // compared as text because pg_exec returns the value as a string.
    auto schemas = members_of(host.get(), "");
    EXPECT_EQ(std::to_string(schemas.size()), pg_exec(check, "SELECT count(*) FROM information_schema.schemata"));
    for (const char* s : {"public", "Sales's", "MiXed", "pg_catalog", "information_schema"})
        EXPECT_NE(std::find(schemas.begin(), schemas.end(), std::string("2 0 .") + s + " : SCHEMA | " + s + " | " + s),
                  schemas.end()) << s;

    // Functions: one member per name, overloads listed in its signature.
    auto list = member_list();
    // Functions of all schemas share the pseudo schema FUN, which is why the server's count uses
    // distinct names without regard to schema.
    corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), "FUN", "", G_MAXINT);
    EXPECT_EQ(std::to_string(list_size(list.get())), pg_exec(check, "SELECT count(DISTINCT proname) FROM pg_proc"));
    gchar* sig = nullptr;
    ASSERT_TRUE(corvane_interface_intelli_sense_data_host_get_member_signature(host.get(), "FUN", "", "f", &sig));
    // Three functions are called f, but only two lines appear: f(integer) exists in public and in
    // Sales's with the same return type, and equal lines are listed once.
    EXPECT_STREQ(sig, "int4 f(integer)\ntext f(text)");
    // The signature comes back as a string the caller owns.
    g_free(sig);
    auto its = adopt(corvane_interface_intelli_sense_data_host_query(host.get(), "FUN", "", "It's"));
    ASSERT_TRUE(its);
    EXPECT_EQ(line(its.get()), "64 0 .It's : void | void It's() | void It's()");
    // Searched without parentheses, because a vendor function would be filed under its bare name.
    auto vendor_fn = adopt(corvane_interface_intelli_sense_data_host_query(host.get(), "FUN", "", "ignored"));
    EXPECT_FALSE(vendor_fn) << "PostgreSQL functions come from the server only";

    // Relations and columns of the system schemas too: as many as information_schema lists, plus
    // the materialized views it leaves out.
    int relations = 0, columns = 0;
    for (const auto& s : schemas) {
        // Takes the schema name back out of its line: from "2 0 .public : SCHEMA | public |
        // public" the text after the first separator is kept, then cut at the next one, leaving
        // public.
        std::string name = s.substr(s.find(" | ") + 3);
        name = name.substr(0, name.find(" | "));
        // The first character is enough to tell the two apart here: tables and views begin with 4,
        // columns with 16.
        for (const auto& m : members_of(host.get(), name.c_str())) (m[0] == '4' ? relations : columns)++;
    }
    EXPECT_EQ(std::to_string(relations), pg_exec(check, "SELECT (SELECT count(*) FROM information_schema.tables) + "
                                                        "(SELECT count(*) FROM pg_matviews)"));
    // The second part adds the columns of materialized views. Attribute numbers above 0 leave out
    // system columns, and dropped attributes stay in the catalog, so they have to be excluded by
    // hand.
    EXPECT_EQ(std::to_string(columns), pg_exec(check, "SELECT (SELECT count(*) FROM information_schema.columns) + "
                                                      "(SELECT count(*) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                                      "WHERE c.relkind = 'm' AND a.attnum > 0 AND NOT a.attisdropped)"));
    PQfinish(check);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(PostgresCollector, ManyTablesFileEveryColumnInItsPlace) {
    // Columns enough to be filed in several batches, of tables whose names also come in mixed case.
    ScratchDb db("many");
    db.exec("DO $$ BEGIN FOR i IN 1..700 LOOP EXECUTE format('CREATE TABLE %I (%s)', "
            "CASE WHEN i % 3 = 0 THEN 'T' ELSE 't' END || i, "
            "(SELECT string_agg(quote_ident(CASE WHEN k % 2 = 0 THEN 'C' ELSE 'c' END || k) || ' int', ', ') FROM generate_series(1, 9) k)); "
            "END LOOP; END $$");
    db.exec("ALTER TABLE t1 DROP COLUMN c3");
    auto conn = open_on(db.name());
    auto host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
    // Without a vendor there are no keywords to file, but the structure is still collected from
    // the server.
    auto collector = adopt(corvane_interface_intelli_sense_postgres_collector_new(nullptr));
    corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()), host.get(),
                                                       conn.get(), db.name().c_str());
    std::vector<std::string> want;
    for (int i = 1; i <= 700; ++i) {
        const std::string table = (i % 3 == 0 ? "T" : "t") + std::to_string(i);
        want.push_back("4 0 ." + table + " : BASE TABLE | " + table + " | " + table);
        // Counts only the columns that remain. In t1 the third is skipped, so c1 has 0, C2 has 1
        // and C4 has 2. Altogether 700 tables and 6299 columns are expected.
        int position = 0;
        for (int k = 1; k <= 9; ++k) {
            if (i == 1 && k == 3) continue;  // dropped: the columns after it move up
            const std::string column = (k % 2 == 0 ? "C" : "c") + std::to_string(k);
            want.push_back("16 " + std::to_string(position++) + " " + table + "." + column + " : integer | int4 | " + column + " int4");
        }
    }
    // set_difference needs both ranges sorted by the same order; members_of has already sorted the
    // other one.
    std::sort(want.begin(), want.end());
    const auto got = members_of(host.get(), "public");
    std::vector<std::string> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    // The text after the check is evaluated only when it fails, so missing[0] is not touched while
    // the vector is empty. One example is shown because thousands of lines may differ.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, such as " << missing[0];
    EXPECT_TRUE(extra.empty()) << extra.size() << " not expected, such as " << extra[0];
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(PostgresCollector, UsesAConnectionOfItsOwnAndClosesIt) {
    Fixture db;
    auto conn = open_on(db.name());
    PGconn* check = pg_connect();
    // The database name contains an apostrophe. PQescapeLiteral escapes it and adds the outer
    // quotes, and its result has to go back through PQfreemem once the query string holds a copy.
    char* lit = PQescapeLiteral(check, db.name().c_str(), db.name().size());
    const std::string sessions =
        std::string("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND datname = ") + lit;
    PQfreemem(lit);
    // The user's connection waits on a lock the test holds; a collector sharing it would wait too.
    pg_exec(check, "SELECT pg_advisory_lock(4242)");
    // Keeps the user's connection busy: the statement cannot return until the test's session gives
    // up the lock. It needs a thread of its own, as the call blocks.
    std::thread user([&] {
        Error error;
        auto v = corvane_brennic_contracts_database_iconnection_execute_as_scalar(conn.get(), "SELECT pg_advisory_lock(4242)",
                                                                                 nullptr, error.out());
        if (v) g_object_unref(v);
    });
    auto host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
    auto collector = adopt(corvane_interface_intelli_sense_postgres_collector_new(nullptr));
    // Written by the worker and read by the test thread while both run, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()),
                                                           host.get(), conn.get(), db.name().c_str());
        done = true;
    });
    // The wait is bounded and its result is only stored. A collector stuck behind the user's
    // connection is thus freed by the unlock below, and the test fails after both joins instead of
    // hanging.
    const bool finished_while_user_waits = spin_until([&] { return done.load(); }, 60000);
    // A session-level advisory lock can be released only by the session that took it, so this uses
    // the same connection as the lock. It must come before the join, which would otherwise wait
    // forever.
    pg_exec(check, "SELECT pg_advisory_unlock(4242)");
    user.join();
    worker.join();
    EXPECT_TRUE(finished_while_user_waits);
    EXPECT_FALSE(members_of(host.get(), "public").empty());
    // The one session left is the user's, so its connection must stay open until after this check.
    // The count is polled because the server may need a moment to end a session after the client
    // has gone.
    EXPECT_TRUE(spin_until([&] { return pg_exec(check, sessions) == "1"; })) << "the collector's own session is closed";
    PQfinish(check);
    corvane_brennic_contracts_database_iconnection_close(conn.get());
}

TEST(PostgresCollector, StopsOnceTheConnectionCloses) {
    ScratchDb db("coll");
    // Enough columns that the collection is still running when the connection closes (they are
    // filed thousands at a time, so many thousands of them).
    db.exec("DO $$ BEGIN FOR i IN 1..1500 LOOP EXECUTE format('CREATE TABLE t%s (%s)', i, "
            "(SELECT string_agg('c' || k || ' int', ', ') FROM generate_series(1, 30) k)); END LOOP; END $$");
    // The close must land while the columns come in: a collection that was quicker than the close
    // shows nothing, and is run again.
    for (int attempt = 0;; attempt++) {
        // Each attempt starts with a new connection, host and collector, since the previous
        // connection is closed and the previous host is full.
        auto conn = open_on(db.name());
        auto host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
        auto collector = adopt(corvane_interface_intelli_sense_postgres_collector_new(nullptr));
        std::thread worker([&] {
            corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()),
                                                               host.get(), conn.get(), db.name().c_str());
        });
        // The count includes the tables, so 1500 means that no column has arrived yet, and 1500 *
        // 31 = 46500 is everything: 1500 tables and 45000 columns. The wait below ends at either
        // the first column or the full count.
        auto columns = [&] {
            auto list = member_list();
            return corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), "public", "", G_MAXINT);
        };
        // Wait until the columns arrive (the tables come first), then close.
        while (columns() <= 1500 && columns() < 1500 * 31) g_usleep(200);
        corvane_brennic_contracts_database_iconnection_close(conn.get());
        // Read after close has returned and before the join, so it marks how far the worker had
        // got. Later growth is measured against it.
        const int at_close = columns();
        worker.join();
        // A full host means the close came too late to prove anything. Attempts run from 0 to 9,
        // and the last one is judged whatever it shows.
        if (at_close >= 1500 * 31 && attempt < 9) continue;
        // The worker is joined by now, so the count no longer changes. A record already on its way
        // when the connection closed may still be added.
        EXPECT_LE(columns() - at_close, 1) << "at most the record in flight when the connection closed";
        EXPECT_LT(columns(), 1500 * 31);
        break;
    }
}

TEST(CollectorBase, KeywordsAndVendorFunctions) {
    ScratchDb db("base");
    auto conn = open_on(db.name());
    auto host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
    // Text ending in parentheses with a simple argument is split: abs(X) becomes the name abs with
    // type Unknown, and in MEMBER OF() the word before the name becomes the type. Entries such as
    // count(*), char(X1,X2,...,XN) and GROUPING keep their whole text as name and have no type.
    auto vendor = vendor_with({"ABS", "ZONE"}, {"abs(X)", "ABS()", "MEMBER OF()", "char(X1,X2,...,XN)", "count(*)", "GROUPING",
                                                "later(X)", "later(Y)"});
    auto collector = adopt(corvane_interface_intelli_sense_collector_base_new(vendor.get()));
    corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()), host.get(),
                                                       conn.get(), db.name().c_str());
    EXPECT_EQ(members_of(host.get(), "SQL"), (std::vector<std::string>{"32 0 .ABS :  |  | ", "32 1 .ZONE :  |  | "}));
    // Names are compared with case, so ABS and abs are two members. The two entries for later
    // share one name, and the second replaces the first, leaving the signature later(Y).
    EXPECT_EQ(members_of(host.get(), "FUN"), (std::vector<std::string>{
        "64 0 .ABS : Unknown | ABS() | ",
        "64 0 .GROUPING :  | GROUPING | ",
        "64 0 .OF : MEMBER | MEMBER OF() | ",
        "64 0 .abs : Unknown | abs(X) | ",
        "64 0 .char(X1,X2,...,XN) :  | char(X1,X2,...,XN) | ",
        "64 0 .count(*) :  | count(*) | ",
        "64 0 .later : Unknown | later(Y) | ",
    }));
    EXPECT_TRUE(members_of(host.get(), "public").empty()) << "the base collects no structure";
    corvane_brennic_contracts_database_iconnection_close(conn.get());

    // Nothing at all once the connection is closed; no vendor: nothing either.
    auto closed_host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
    // The connection was closed just above, so the collector must stop before the first keyword
    // even though it has a vendor. The new host makes sure nothing from the first run is counted.
    corvane_interface_intelli_sense_collector_base_collect(collector.get(), closed_host.get(), conn.get(), db.name().c_str());
    EXPECT_TRUE(members_of(closed_host.get(), "SQL").empty());
    auto bare = adopt(corvane_interface_intelli_sense_collector_base_new(nullptr));
    // A fresh open connection, so the empty result comes from the absent vendor and not from a
    // closed connection. The host can be used again because the call above left it empty.
    auto conn2 = open_on(db.name());
    corvane_interface_intelli_sense_collector_base_collect(bare.get(), closed_host.get(), conn2.get(), db.name().c_str());
    EXPECT_TRUE(members_of(closed_host.get(), "SQL").empty());
    EXPECT_TRUE(members_of(closed_host.get(), "FUN").empty());
    corvane_brennic_contracts_database_iconnection_close(conn2.get());
}

TEST(CollectorBase, ClosingDuringKeywordsLeavesOutFunctionsAndStructure) {
    ScratchDb db("base");
    auto conn = open_on(db.name());
    auto vendor = adopt(corvane_interface_intelli_sense_vendor_setting_new());
    GeeArrayList* words = corvane_interface_intelli_sense_vendor_setting_get_keywords(vendor.get());
    // The list is long so that the keywords are still being filed when the connection closes. The
    // words run from W000000 to W199999, all distinct, so a complete run would give exactly 200000
    // members.
    for (int i = 0; i < 200000; ++i) {
        gchar* w = g_strdup_printf("W%06d", i);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(words), w);
        // The list keeps its own copy of the word, so this one is released in each pass.
        g_free(w);
    }
    // A single entry to go with the later stages. The PostgreSQL collector is used because it has
    // functions and structure to collect from the server after the keywords, so their absence
    // means something.
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_intelli_sense_vendor_setting_get_functions(vendor.get())), "f(X)");
    auto host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
    auto collector = adopt(corvane_interface_intelli_sense_postgres_collector_new(vendor.get()));
    std::thread worker([&] {
        corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()),
                                                           host.get(), conn.get(), db.name().c_str());
    });
    auto keywords = [&] {
        auto list = member_list();
        // The limit is well above 200000, so it cannot cut the count short and make a complete run
        // look interrupted.
        return corvane_interface_intelli_sense_data_host_get_members_by_schema(host.get(), list.get(), "SQL", "", 1000000);
    };
    while (keywords() == 0) g_usleep(100);
    // Reached only once the first keyword is in the host, so the close lands after collecting has
    // begun.
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    worker.join();
    // Fewer than all keywords shows that the loop over them stopped early; the two checks below
    // show that no later stage ran, as even the schema records are absent.
    EXPECT_LT(keywords(), 200000);
    EXPECT_TRUE(members_of(host.get(), "FUN").empty());
    EXPECT_TRUE(members_of(host.get(), "").empty());
}

TEST(PostgresCollector, ThePostgreSqlKeywordListHoldsEveryKeywordOfTheServer) {
    TempDir dir;
    auto setting = adopt(corvane_interface_intelli_sense_intelli_setting_new_with_folder(dir.path().c_str()));
    ASSERT_TRUE(corvane_interface_intelli_sense_intelli_setting_load(setting.get(), nullptr));
    auto pg = adopt(static_cast<VendorSetting*>(gee_abstract_map_get(
        GEE_ABSTRACT_MAP(corvane_interface_intelli_sense_intelli_setting_get_settings(setting.get())), "POSTGRESQL")));
    // Fatal, because the keyword list is read through this reference next.
    ASSERT_TRUE(pg);
    GeeArrayList* words = corvane_interface_intelli_sense_vendor_setting_get_keywords(pg.get());
    // A set gives quick lookups for the comparison with the server's several hundred words.
    std::set<std::string> have;
    for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(words)); ++i) {
        CString w(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(words), i)));
        have.insert(w.get());
    }
    PGconn* c = pg_connect();
    // The server lists its keywords in lower case and the seeded list is in upper case, so they
    // are brought to one form in the query.
    PGresult* r = PQexec(c, "SELECT upper(word) FROM pg_get_keywords()");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    // Without a lower bound, an empty or very short answer would let the loop below pass without
    // checking anything.
    ASSERT_GT(PQntuples(r), 400);
    // Checks one direction only: every word of the server must be in the list, while the list may
    // hold words that this server does not know.
    for (int i = 0; i < PQntuples(r); ++i) EXPECT_TRUE(have.count(PQgetvalue(r, i, 0))) << PQgetvalue(r, i, 0);
    PQclear(r);
    PQfinish(c);
}
