// The transfer engine against the test server: a schema of two linked tables, a view as a table, a
// field map, a row filter and a target name arrive with equal rows and the key; a filter that is not
// one condition is refused and nothing runs; an object that fails leaves its target table as it was.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/transfer.hpp"
#include "Brennic/Transform/transfer_arrivals.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "tests/Brennic/Transform/item_tables.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/several_schemas.hpp"

using namespace corvane;
using namespace corvane::test;
using corvane::brennic::transfer::object_key;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

Ref<Conn> open_connection(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    // The profile's own database is not the one chosen: the run must use the chosen one.
    corvane_providers_contracts_server_set_initial(server.get(), "postgres");
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    (void)database;
    return conn;
}

struct Outcome {
    guint64 total = 0, processed = 0, errors = 0;
    bool finished = false;
    std::vector<std::string> messages;
    std::string text() const {
        std::string out;
        for (const auto& m : messages) out += m + "\n";
        return out;
    }
};

class Job {
public:
    Job(ScratchDb& source, const std::string& source_schema, ScratchDb& target, const std::string& target_schema)
        : options_(adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))) {
        set("OPTION|SOURCE|DATABASE", source.name());
        set("OPTION|SOURCE|SCHEMA", source_schema);
        set("OPTION|TARGET|DATABASE", target.name());
        set("OPTION|TARGET|SCHEMA", target_schema);
        for (const char* key : {"TABLE", "RECORD", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "INDEX", "AUTOINC", "TRANSACTION",
                                "DROP_OBJECT", "CREATE_SCHEMA", "LOCK_TARGET"})
            set(std::string("OPTION|RESULT|") + key, "true");
        set("OPTION|RESULT|CONTINUE", "true");
    }
    void set(const std::string& key, const std::string& value) { gee_abstract_map_set(GEE_ABSTRACT_MAP(options_.get()), key.c_str(), value.c_str()); }
    void object(const char* kind, const std::string& schema, const std::string& name, const std::string& setting, const std::string& value) {
        set(object_key(kind, schema, name, setting), value);
    }
    // The drops a summary showed (see show_drops); none given: the run drops what it meets.
    std::optional<std::set<std::string>> shown;
    Outcome run() {
        auto transfer = adopt(corvane_brennic_transform_transfer_new(options_.get()));
        corvane::brennic::transfer::show_drops(transfer.get(), shown);
        auto* t = CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(transfer.get());
        auto source = open_connection("postgres"), target = open_connection("postgres");
        corvane_brennic_transform_itransform_set_server_source(t, source.get());
        corvane_brennic_transform_itransform_set_server_target(t, target.get());
        Error error;
        EXPECT_TRUE(corvane_brennic_transform_itransform_initialize(t, error.out())) << (error ? error->message : "");
        auto* progress = corvane_brennic_contracts_thread_progress_new();
        corvane_brennic_transform_itransform_set_progress(t, progress);
        corvane_brennic_transform_itransform_handle(t);
        Outcome out;
        out.total = progress->total_count;
        out.processed = progress->processed_count;
        out.errors = progress->error_count;
        out.finished = progress->finished;
        while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
            out.messages.push_back(m);
            g_free(m);
        }
        corvane_brennic_contracts_thread_progress_unref(progress);
        corvane_brennic_contracts_database_iconnection_close(source.get());
        corvane_brennic_contracts_database_iconnection_close(target.get());
        return out;
    }

private:
    Ref<GeeHashMap> options_;
};

const char* kSchema =
    "CREATE SCHEMA s;"
    "CREATE TABLE s.parent (id serial PRIMARY KEY, name text NOT NULL UNIQUE, n numeric(12,3) CHECK (n >= 0));"
    "CREATE TABLE s.child (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, parent_id int NOT NULL REFERENCES s.parent (id) "
    "  ON DELETE CASCADE, note text, at timestamptz DEFAULT now());"
    "CREATE INDEX ON s.child (note);"
    "CREATE FUNCTION s.stamp() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN NEW.name := upper(NEW.name); RETURN NEW; END$$;"
    "CREATE TRIGGER upper_name BEFORE INSERT ON s.parent FOR EACH ROW EXECUTE FUNCTION s.stamp();"
    "INSERT INTO s.parent (name, n) SELECT 'p ' || g || E' \\t ü \"q\" ''x''', g * 1.5 FROM generate_series(1, 40) g;"
    "INSERT INTO s.child (parent_id, note, at) SELECT 1 + g % 40, CASE WHEN g % 9 = 0 THEN NULL ELSE 'n' || g END, "
    "  '2024-01-01'::timestamptz + g * interval '1 minute' FROM generate_series(1, 300) g;"
    "CREATE VIEW s.summary AS SELECT p.name, count(c.id) AS children FROM s.parent p LEFT JOIN s.child c ON c.parent_id = p.id "
    "  GROUP BY p.name;";

}  // namespace

TEST(TransferKeys, SchemaAndNameAreQuotedAndReadBack) {
    EXPECT_EQ(object_key("table", "a", "t", "MODE"), "table|\"a\".\"t\"|MODE");
    struct Case { const char* schema; const char* name; };
    for (const Case& c : {Case{"a", "t"}, Case{"b", "t"}, Case{"x|y", "we\"ird.na|me"}, Case{"", "db"}}) {
        auto key = object_key("view", c.schema, c.name, "FIELDS");
        auto parsed = corvane::brennic::transfer::parse_object_key(key);
        ASSERT_TRUE(parsed) << key;
        EXPECT_EQ(parsed->kind, "view");
        EXPECT_EQ(parsed->schema, c.schema);
        EXPECT_EQ(parsed->name, c.name);
        EXPECT_EQ(parsed->setting, "FIELDS");
    }
    EXPECT_NE(object_key("table", "a", "t", "NAME"), object_key("table", "b", "t", "NAME"));
    EXPECT_FALSE(corvane::brennic::transfer::parse_object_key("OPTION|SOURCE|CHANNEL"));
}

TEST(Transfer, LinkedTablesAViewAsTableAFieldMapAFilterAndATargetName) {
    ScratchDb source("xfs"), target("xft");
    source.exec(kSchema);
    Job job(source, "s", target, "t");
    job.object("schema", "", "s", "MODE", "false");
    job.object("table", "s", "parent", "MODE", "false");
    job.object("table", "s", "child", "MODE", "true");
    job.object("table", "s", "child", "NAME", "kids");
    job.object("table", "s", "child", "FIELDS", "id=id;parent_id=pid;note=remark");
    job.object("table", "s", "child", "RECORDS", "id <= 120;note = 'n250'");
    job.object("table", "s", "child", "BATCH", "7");
    job.object("view", "s", "summary", "MODE", "true");
    job.object("view", "s", "summary", "VIEW2TABLE", "true");
    job.object("function", "s", "stamp", "MODE", "false");
    Outcome out = job.run();
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.total, 4u);
    EXPECT_EQ(out.processed, 4u) << out.text();
    EXPECT_EQ(out.errors, 0u) << out.text();

    auto sum = [](ScratchDb& db, const std::string& select) {
        return db.exec("SELECT md5(coalesce(string_agg(r::text, '|' ORDER BY r::text), '')) || ':' || count(*) FROM (" + select + ") r");
    };
    EXPECT_EQ(sum(target, "SELECT id, name, n FROM t.parent"), sum(source, "SELECT id, name, n FROM s.parent"));
    EXPECT_EQ(sum(target, "SELECT id, pid, remark FROM t.kids"),
              sum(source, "SELECT id, parent_id, note FROM s.child WHERE id <= 120 OR note = 'n250'"));
    EXPECT_EQ(target.exec("SELECT count(*) FROM t.kids"), "121");
    EXPECT_EQ(sum(target, "SELECT name, children FROM t.summary"), sum(source, "SELECT name, children FROM s.summary"));
    EXPECT_EQ(target.exec("SELECT relkind FROM pg_class WHERE oid = 't.summary'::regclass"), "r");
    // Only mapped fields travel; the key follows the renamed field; keys after rows.
    EXPECT_EQ(target.exec("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE attrelid = 't.kids'::regclass "
                          "AND attnum > 0 AND NOT attisdropped"),
              "id,pid,remark");
    EXPECT_EQ(target.exec("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = 't.kids'::regclass AND contype = 'f'"),
              "FOREIGN KEY (pid) REFERENCES t.parent(id) ON DELETE CASCADE");
    EXPECT_EQ(target.exec("SELECT count(*) FROM pg_constraint WHERE conrelid = 't.parent'::regclass AND contype IN ('p', 'u', 'c')"), "3");
    // The serial column continues after the rows it received.
    // The function came first and the trigger came with its table.
    target.exec("INSERT INTO t.parent (name, n) VALUES ('new', 1)");
    EXPECT_EQ(target.exec("SELECT id FROM t.parent WHERE name = 'NEW'"), "41");
    EXPECT_EQ(target.exec("SELECT pronamespace::regnamespace::text FROM pg_proc WHERE proname = 'stamp'"), "t");
    // A second run replaces what the first made.
    Outcome again = job.run();
    EXPECT_EQ(again.errors, 0u) << again.text();
    EXPECT_EQ(target.exec("SELECT count(*) FROM t.parent"), "40");
}

TEST(Transfer, AFilterThatIsNotOneConditionIsRefused) {
    ScratchDb source("xfs"), target("xft");
    source.exec(kSchema);
    source.exec("CREATE TABLE s.x (a int); INSERT INTO s.x VALUES (1)");
    target.exec("CREATE SCHEMA s; CREATE TABLE s.x (a int); INSERT INTO s.x VALUES (2)");
    for (const char* filter : {"1=1; DROP TABLE x", "true) OR (SELECT count(*) FROM pg_class) > 0 OR (true", "id > 0 -- x",
                               "id > 0) UNION SELECT 1 FROM (SELECT 1"}) {
        SCOPED_TRACE(filter);
        Job job(source, "s", target, "s");
        job.object("table", "s", "parent", "MODE", "true");
        job.object("table", "s", "parent", "RECORDS", filter);
        Outcome out = job.run();
        EXPECT_EQ(out.errors, 1u) << out.text();
        EXPECT_EQ(out.processed, 0u);
        EXPECT_NE(out.text().find("is not one condition"), std::string::npos) << out.text();
        EXPECT_EQ(source.exec("SELECT count(*) FROM s.x"), "1");
        EXPECT_EQ(target.exec("SELECT count(*) FROM s.x"), "1");
        EXPECT_EQ(target.exec("SELECT to_regclass('s.parent') IS NULL"), "t");
    }
}

TEST(Transfer, AFailingObjectLeavesItsTargetTableAsItWas) {
    ScratchDb source("xfs"), target("xft");
    source.exec(kSchema);
    target.exec("CREATE SCHEMA s; CREATE TABLE s.parent (old text); INSERT INTO s.parent VALUES ('kept'), ('also kept')");
    Job job(source, "s", target, "s");
    // The filter fails at the 20th row, after rows have already been sent.
    job.object("table", "s", "parent", "MODE", "true");
    job.object("table", "s", "parent", "RECORDS", "1 / (id - 20) IS NOT NULL");
    Outcome out = job.run();
    EXPECT_EQ(out.errors, 1u) << out.text();
    EXPECT_EQ(target.exec("SELECT string_agg(old, ',' ORDER BY old) FROM s.parent"), "also kept,kept");
    // Without "Continue on error" the run stops at the failure: the view after it is not made.
    job.set("OPTION|RESULT|CONTINUE", "false");
    job.object("view", "s", "summary", "MODE", "false");
    out = job.run();
    EXPECT_EQ(out.processed, 0u) << out.text();
    EXPECT_EQ(out.errors, 1u) << out.text();
    EXPECT_EQ(target.exec("SELECT to_regclass('s.summary') IS NULL"), "t");
}

namespace {

// The demo's shape: tables with serial, identity and boolean columns, a key, a check, an index, a
// trigger, comments, a view with a check option, and routines over the tables (one whose body the
// server reads when it is made).
const char* kShop =
    "CREATE TABLE customers (id serial PRIMARY KEY, name text NOT NULL, email text UNIQUE, active boolean NOT NULL DEFAULT true);"
    "COMMENT ON TABLE customers IS 'people who order';"
    "COMMENT ON COLUMN customers.email IS 'where to write';"
    "CREATE TABLE orders (id serial PRIMARY KEY, customer_id integer NOT NULL REFERENCES customers (id) ON DELETE CASCADE, "
    "  total numeric(10,2) CONSTRAINT total_positive CHECK (total >= 0), paid boolean);"
    "COMMENT ON CONSTRAINT total_positive ON orders IS 'no refunds here';"
    "CREATE INDEX orders_customer_idx ON orders (customer_id);"
    "CREATE TABLE tagged (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, label text);"
    "CREATE VIEW active_customers AS SELECT id, name, active FROM customers WHERE active WITH CASCADED CHECK OPTION;"
    "COMMENT ON VIEW active_customers IS 'only the active ones';"
    "CREATE FUNCTION customer_total(customer integer) RETURNS numeric LANGUAGE sql STABLE AS $$ "
    "  SELECT coalesce(sum(total), 0) FROM orders WHERE customer_id = customer $$;"
    "COMMENT ON FUNCTION customer_total(integer) IS 'what one customer spent';"
    "CREATE FUNCTION order_count() RETURNS bigint LANGUAGE sql STABLE BEGIN ATOMIC SELECT count(*) FROM orders; END;"
    "CREATE FUNCTION stamp() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN NEW.paid := coalesce(NEW.paid, false); RETURN NEW; END$$;"
    "INSERT INTO customers (name, email, active) VALUES ('Ada', 'ada@example.org', true), ('Grace', NULL, false), ('Alan', 'a@x', true);"
    "INSERT INTO orders (customer_id, total, paid) VALUES (1, 10.5, true), (1, 2, NULL), (3, 0, false);"
    "INSERT INTO tagged (label) VALUES ('x'), ('y');"
    "SELECT setval('customers_id_seq', 10);"
    "CREATE TRIGGER stamped BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION stamp();";

}  // namespace

TEST(Transfer, WithTheDefaultOptionsTheObjectsArriveAsTheyAre) {
    ScratchDb source("xfs"), target("xft");
    source.exec(kShop);
    Job job(source, "public", target, "public");
    job.set("OPTION|RESULT|CONTINUE", "false");  // the default: any failure would stop the run
    for (const char* table : {"customers", "orders", "tagged"}) job.object("table", "public", table, "MODE", "false");
    job.object("view", "public", "active_customers", "MODE", "false");
    for (const char* function : {"customer_total", "order_count", "stamp"}) job.object("function", "public", function, "MODE", "false");
    Outcome out = job.run();
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.errors, 0u) << out.text();
    EXPECT_EQ(out.processed, 7u) << out.text();
    // The same schema, names, serial columns, options and comments; the same rows.
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name()));
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
    // Sequences go on where the source's are.
    for (const char* sequence : {"customers_id_seq", "orders_id_seq", "tagged_id_seq"}) {
        const std::string position = std::string("SELECT last_value || ' ' || is_called FROM ") + sequence;
        EXPECT_EQ(target.exec(position), source.exec(position)) << sequence;
    }
    EXPECT_EQ(target.exec("INSERT INTO customers (name) VALUES ('new') RETURNING id"), "11");
    EXPECT_EQ(target.exec("SELECT customer_total(1)"), "12.50");
    // The trigger arrived with the rows already in place.
    EXPECT_EQ(target.exec("SELECT count(*) FROM orders WHERE paid IS NULL"), "1");
}


namespace {

std::string rows_of(ScratchDb& db, const std::string& select) {
    return db.exec("SELECT md5(coalesce(string_agg(r::text, '|' ORDER BY r::text), '')) || ':' || count(*) FROM (" + select + ") r");
}

// The keys the objects page writes when the whole database is ticked: every table, view,
// materialized view, function and procedure of every schema.
void choose_everything(Job& job) {
    for (const auto& o : kSeveralSchemasObjects) job.object(o.kind, o.schema, o.name, "MODE", "false");
}

}  // namespace

TEST(TransferSchemas, ObjectsOfSeveralSchemasArriveEachInItsOwnSchema) {
    ScratchDb source("xfs"), target("xft");
    source.exec(kSeveralSchemas);
    // The page's schemas are public on both sides; the objects come from four.
    Job job(source, "public", target, "public");
    job.set("OPTION|RESULT|CONTINUE", "false");
    job.set("OPTION|RESULT|CREATE_SCHEMA", "false");  // the defaults
    choose_everything(job);
    Outcome out = job.run();
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.errors, 0u) << out.text();
    EXPECT_EQ(out.total, 10u) << out.text();
    EXPECT_EQ(out.processed, 10u) << out.text();
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name()));
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
    // The two tables named alike stayed apart; the references between the schemas work.
    EXPECT_EQ(target.exec("SELECT count(*) FROM \"semi;colon\".item"), "12");
    EXPECT_EQ(target.exec("SELECT count(*) FROM \"quote\"\"schema\".item"), "3");
    target.exec("INSERT INTO \"Mixed Case\".\"Order\" (customer_id) VALUES (2)");
    EXPECT_EQ(target.exec("SELECT id || ' ' || total FROM \"Mixed Case\".\"Order\" WHERE id = 31"), "31 0.00");
    target.exec("CALL \"Mixed Case\".\"close Order\"(1)");
    EXPECT_EQ(target.exec("SELECT total FROM public.order_view WHERE id = 1"), "0.00");
    target.exec("INSERT INTO \"semi;colon\".item (\"Order\", label) VALUES (31, 'new')");
    EXPECT_EQ(target.exec("SELECT id || ' ' || label FROM \"semi;colon\".item WHERE \"Order\" = 31"), "13 NEW");
    target.exec("REFRESH MATERIALIZED VIEW CONCURRENTLY \"semi;colon\".\"totals; mv\"");
    // A second run over what the first made gives the same again.
    Outcome again = job.run();
    EXPECT_EQ(again.errors, 0u) << again.text();
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name()));
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
}

TEST(TransferSchemas, ObjectsOfOneSchemaGoToTheSchemaChosenOnThePage) {
    ScratchDb source("xfs"), target("xft");
    source.exec(kSeveralSchemas);
    // Everything of "Mixed Case" and "semi;colon"'s same-named table is not asked for: one schema.
    Job job(source, "public", target, "elsewhere; x");
    job.set("OPTION|RESULT|CONTINUE", "false");
    job.object("table", "quote\"schema", "item", "MODE", "false");
    job.object("function", "quote\"schema", "stamp; it", "MODE", "false");
    job.object("materialized", "quote\"schema", "counted", "MODE", "false");
    Outcome out = job.run();
    EXPECT_EQ(out.errors, 0u) << out.text();
    EXPECT_EQ(out.processed, 3u) << out.text();
    EXPECT_EQ(target.exec("SELECT string_agg(nspname, ',' ORDER BY nspname) FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
                          "AND nspname <> 'information_schema'"),
              "elsewhere; x,public");
    EXPECT_EQ(rows_of(target, "SELECT * FROM \"elsewhere; x\".item"), rows_of(source, "SELECT * FROM \"quote\"\"schema\".item"));
    EXPECT_EQ(target.exec("SELECT n FROM \"elsewhere; x\".counted"), "3");
    EXPECT_EQ(target.exec("SELECT pronamespace::regnamespace::text FROM pg_proc WHERE proname = 'stamp; it'"), "\"elsewhere; x\"");
}

// Rows transferred into a target table that is there already, whose column of the source's name is
// a stored generated one there: the target computes that column, the rest of each row arrives.
TEST(LoadsBackEqual, ATransferIntoAGeneratedColumnLeavesItToTheTarget) {
    ScratchDb source("xgs"), target("xgt");
    source.exec("CREATE TABLE measured (id int PRIMARY KEY, a int, g int); INSERT INTO measured VALUES (1, 2, 99), (2, NULL, 5), (3, 21, NULL)");
    target.exec("CREATE TABLE measured (id int PRIMARY KEY, a int, g int GENERATED ALWAYS AS (a * 2) STORED)");
    Job job(source, "public", target, "public");
    job.set("OPTION|RESULT|CONTINUE", "false");
    job.set("OPTION|RESULT|TABLE", "false");
    job.set("OPTION|RESULT|DROP_OBJECT", "false");
    job.object("table", "public", "measured", "MODE", "false");
    Outcome out = job.run();
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.errors, 0u) << out.text();
    EXPECT_EQ(target.exec("SELECT string_agg(concat_ws(':', id, a, g), ' ' ORDER BY id) FROM measured"), "1:2:4 2 3:21:42");
}

// A transfer with the default options into a database that holds the tables already re-creates them:
// each keeps the owner the source gives it, and so do its sequence, a view and a routine made with
// them; the target dumps the same schema as the source, with the same rows.
TEST(OthersWorkKept, ATransferRecreatingTablesKeepsTheirOwners) {
    ItemRoles roles;
    ScratchDb source("xos"), target("xot");
    roles.make_tables(source);
    source.exec("CREATE TABLE d_items (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, note text); ALTER TABLE d_items OWNER TO " +
                ItemRoles::q(roles.c) + "; INSERT INTO d_items (note) VALUES ('x');"
                "CREATE VIEW cheap_items AS SELECT id, body FROM a_items WHERE price < 2; ALTER VIEW cheap_items OWNER TO " +
                ItemRoles::q(roles.b) + ";CREATE FUNCTION item_count() RETURNS bigint LANGUAGE sql AS 'SELECT 1::bigint';"
                "ALTER FUNCTION item_count() OWNER TO " + ItemRoles::q(roles.a));
    // The target as an earlier copy made it, everything owned by the connecting role.
    target.exec("CREATE TABLE a_items (id serial PRIMARY KEY, body text NOT NULL, price numeric(8,2) DEFAULT 0);"
                "CREATE TABLE b_items (LIKE a_items INCLUDING ALL); CREATE TABLE c_items (LIKE a_items INCLUDING ALL);"
                "CREATE TABLE d_items (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, note text);"
                "INSERT INTO b_items (body) VALUES ('old')");
    Job job(source, "public", target, "public");
    job.set("OPTION|RESULT|CONTINUE", "false");
    for (const char* table : {"a_items", "b_items", "c_items", "d_items"}) job.object("table", "public", table, "MODE", "false");
    job.object("view", "public", "cheap_items", "MODE", "false");
    job.object("function", "public", "item_count", "MODE", "false");
    Outcome out = job.run();
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.errors, 0u) << out.text();
    EXPECT_EQ(ItemRoles::owners(target), "a_items:" + roles.a + ",a_items_id_seq:" + roles.a + ",b_items:" + roles.b + ",c_items:" +
                                             roles.c + ",cheap_items:" + roles.b + ",d_items:" + roles.c + ",d_items_id_seq:" + roles.c);
    EXPECT_EQ(target.exec("SELECT pg_get_userbyid(proowner) FROM pg_proc WHERE proname = 'item_count'"), roles.a);
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name()));
    EXPECT_EQ(row_checksums(target.name()), row_checksums(source.name()));
}

// A table or view that a run makes again is dropped only when the user was shown that drop, and never
// with CASCADE: a view that someone else made on the target's table makes the server refuse the drop,
// naming that view, and the table keeps its rows; an object of the run that depends on it is dropped
// first and made again after it. The output names every drop.
TEST(SaysWhatItDoes, ATransferDropsOnlyWhatItWasShownAndNothingElseWithIt) {
    struct Case {
        const char* name;
        const char* target_sql;  // the target before the run
        std::vector<const char*> views;  // the run's views besides the table t
        std::optional<std::set<std::string>> shown;
        guint64 errors;
        std::vector<std::string> said;  // among the messages
        const char* rows;               // t's rows after the run
        const char* relations;          // the relations of public after the run
    };
    const std::string t = "table \"public\".\"t\"";
    const Case cases[] = {
        {"someone else's view on it", "CREATE TABLE t (id int, old text); INSERT INTO t VALUES (9, 'kept'); CREATE VIEW other AS SELECT old FROM t",
         {}, std::nullopt, 1,
         {t + " on the target was not dropped (nothing is dropped with it): ", "view other depends on table t",
          "(its target was left as it was)"},
         "9", "other:v,t:r"},
        {"the run's own view on it", "CREATE TABLE t (id int PRIMARY KEY, v text); INSERT INTO t VALUES (9, 'old'); CREATE VIEW tv AS SELECT id FROM t",
         {"tv"}, std::nullopt, 0,
         {"table \"public\".\"t\": dropped on the target first: view \"public\".\"tv\", " + t, "-> \"public\".\"t\": 2 rows, owner "},
         "1,2", "t:r,tv:v"},
        {"a drop not shown", "CREATE TABLE t (id int); INSERT INTO t VALUES (9)", {}, std::set<std::string>{}, 1,
         {t + " is on the target, and the summary did not show that it would be dropped: it is left as it is."}, "9", "t:r"},
        {"a drop shown", "CREATE TABLE t (id int); INSERT INTO t VALUES (9)", {}, std::set<std::string>{t}, 0,
         {"table \"public\".\"t\": dropped on the target first: " + t}, "1,2", "t:r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDb source("xds"), target("xdt");
        source.exec("CREATE TABLE t (id int PRIMARY KEY, v text); INSERT INTO t VALUES (1, 'a'), (2, 'b'); CREATE VIEW tv AS SELECT id FROM t");
        target.exec(c.target_sql);
        Job job(source, "public", target, "public");
        job.set("OPTION|RESULT|CONTINUE", "true");
        job.object("table", "public", "t", "MODE", "false");
        for (const char* view : c.views) job.object("view", "public", view, "MODE", "false");
        job.shown = c.shown;
        Outcome out = job.run();
        EXPECT_TRUE(out.finished);
        EXPECT_EQ(out.errors, c.errors) << out.text();
        for (const auto& line : c.said) EXPECT_NE(out.text().find(line), std::string::npos) << line << "\n---\n" << out.text();
        EXPECT_EQ(target.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM t"), c.rows);
        EXPECT_EQ(target.exec("SELECT string_agg(relname || ':' || relkind::text, ',' ORDER BY relname) FROM pg_class "
                              "WHERE relnamespace = 'public'::regnamespace AND relkind IN ('r', 'v')"),
                  c.relations);
    }
}
