// The catalogue filler and the DDL builder together: a table with awkward names and every kind of
// constraint is read, scripted, recreated on another database and read back equal.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include "tests/support/pg_support.hpp"
#include "Brennic/Supports/Database/postgre_sql_adapter.hpp"
#include "Brennic/Supports/Database/postgre_sql_builder.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Common/ref.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Names and attributes are read through the base meta object type. Items taken from a Gee list
// arrive as untyped pointers, so they go through this cast too.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// A query runner over a libpq connection of the test's own; `queries`, when given, counts the
// queries it runs.
Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter_on(PGconn* conn, int* queries = nullptr) {
    // The connection and the counter are captured as bare pointers and not owned, so both must
    // outlive the adapter that holds this function.
    auto runner = [conn, queries](const std::string& sql, corvane::brennic::pg::Rows& rows, GError** error) {
        // Counted before the query runs, so a query that fails is counted as well.
        if (queries) ++*queries;
        PGresult* r = PQexec(conn, sql.c_str());
        // Success means a result that can carry rows, even if it has none. A command such as
        // CREATE ends with a different status and would be reported as a failure, so this runner
        // suits queries alone.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is formatted into the GError before PQclear
            // frees it.
            g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2, "%s", PQresultErrorMessage(r));
            PQclear(r);
            return false;
        }
        for (int i = 0; i < PQntuples(r); i++) {
            corvane::brennic::pg::Row row;
            // libpq returns an empty string for a null field, so a row made here does not tell
            // null from empty text.
            for (int j = 0; j < PQnfields(r); j++) row.emplace_back(PQgetvalue(r, i, j));
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return true;
    };
    return adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(corvane_brennic_supports_database_postgre_sql_adapter_new_with_runner(runner)));
}

// Makes a new builder for each call. Callers use it as a temporary, which lives until the end of
// the statement that calls it.
Ref<CorvaneBrennicContractsDatabaseIBuildable> builder() {
    return adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_IBUILDABLE(corvane_brennic_supports_database_postgre_sql_builder_new()));
}

// Turns an object into JSON text through its GObject properties, so two separately read objects
// can be compared by content instead of by pointer. The pretty form puts values on lines of their
// own, which makes a mismatch readable in the test output.
std::string json_of(gpointer obj) {
    JsonNode* node = json_gobject_serialize(G_OBJECT(obj));
    JsonGenerator* gen = json_generator_new();
    json_generator_set_pretty(gen, TRUE);
    json_generator_set_root(gen, node);
    gchar* text = json_generator_to_data(gen, nullptr);
    std::string out = text;
    g_free(text);
    g_object_unref(gen);
    // The generator does not take over the node it was given, so the node is released on its own.
    json_node_unref(node);
    return out;
}

// Copies a string that the caller owns and frees it; null becomes the empty string. The argument
// must come from GLib's allocator.
std::string take(gchar* s) { std::string out = s ? s : ""; g_free(s); return out; }
// A statement list as one script.
std::string take(gchar** list) {
    // Joining reads the list and returns a new string, which the other overload frees. The list
    // still belongs to this function and is freed after the join.
    std::string out = take(corvane_brennic_contracts_database_ibuildable_join_statements(list));
    g_strfreev(list);
    return out;
}

// Runs a script statement by statement, as a careful caller splits scripts.
void run_script(ScratchDb& db, const std::string& script) {
    gint count = 0;
    gchar** parts = corvane_brennic_helpers_sql_splitter_split(script.c_str(), &count);
    for (gint i = 0; i < count; i++) db.exec(parts[i]);
    g_strfreev(parts);
}

// The order matters twice. Later statements need earlier ones: Ref Tab must exist before the
// foreign keys that point at it. The tests also pick statements by position: the first two prepare
// a target for the table script, and the first four, up to index "Ix", prepare one for the view
// scripts. A statement inserted near the top shifts those positions.
const char* kSetup[] = {
    "CREATE SCHEMA \"Sch\"\"ema ü\"",
    "CREATE TABLE \"Sch\"\"ema ü\".\"Ref Tab\" (id int PRIMARY KEY, k text UNIQUE)",
    "CREATE TABLE \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\" ("
    "  \"Id\" int GENERATED ALWAYS AS IDENTITY,"
    "  \"select\" varchar(20) COLLATE \"C\" NOT NULL DEFAULT 'x''y;',"
    "  n numeric(10,2) CONSTRAINT \"ck;\" CHECK (n > 0),"
    "  arr integer[],"
    "  gen int GENERATED ALWAYS AS (\"Id\" * 2) STORED,"
    "  \"ü\" text,"
    "  c circle,"
    "  ref_k text,"
    "  CONSTRAINT \"PK it\" PRIMARY KEY (\"select\", \"Id\"),"
    "  CONSTRAINT \"U,q\" UNIQUE (n, \"ü\") DEFERRABLE INITIALLY DEFERRED,"
    "  CONSTRAINT fk FOREIGN KEY (\"Id\") REFERENCES \"Sch\"\"ema ü\".\"Ref Tab\" (id) ON DELETE CASCADE,"
    "  CONSTRAINT fk2 FOREIGN KEY (ref_k) REFERENCES \"Sch\"\"ema ü\".\"Ref Tab\" (k) MATCH FULL ON UPDATE SET NULL,"
    "  CONSTRAINT ex EXCLUDE USING gist (c WITH &&) WHERE (n > 1)"
    ") WITH (fillfactor = 70)",
    "CREATE INDEX \"Ix\" ON \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\" (\"ü\" DESC NULLS LAST, lower(\"select\") text_pattern_ops) WHERE n > 0",
    "CREATE UNIQUE INDEX ix2 ON \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\" (arr) INCLUDE (n) WITH (fillfactor = 80)",
    "COMMENT ON TABLE \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\" IS 'it''s; a \\ table'",
    "COMMENT ON COLUMN \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\".\"ü\" IS 'ü'",
    "COMMENT ON CONSTRAINT \"ck;\" ON \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\" IS 'positive'",
    "COMMENT ON INDEX \"Sch\"\"ema ü\".\"Ix\" IS 'by ü'",
    "CREATE VIEW \"Sch\"\"ema ü\".\"V 1\" AS SELECT \"Id\", \"select\" FROM \"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\" WHERE n > 0 WITH CASCADED CHECK OPTION",
    "CREATE MATERIALIZED VIEW \"Sch\"\"ema ü\".\"M v\" AS SELECT 1 AS one WITH NO DATA",
    "COMMENT ON VIEW \"Sch\"\"ema ü\".\"V 1\" IS 'view'",
};

// These are the names as the catalogue stores them. In SQL the inner double quote is doubled and
// the whole name quoted, so Sch"ema ü is written "Sch""ema ü" in the statements above.
const char* kSchema = "Sch\"ema ü";
const char* kTable = "Mixed \"T\"";

}  // namespace

TEST(PostgreSQLCatalog, BuiltTableRecreatesAnEqualTable) {
    // The source gets the full setup. The target gets just the schema and Ref Tab, which the
    // foreign keys need, because the rest is to come from the built script.
    ScratchDb source, target;
    for (const char* s : kSetup) source.exec(s);
    target.exec(kSetup[0]);
    target.exec(kSetup[1]);

    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", kSchema, kTable));
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter_on(source.conn()).get(), table.get(), TRUE, error.out()))
        << error->message;
    // A successful fill leaves this mark on the object; the test of missing objects checks that a
    // failed one does not.
    EXPECT_NE(g_object_get_data(G_OBJECT(table.get()), "FILLED"), nullptr);
    // Id, select, n, arr, gen, ü, c and ref_k: the identity and the generated column count like
    // the others.
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get()))), 8);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(table.get()))), 5);
    // Ix and ix2. The primary key, the unique and the exclusion constraint have indexes of their
    // own on the server, which must not be listed here, since scripting them beside their
    // constraints would create them twice.
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_table_get_indexes(table.get()))), 2);

    std::string script = take(corvane_brennic_contracts_database_ibuildable_build_table(builder().get(), table.get(), TRUE));
    run_script(target, script);

    auto again = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", kSchema, kTable));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter_on(target.conn()).get(), again.get(), TRUE, error.out()))
        << error->message;
    // Equal JSON means the recreated table reads back with the same property values as the
    // original. The script is printed on a mismatch, as it is what made the second table.
    EXPECT_EQ(json_of(again.get()), json_of(table.get())) << script;
    // Building from the copy must give the same text, so the script cannot depend on anything that
    // differs between the two databases, such as object ids.
    EXPECT_EQ(take(corvane_brennic_contracts_database_ibuildable_build_table(builder().get(), again.get(), TRUE)), script);
    // The server agrees: same definition of each constraint and index.
    const char* defs = "SELECT string_agg(conname || ':' || pg_get_constraintdef(oid), E'\\n' ORDER BY conname) FROM pg_constraint "
                       "WHERE conrelid = '\"Sch\"\"ema ü\".\"Mixed \"\"T\"\"\"'::regclass";
    // The JSON comparison cannot see an option the filler does not read, because it would be
    // absent on both sides. The server's own definitions would show the loss, for example of MATCH
    // FULL or of INITIALLY DEFERRED.
    EXPECT_EQ(target.exec(defs), source.exec(defs));
    // The view lists the indexes of the whole schema, so those behind constraints and those of Ref
    // Tab are compared too.
    const char* ixdefs = "SELECT string_agg(indexdef, E'\\n' ORDER BY indexname) FROM pg_indexes WHERE schemaname = 'Sch\"ema ü'";
    EXPECT_EQ(target.exec(ixdefs), source.exec(ixdefs));
}

// A partition is built as itself: recreated beside its parent, it is again a partition with the
// same bound, not a table of its own.
TEST(PostgreSQLCatalog, BuiltPartitionKeepsItsParentAndBound) {
    ScratchDb source, target;
    // Both databases get the parent first, since a partition's script attaches to a parent that
    // must already be there. The primary key includes at because PostgreSQL requires the partition
    // column in a partitioned table's key.
    for (ScratchDb* db : {&source, &target}) {
        db->exec("CREATE SCHEMA \"P s\"");
        db->exec("CREATE TABLE \"P s\".\"Parent\" (id int NOT NULL, at date NOT NULL, note text, "
                 "CONSTRAINT pk PRIMARY KEY (id, at)) PARTITION BY RANGE (at)");
    }
    source.exec("CREATE TABLE \"P s\".\"Part 2024\" PARTITION OF \"P s\".\"Parent\" FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')");
    source.exec("CREATE TABLE \"P s\".\"Rest\" PARTITION OF \"P s\".\"Parent\" DEFAULT");
    // Indexes of partitions are marked as partitions as well, so the relkind condition keeps the
    // result to ordinary tables.
    const char* bounds = "SELECT string_agg(c.relname || ':' || pg_get_expr(c.relpartbound, c.oid), ',' ORDER BY c.relname) "
                         "FROM pg_class c WHERE c.relispartition AND c.relkind = 'r'";
    for (const char* name : {"Part 2024", "Rest"}) {
        SCOPED_TRACE(name);
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "P s", name));
        Error error;
        ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter_on(source.conn()).get(), table.get(), TRUE,
                                                                                 error.out()))
            << error->message;
        std::string script = take(corvane_brennic_contracts_database_ibuildable_build_table(builder().get(), table.get(), TRUE));
        // The partition is scripted as a table that is then attached. Without this step the target
        // would hold a separate table with the right columns but no bound.
        EXPECT_NE(script.find("ATTACH PARTITION"), std::string::npos) << script;
        run_script(target, script);
    }
    EXPECT_EQ(target.exec(bounds), source.exec(bounds));
    // Routing proves that the bounds work: 2024-06-01 lies from 2024-01-01 up to but not including
    // 2025-01-01 and lands in Part 2024, while 2030-01-01 fits no range and falls to the default
    // partition Rest.
    target.exec("INSERT INTO \"P s\".\"Parent\" VALUES (1, '2024-06-01', 'in'), (2, '2030-01-01', 'rest')");
    EXPECT_EQ(target.exec("SELECT string_agg(tableoid::regclass::text, ',' ORDER BY id) FROM \"P s\".\"Parent\""),
              "\"P s\".\"Part 2024\",\"P s\".\"Rest\"");
}

// A column's collation is kept only as one name, quoted, or a quoted schema and name; any other
// text becomes one quoted name and never SQL of its own.
TEST(PostgreSQLCatalog, CollationIsAlwaysOneName) {
    // Plain C gains quotes, while "a""b" is already one valid quoted name and is kept without a
    // second quoting. Text that is neither one quoted name nor two joined by a dot is quoted whole
    // with its inner quotes doubled: "C"; DROP TABLE t becomes """C""; DROP TABLE t". Three dotted
    // parts are treated the same way.
    const struct { const char* given; const char* clause; } cases[] = {
        {"C", "COLLATE \"C\""},
        {"\"C\"", "COLLATE \"C\""},
        {"\"pg_catalog\".\"default\"", "COLLATE \"pg_catalog\".\"default\""},
        {"\"a\"\"b\"", "COLLATE \"a\"\"b\""},
        {"\"C\" NOT NULL, x int); DROP TABLE t; --", "COLLATE \"\"\"C\"\" NOT NULL, x int); DROP TABLE t; --\""},
        {"\"C\"; DROP TABLE t", "COLLATE \"\"\"C\"\"; DROP TABLE t\""},
        {"\"a\".\"b\".\"c\"", "COLLATE \"\"\"a\"\".\"\"b\"\".\"\"c\"\"\""},
    };
    for (const auto& c : cases) {
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "public", "t"));
        auto col = adopt(corvane_brennic_meta_model_meta_column_new_with_type("v", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        corvane_brennic_meta_model_meta_column_set_collation(col.get(), c.given);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get())), col.get());
        std::string script = take(corvane_brennic_contracts_database_ibuildable_build_table(builder().get(), table.get(), FALSE));
        // The whole script is compared, not searched, so any text that escaped from the collation
        // clause would fail here.
        EXPECT_EQ(script, std::string("CREATE TABLE \"public\".\"t\" (\n  \"v\" text ") + c.clause + "\n);\n") << c.given;
        // One statement: the table, or a plain error from the server, never a statement of its own.
        gint count = 0;
        // Only the count matters, so the pieces are freed at once. One piece means that the
        // semicolons in the last cases stayed inside the quoted name.
        g_strfreev(corvane_brennic_helpers_sql_splitter_split(script.c_str(), &count));
        EXPECT_EQ(count, 1) << script;
    }
}

TEST(PostgreSQLCatalog, ViewsSchemasAndDatabases) {
    ScratchDb source, target;
    for (const char* s : kSetup) source.exec(s);
    // One adapter serves the fills of this test. It borrows the source's connection, so the source
    // is declared first and is destroyed after it.
    auto adapter = adapter_on(source.conn());
    Error error;

    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", kSchema, "V 1"));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), view.get(), error.out())) << error->message;
    // The view selects "Id" and "select".
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_view_get_columns(view.get()))), 2);
    auto mview = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", kSchema, "M v"));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), mview.get(), error.out())) << error->message;
    // Both kinds of view go through the same fill call, so this flag has to come from the
    // catalogue and not from the caller.
    EXPECT_TRUE(corvane_brennic_meta_model_meta_view_get_materialized(mview.get()));

    // The views' scripts recreate them on another database with the same definition and options.
    for (int i = 0; i < 4; i++) target.exec(kSetup[i]);
    // The two scripts run one after the other on a target that already has the table the first
    // view reads from.
    for (auto* v : {view.get(), mview.get()})
        run_script(target, take(corvane_brennic_contracts_database_ibuildable_build_view(builder().get(), v)));
    // Each part guards one thing the script could lose: the kind tells a view from a materialized
    // one, reloptions holds the cascaded check option, relispopulated stays false for a view made
    // WITH NO DATA, and the description holds the comment.
    const char* q = "SELECT string_agg(c.relname || ':' || c.relkind::text || ':' || pg_get_viewdef(c.oid) || ':' || coalesce(array_to_string(c.reloptions, ','), '') "
                    "|| ':' || c.relispopulated || ':' || coalesce(obj_description(c.oid, 'pg_class'), ''), E'\\n' ORDER BY relname) "
                    "FROM pg_class c WHERE c.relkind IN ('v', 'm') AND c.relnamespace = '\"Sch\"\"ema ü\"'::regnamespace";
    EXPECT_EQ(target.exec(q), source.exec(q));

    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", kSchema));
    // With FALSE the schema's lists are filled with its objects' names; the setup makes two
    // tables, Ref Tab and Mixed "T", and two views.
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema.get(), FALSE, error.out()));
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()))), 2);
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_schema_get_views(schema.get()))), 2);
    EXPECT_NE(g_object_get_data(G_OBJECT(schema.get()), "FILLED"), nullptr);
    // Filling again does not double the lists.
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema.get(), TRUE, error.out()));
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()))), 2);

    auto db = adopt(corvane_brennic_meta_model_meta_database_new_with_name(source.name().c_str()));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_database(adapter.get(), db.get(), FALSE, error.out()));
    GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(db.get());
    std::vector<std::string> names;
    for (int i = 0; i < gee_collection_get_size(GEE_COLLECTION(schemas)); i++) {
        // The list hands out a new reference for each item, released after the name has been
        // copied.
        gpointer s = gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), i);
        names.emplace_back(corvane_brennic_meta_model_meta_object_get_name(MO(s)));
        g_object_unref(s);
    }
    // The capital S sorts before the small p, which is byte order and not dictionary order. The
    // server's own schemas, such as pg_catalog, must not appear.
    EXPECT_EQ(names, (std::vector<std::string>{"Sch\"ema ü", "public"}));
    // The map hands back a copy of the string that the caller has to free.
    gchar* encoding = static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_object_get_attributes(MO(db.get()))), "ENCODING"));
    EXPECT_STREQ(encoding, "UTF8");
    g_free(encoding);
}

TEST(PostgreSQLCatalog, MissingObjectsAreErrorsAndLeaveTheObjectUnmarked) {
    ScratchDb db;
    auto adapter = adapter_on(db.conn());
    Error error;
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "public", "nope"));
    EXPECT_FALSE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), FALSE, error.out()));
    ASSERT_TRUE(error);
    // The message must name the object that was asked for, so the user can tell which one is gone.
    EXPECT_NE(std::string(error->message).find("\"nope\""), std::string::npos);
    EXPECT_EQ(g_object_get_data(G_OBJECT(table.get()), "FILLED"), nullptr);
    // A single quote in the name would break a query that pasted it into a literal unescaped. Here
    // it is just the name of a view that does not exist.
    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", "public", "it's"));
    EXPECT_FALSE(corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), view.get(), error.out()));
    // As a properly escaped literal this is one odd schema name, and the fill fails because no
    // schema is called that.
    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", "x'); DROP TABLE t; --"));
    EXPECT_FALSE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema.get(), FALSE, error.out()));
}

namespace {

// More of what a schema holds, beside kSetup: partitions and inheritance, an unlogged table with a
// serial column, rules, triggers of every sort, a materialized view with an index and grants on it
// and on a column, routines with their options, an overloaded name and a procedure.
const char* kMore[] = {
    "CREATE TABLE \"Sch\"\"ema ü\".parted (id int NOT NULL, at date NOT NULL, PRIMARY KEY (id, at)) PARTITION BY RANGE (at)",
    "CREATE TABLE \"Sch\"\"ema ü\".\"part 1\" PARTITION OF \"Sch\"\"ema ü\".parted FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')",
    "CREATE TABLE \"Sch\"\"ema ü\".child (extra text) INHERITS (\"Sch\"\"ema ü\".\"Ref Tab\")",
    "CREATE UNLOGGED TABLE \"Sch\"\"ema ü\".scratch (id bigserial PRIMARY KEY, note text CONSTRAINT filled CHECK (note <> '') NO INHERIT)",
    "CREATE RULE \"keep; it\" AS ON INSERT TO \"Sch\"\"ema ü\".scratch WHERE NEW.note = 'x' "
    "  DO ALSO DELETE FROM \"Sch\"\"ema ü\".child WHERE id = NEW.id",
    "COMMENT ON RULE \"keep; it\" ON \"Sch\"\"ema ü\".scratch IS 'tells'",
    "CREATE FUNCTION \"Sch\"\"ema ü\".stamp() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$",
    "CREATE TRIGGER \"t; 1\" BEFORE UPDATE OF note ON \"Sch\"\"ema ü\".scratch FOR EACH ROW "
    "  WHEN (OLD.note IS DISTINCT FROM NEW.note) EXECUTE FUNCTION \"Sch\"\"ema ü\".stamp()",
    "CREATE TRIGGER t2 AFTER TRUNCATE ON \"Sch\"\"ema ü\".scratch FOR EACH STATEMENT EXECUTE FUNCTION \"Sch\"\"ema ü\".stamp('a', 'b''c')",
    "ALTER TABLE \"Sch\"\"ema ü\".scratch DISABLE TRIGGER t2",
    "COMMENT ON TRIGGER t2 ON \"Sch\"\"ema ü\".scratch IS 'off'",
    "CREATE CONSTRAINT TRIGGER t3 AFTER INSERT ON \"Sch\"\"ema ü\".\"Ref Tab\" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
    "  EXECUTE FUNCTION \"Sch\"\"ema ü\".stamp()",
    "CREATE MATERIALIZED VIEW \"Sch\"\"ema ü\".\"M 2\" AS SELECT id, k FROM \"Sch\"\"ema ü\".\"Ref Tab\"",
    "CREATE UNIQUE INDEX m2_id ON \"Sch\"\"ema ü\".\"M 2\" (id)",
    "GRANT SELECT ON \"Sch\"\"ema ü\".\"M 2\" TO PUBLIC",
    "GRANT SELECT (k) ON \"Sch\"\"ema ü\".\"M 2\" TO PUBLIC",
    "COMMENT ON COLUMN \"Sch\"\"ema ü\".\"M 2\".k IS 'the key'",
    "CREATE FUNCTION \"Sch\"\"ema ü\".f(a int, b text DEFAULT 'x') RETURNS int LANGUAGE sql STABLE STRICT COST 5 "
    "  SET search_path = pg_catalog AS 'SELECT a'",
    "CREATE FUNCTION \"Sch\"\"ema ü\".f(a text) RETURNS SETOF text LANGUAGE sql ROWS 7 AS 'SELECT a'",
    "COMMENT ON FUNCTION \"Sch\"\"ema ü\".f(text) IS 'the text one'",
    "CREATE PROCEDURE \"Sch\"\"ema ü\".p(INOUT n int) LANGUAGE plpgsql SECURITY DEFINER AS $$BEGIN n := n + 1; END$$",
};

// Keeps the list's order, so comparing two results checks the order as well as the names.
// Overloaded routines give the same name more than once.
std::vector<std::string> names_in(GeeArrayList* list) {
    std::vector<std::string> out;
    for (gint i = 0; i < gee_collection_get_size(GEE_COLLECTION(list)); i++) {
        gpointer o = gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i);
        // The name belongs to the object, so it is copied before the reference is dropped.
        out.emplace_back(corvane_brennic_meta_model_meta_object_get_name(MO(o)));
        g_object_unref(o);
    }
    return out;
}

}  // namespace

// A schema read whole (as the structure comparison reads each side) holds every table, view and
// routine as each one read alone holds it, and reading it takes as many queries for a schema of many
// more tables, keys, indexes and triggers.
TEST(SyncStaysResponsive, ASchemaReadWholeHoldsEachObjectAsReadAloneInAFixedNumberOfQueries) {
    ScratchDb db;
    for (const char* s : kSetup) db.exec(s);
    for (const char* s : kMore) db.exec(s);
    // The adapter keeps a pointer to this counter, so it is declared before the adapter and
    // outlives it.
    int queries = 0;
    auto adapter = adapter_on(db.conn(), &queries);
    Error error;
    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", kSchema));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema.get(), TRUE, error.out())) << error->message;
    // Saved as the baseline for the grown schema at the end, before further fills through the same
    // adapter raise the counter.
    const int whole = queries;
    EXPECT_NE(g_object_get_data(G_OBJECT(schema.get()), "FILLED"), nullptr);

    // The same objects, in the same order, as the schema's list has them.
    auto listed = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", kSchema));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), listed.get(), FALSE, error.out()));
    GeeArrayList* tables = corvane_brennic_meta_model_meta_schema_get_tables(schema.get());
    GeeArrayList* views = corvane_brennic_meta_model_meta_schema_get_views(schema.get());
    GeeArrayList* functions = corvane_brennic_meta_model_meta_schema_get_functions(schema.get());
    EXPECT_EQ(names_in(tables), names_in(corvane_brennic_meta_model_meta_schema_get_tables(listed.get())));
    EXPECT_EQ(names_in(views), names_in(corvane_brennic_meta_model_meta_schema_get_views(listed.get())));
    EXPECT_EQ(names_in(functions), names_in(corvane_brennic_meta_model_meta_schema_get_functions(listed.get())));
    // Ref Tab and Mixed "T" from the first setup, and parted, part 1, child and scratch from the
    // second. A partition and an inheriting table count as tables of their own.
    EXPECT_EQ(names_in(tables).size(), 6u);
    // V 1, M v and M 2: plain and materialized views share one list.
    EXPECT_EQ(names_in(views).size(), 3u);
    // stamp, the two forms of f and the procedure p. An overloaded name gives one entry per
    // argument list.
    EXPECT_EQ(names_in(functions).size(), 4u);

    // Each one as its own fill reads it.
    auto alone = [&](gpointer item) -> Ref<CorvaneBrennicMetaModelMetaObject> {
        // Builds an empty object of the item's own type under the same names and fills it through
        // the matching single-object call, so that the result owes nothing to the schema read.
        const char* name = corvane_brennic_meta_model_meta_object_get_name(MO(item));
        gboolean ok = FALSE;
        Ref<CorvaneBrennicMetaModelMetaObject> fresh;
        if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(item)) {
            auto t = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", kSchema, name));
            ok = corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), t.get(), TRUE, error.out());
            // Releasing and adopting again moves the one reference to the base type without adding
            // another.
            fresh = adopt(MO(t.release()));
        } else if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(item)) {
            auto v = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", kSchema, name));
            ok = corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), v.get(), error.out());
            fresh = adopt(MO(v.release()));
        } else {
            // Named as the schema's list names a routine: by its argument types.
            auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names("db", kSchema, name));
            gchar* arguments = static_cast<gchar*>(
                gee_abstract_map_get(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_object_get_attributes(MO(item))), "ARGUMENTS"));
            // This is what tells f(a int, b text) from f(a text), which share a name. The map has
            // to keep its own copy, since the string is freed before the fill reads the attribute.
            gee_abstract_map_set(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_object_get_attributes(MO(f.get()))), "ARGUMENTS", arguments);
            g_free(arguments);
            ok = corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), f.get(), error.out());
            fresh = adopt(MO(f.release()));
        }
        // An ASSERT cannot be used here because it returns without a value, and this lambda
        // returns an object. The failure is recorded and the object is handed back as it is.
        EXPECT_TRUE(ok) << name << ": " << (error ? error->message : "");
        return fresh;
    };
    for (GeeArrayList* list : {tables, views, functions})
        for (gint i = 0; i < gee_collection_get_size(GEE_COLLECTION(list)); i++) {
            gpointer item = gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i);
            SCOPED_TRACE(corvane_brennic_meta_model_meta_object_get_name(MO(item)));
            // Reading the schema whole must mark its members as filled too, not just the schema.
            EXPECT_NE(g_object_get_data(G_OBJECT(item), "FILLED"), nullptr);
            auto fresh = alone(item);
            if (fresh) {
                // Compares the properties of both as text, so a detail that the bulk read leaves
                // out or orders differently shows up under the traced name.
                EXPECT_EQ(json_of(item), json_of(fresh.get()));
            }
            g_object_unref(item);
        }

    // Fifty more tables with keys, indexes, triggers and foreign keys: no more queries.
    db.exec("DO $$ BEGIN FOR i IN 1..50 LOOP "
            "EXECUTE format('CREATE TABLE \"Sch\"\"ema ü\".more%s (id int PRIMARY KEY, up int REFERENCES \"Sch\"\"ema ü\".\"Ref Tab\" (id), "
            "note text DEFAULT ''n'')', i); "
            "EXECUTE format('CREATE INDEX more%s_note ON \"Sch\"\"ema ü\".more%s (note)', i, i); "
            "EXECUTE format('CREATE TRIGGER more%s_stamp BEFORE INSERT ON \"Sch\"\"ema ü\".more%s FOR EACH ROW "
            "EXECUTE FUNCTION \"Sch\"\"ema ü\".stamp()', i, i); END LOOP; END $$");
    // The single fills above ran through the same adapter and were counted, so the counter starts
    // again here.
    queries = 0;
    auto bigger = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", kSchema));
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), bigger.get(), TRUE, error.out())) << error->message;
    // The six from before and the fifty new ones.
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(bigger.get()))), 56);
    // The count must be equal, not merely close: even one query per table would add fifty. The new
    // tables also bring keys, indexes and triggers, so a query for each of those would show as
    // well.
    EXPECT_EQ(queries, whole);
}
