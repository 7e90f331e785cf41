// The structure synchroniser against the test server: two databases hold differing tables, views and
// routines; the comparison names each object's action, the builder writes each object's statements,
// and running the script for the ticked objects makes the two schemas compare identical for them
// while unticked objects stay as they were.
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/itransform.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Common/ref.hpp"
#include "tests/Brennic/Transform/item_tables.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Sync = CorvaneBrennicTransformStructureSynchronizer;
using Schema = CorvaneBrennicMetaModelMetaSchema;
namespace meta = corvane::brennic::meta;

Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// "kind name" to the action the comparison found.
std::map<std::string, int> actions(Schema* compared) {
    // Kind and name together form the key, for example "table t1" or "view v1". Two objects of the
    // same kind and name would share one entry, and the one listed later would win. Events are
    // walked too, so an unexpected event makes a whole-map comparison fail.
    std::map<std::string, int> out;
    for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(compared), corvane_brennic_meta_model_meta_schema_get_views(compared),
                               corvane_brennic_meta_model_meta_schema_get_functions(compared),
                               corvane_brennic_meta_model_meta_schema_get_events(compared)}) {
        for (gint i = 0, n = meta::size_of(list); i < n; i++) {
            auto* object = MO(meta::item_at(list, i));
            // The text is allocated for the caller: it is copied into the key and then freed in
            // the same pass of the loop.
            gchar* nick = corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(object));
            out[std::string(nick) + " " + corvane_brennic_meta_model_meta_object_get_name(object)] =
                int(corvane_brennic_meta_model_meta_object_get_version(object));
            g_free(nick);
        }
    }
    return out;
}

// Looks by name alone, through tables, then views, then routines, and returns the first match, or
// nullptr when there is none. Events are not searched. Callers do not release the result, so they
// keep `compared` alive while they use it.
CorvaneBrennicMetaModelMetaObject* find(Schema* compared, const std::string& name) {
    for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(compared), corvane_brennic_meta_model_meta_schema_get_views(compared),
                               corvane_brennic_meta_model_meta_schema_get_functions(compared)})
        for (gint i = 0, n = meta::size_of(list); i < n; i++)
            if (name == corvane_brennic_meta_model_meta_object_get_name(MO(meta::item_at(list, i)))) return MO(meta::item_at(list, i));
    return nullptr;
}

// These must equal the numbers the model records as an object's version, since actions() casts
// that property straight to int. An object only in the source is an insert (4), one only in the
// target a delete (2), and one on both sides an update (8) or identical (1).
constexpr int kIdentical = 1, kDelete = 2, kInsert = 4, kUpdate = 8;

// Members are destroyed in reverse order: the synchroniser, the options and the connections go
// first, the two databases last. TearDown has closed both connections by then, which matters
// because PostgreSQL does not normally drop a database that still has sessions.
struct StructureSync : ::testing::Test {
    ScratchDb source{"sss"}, target{"sst"};
    Ref<Conn> source_conn, target_conn;
    // Keys and values are both duplicated with g_strdup and freed with g_free, so the map holds
    // its own copies and callers may pass the c_str() of a temporary. The null arguments leave
    // hashing and equality to Gee's defaults for strings, which go by content.
    Ref<GeeHashMap> options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup,
                                                     g_free, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    Ref<Sync> sync;

    void SetUp() override {
        // The target's t1 differs in several ways at once: `a` has another type and no NOT NULL,
        // `b` with its default is missing, and there is no table comment.
        source.exec("CREATE TABLE t1 (id int PRIMARY KEY, a text NOT NULL, b int DEFAULT 3)");
        source.exec("COMMENT ON TABLE t1 IS 'the first'");
        // This view reads t1.b, which the target's t1 does not have yet. A script that changes
        // both must therefore alter the table before it replaces the view.
        source.exec("CREATE VIEW v1 AS SELECT id, a FROM t1 WHERE b > 1");
        source.exec("CREATE FUNCTION f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 1'");
        source.exec("CREATE TABLE only_src (id int PRIMARY KEY, note text)");
        source.exec("CREATE TABLE same (id int)");
        // Differs from the target by the column `extra`, but no test on this fixture ticks it. It
        // shows that a known difference stays in place until it is asked for.
        source.exec("CREATE TABLE skipped (id int, extra text)");

        target.exec("CREATE TABLE t1 (id int PRIMARY KEY, a varchar(10))");
        target.exec("CREATE VIEW v1 AS SELECT id FROM t1");
        target.exec("CREATE FUNCTION f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 2'");
        // only_dst and keep both exist in the target alone, so both compare as deletes. The patch
        // test ticks the view and leaves the table, and so covers a delete that is carried out and
        // one that is not.
        target.exec("CREATE VIEW only_dst AS SELECT 1 AS one");
        target.exec("CREATE TABLE keep (id int)");
        target.exec("CREATE TABLE same (id int)");
        target.exec("CREATE TABLE skipped (id int)");

        source_conn = open_on(source.name());
        target_conn = open_on(target.name());
        set("OPTION|SOURCE|DATABASE", source.name());
        set("OPTION|SOURCE|SCHEMA", "public");
        set("OPTION|TARGET|DATABASE", target.name());
        set("OPTION|TARGET|SCHEMA", "public");
        // The tests tick objects through set() after this call, so the synchroniser has to work
        // from this very map and not from its contents at construction.
        sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
        corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source_conn.get());
        corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target_conn.get());
    }
    void TearDown() override {
        corvane_brennic_contracts_database_iconnection_close(source_conn.get());
        corvane_brennic_contracts_database_iconnection_close(target_conn.get());
    }
    // Besides the four database and schema settings, an object is ticked by a key of the form
    // OPTION|kind|name, such as "OPTION|table|t1". The kind is the same word that actions() puts
    // in front of a name.
    void set(const std::string& key, const std::string& value) { meta::map_set(options.get(), key.c_str(), value.c_str()); }
    // Compares the two schemas as they are now, so a second call after a run shows what the run
    // changed. On failure it records the error and returns an empty Ref, which callers must check
    // with ASSERT_TRUE before using it.
    Ref<Schema> preview() {
        Error error;
        auto result = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
        EXPECT_TRUE(result) << (error ? error->message : "");
        if (!result) return {};
        EXPECT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(result.get()));
        // The call returns a plain GObject. release() gives up the one reference and adopt() takes
        // it over under the schema type, so it is neither counted twice nor dropped.
        return adopt(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(result.release()));
    }
};

}  // namespace

TEST_F(StructureSync, TheComparisonNamesEachObjectsAction) {
    auto compared = preview();
    ASSERT_TRUE(compared);
    // The whole map is compared, so an object too many fails the test just as a missing one does.
    // Nothing is ticked here: the comparison reports every difference, and ticks matter only when
    // a script is generated.
    const std::map<std::string, int> expected = {
        {"table t1", kUpdate},      {"table only_src", kInsert}, {"table same", kIdentical}, {"table keep", kDelete},
        {"table skipped", kUpdate}, {"view v1", kUpdate},        {"view only_dst", kDelete}, {"function f1", kUpdate},
    };
    EXPECT_EQ(actions(compared.get()), expected);
    // A preview leaves both loaded schemas on the synchroniser, where they can be fetched
    // afterwards.
    EXPECT_TRUE(corvane_brennic_transform_structure_synchronizer_get_schema_source(sync.get()));
    EXPECT_TRUE(corvane_brennic_transform_structure_synchronizer_get_schema_target(sync.get()));

    // The builder writes each object's statements from its recorded action.
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(target_conn.get()));
    // `name` has to be an object of the comparison, as the result of find() goes to the builder
    // unchecked. CString owns the returned text, which is copied before it is released.
    auto create = [&](const char* name) {
        CString text(corvane_brennic_contracts_database_ibuildable_build_create(builder.get(), find(compared.get(), name), TRUE));
        return std::string(text.get());
    };
    auto patch = [&](const char* name) {
        auto* object = find(compared.get(), name);
        // The patch names its object with the schema, as in "public"."only_src", so the schema is
        // set on the object first. This changes the object inside `compared` and stays in effect
        // for later calls.
        corvane_brennic_meta_model_meta_object_set_schema(object, "public");
        CString text(corvane_brennic_contracts_database_ibuildable_build_patch(builder.get(), object, TRUE));
        return std::string(text.get());
    };
    EXPECT_NE(create("only_src").find("CREATE TABLE"), std::string::npos);
    // The patch follows the recorded action: an insert gives a CREATE, a delete a DROP, an update
    // the statements that change the object, and an identical object gives no text at all.
    EXPECT_NE(patch("only_src").find("CREATE TABLE \"public\".\"only_src\""), std::string::npos) << patch("only_src");
    EXPECT_EQ(patch("only_dst"), "DROP VIEW IF EXISTS \"public\".\"only_dst\";\n");
    EXPECT_NE(patch("t1").find("ADD COLUMN \"b\""), std::string::npos) << patch("t1");
    // The source's body is "x + 1" and the target's "x + 2", so finding the former shows that the
    // change runs from source to target and not the other way.
    EXPECT_NE(patch("f1").find("x + 1"), std::string::npos) << patch("f1");
    EXPECT_EQ(patch("same"), "");
}

TEST_F(StructureSync, ThePatchOfTickedObjectsMakesThemCompareIdentical) {
    // The five ticks cover an update of a table, a view and a function, an insert and a delete.
    // `same`, `keep` and `skipped` are left unticked as controls.
    for (const char* key : {"OPTION|table|t1", "OPTION|view|v1", "OPTION|function|f1", "OPTION|table|only_src", "OPTION|view|only_dst"})
        set(key, "ticked");
    ASSERT_TRUE(preview());
    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    auto lines = meta::strings_of(script.get());
    for (const auto& line : lines) {
        // Each entry of the script is one piece that ends in its own semicolon, so the entries can
        // be sent or shown one by one.
        EXPECT_EQ(line.back(), ';') << line;
        // Unticked objects are not touched.
        EXPECT_EQ(line.find("\"keep\""), std::string::npos) << line;
        EXPECT_EQ(line.find("\"skipped\""), std::string::npos) << line;
    }

    // The test holds its own reference to the progress object until the unref below. It must be
    // set before handle(), which takes nothing but the synchroniser and reports through it.
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_structure_synchronizer_set_progress(sync.get(), progress);
    corvane_brennic_transform_structure_synchronizer_handle(sync.get());
    // `finished` is read straight after handle() returns, so the run has to be complete by then,
    // with no work left going on in the background.
    EXPECT_TRUE(progress->finished);
    EXPECT_EQ(progress->error_count, 0u);
    std::string messages;
    // Each poll takes one message off the progress object and hands it over to be freed here; a
    // null pointer means that none are left.
    while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
        messages += std::string(m) + "\n";
        g_free(m);
    }
    corvane_brennic_contracts_thread_progress_unref(progress);
    EXPECT_EQ(messages.find("rolled back"), std::string::npos) << messages;

    auto again = preview();
    ASSERT_TRUE(again);
    // only_dst is gone from the map because neither side has it any more. `keep` is still a delete
    // and `skipped` still an update, exactly as before the run.
    const std::map<std::string, int> expected = {
        {"table t1", kIdentical},   {"table only_src", kIdentical}, {"table same", kIdentical}, {"table keep", kDelete},
        {"table skipped", kUpdate}, {"view v1", kIdentical},        {"function f1", kIdentical},
    };
    EXPECT_EQ(actions(again.get()), expected);
    // The source's body gives 1 + 1 = 2. The body the target had before would have given 1 + 2 =
    // 3.
    EXPECT_EQ(target.exec("SELECT f1(1)"), "2");
}

// The key set here ends in a space, so it matches no object although t1 itself does differ. Having
// nothing to do is not an error: the result is an empty list and not a null pointer. The script is
// also asked for without a preview before it.
TEST_F(StructureSync, NothingTickedGivesAnEmptyScript) {
    set("OPTION|table|t1 ", "not this one");  // another name
    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    EXPECT_EQ(meta::size_of(script.get()), 0);
}

namespace {

// Runs the script of the ticked objects on the target; the messages of the run.
std::string run_script(Sync* sync, guint64* errors) {
    // Each run gets a fresh progress object, so the error count and the messages belong to this
    // run alone. The count is copied out before the reference is given up.
    auto* progress = corvane_brennic_contracts_thread_progress_new();
    corvane_brennic_transform_structure_synchronizer_set_progress(sync, progress);
    corvane_brennic_transform_structure_synchronizer_handle(sync);
    EXPECT_TRUE(progress->finished);
    *errors = progress->error_count;
    std::string messages;
    while (gchar* m = corvane_brennic_contracts_thread_progress_poll(progress)) {
        messages += std::string(m) + "\n";
        g_free(m);
    }
    corvane_brennic_contracts_thread_progress_unref(progress);
    return messages;
}

// Puts one entry on each line for searching and for failure messages. An empty script gives an
// empty string, which the deploy script test uses to tell that an object has statements.
std::string joined(GeeArrayList* script) {
    std::string text;
    for (const auto& line : meta::strings_of(script)) text += line + "\n";
    return text;
}

}  // namespace

TEST_F(StructureSync, AnOwnerTheTargetDoesNotKnowIsLeftOut) {
    // One cluster holds both sides: the source's owner is a role that is gone by the time the script
    // is written for the target, as a role of another server would be missing there.
    const std::string gone = "h60b gone " + std::to_string(getpid()), kept = "h60b kept " + std::to_string(getpid());
    auto role = [](const std::string& name) { return "\"" + name + "\""; };
    source.exec("CREATE ROLE " + role(gone) + "; CREATE ROLE " + role(kept));
    source.exec("CREATE TABLE owned (id int PRIMARY KEY); ALTER TABLE owned OWNER TO " + role(gone));
    source.exec("CREATE VIEW owned_view AS SELECT id FROM owned; ALTER VIEW owned_view OWNER TO " + role(gone));
    source.exec("CREATE FUNCTION owned_fn() RETURNS int LANGUAGE sql AS 'SELECT 1'; ALTER FUNCTION owned_fn() OWNER TO " + role(gone));
    source.exec("CREATE TABLE kept_owner (id int); ALTER TABLE kept_owner OWNER TO " + role(kept));
    for (const char* key : {"OPTION|table|owned", "OPTION|view|owned_view", "OPTION|function|owned_fn", "OPTION|table|kept_owner"})
        set(key, "ticked");
    // The comparison is made while the role still exists and owns the three objects. Only then is
    // the role removed, before the script is written.
    ASSERT_TRUE(preview());
    // PostgreSQL refuses to drop a role that still owns objects, so they are handed to postgres
    // first. REASSIGN OWNED reaches the objects of the current database, hence it runs on the
    // source.
    source.exec("REASSIGN OWNED BY " + role(gone) + " TO postgres; DROP ROLE " + role(gone));

    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    const std::string text = joined(script.get());
    EXPECT_EQ(text.find(gone), std::string::npos) << text;
    // A role the server still has must keep its statement. Otherwise a script that left out every
    // owner would pass the check above.
    EXPECT_NE(text.find("OWNER TO " + role(kept)), std::string::npos) << text;
    guint64 errors = 0;
    std::string messages = run_script(sync.get(), &errors);
    EXPECT_EQ(errors, 0u) << messages << text;
    // Objects without an owner statement belong to whoever ran the script, and open_on() connects
    // as postgres. The function has no row in pg_class, so it is checked by calling it.
    EXPECT_EQ(target.exec("SELECT string_agg(c.relname || ':' || pg_get_userbyid(c.relowner), ',' ORDER BY c.relname) FROM pg_class c "
                          "WHERE c.relname IN ('owned', 'owned_view', 'kept_owner')"),
              "kept_owner:" + kept + ",owned:postgres,owned_view:postgres");
    EXPECT_EQ(target.exec("SELECT owned_fn()"), "1");
    // The role now owns a table in both databases, and it cannot be dropped while either remains.
    // Both tables have to go before DROP ROLE.
    target.exec("DROP TABLE kept_owner");
    source.exec("DROP TABLE kept_owner; DROP ROLE " + role(kept));
}

TEST_F(StructureSync, ACopyWhoseSerialBecameAnIdentityGetsItsSerialBack) {
    // The target as an older transfer made it: the serial column as an identity column, with rows.
    source.exec("CREATE TABLE counted (id serial PRIMARY KEY, v text); CREATE TABLE fresh (id bigserial PRIMARY KEY)");
    // The three rows take the ids 1, 2 and 3 from the identity's sequence. The sequence that
    // replaces it has to carry on after them.
    target.exec("CREATE TABLE counted (id int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, v text);"
                "INSERT INTO counted (v) VALUES ('a'), ('b'), ('c')");
    set("OPTION|table|counted", "ticked");
    set("OPTION|table|fresh", "ticked");
    ASSERT_TRUE(preview());
    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    const std::string text = joined(script.get());
    // Sequences are named with their schema: the script does not rest on the search path.
    EXPECT_EQ(text.find("nextval('counted_id_seq'"), std::string::npos) << text;
    EXPECT_NE(text.find("nextval('\"public\".\"counted_id_seq\"'::regclass)"), std::string::npos) << text;
    guint64 errors = 0;
    std::string messages = run_script(sync.get(), &errors);
    ASSERT_EQ(errors, 0u) << messages << text;
    // An empty attidentity marks a column that is not an identity column. This check is needed
    // because pg_get_serial_sequence, used next, also answers for identity columns.
    EXPECT_EQ(target.exec("SELECT attidentity = '' FROM pg_attribute WHERE attrelid = 'counted'::regclass AND attname = 'id'"), "t");
    EXPECT_EQ(target.exec("SELECT pg_get_serial_sequence('counted', 'id')"), "public.counted_id_seq");
    // With ids 1 to 3 in the table the next must be 4. A sequence that started again at 1 would
    // collide with the primary key.
    EXPECT_EQ(target.exec("INSERT INTO counted (v) VALUES ('d') RETURNING id"), "4");
    EXPECT_EQ(target.exec("SELECT pg_get_serial_sequence('fresh', 'id')"), "public.fresh_id_seq");
    // The column is a bigserial, so its sequence has to count in bigint to cover the column's
    // range.
    EXPECT_EQ(target.exec("SELECT format_type(seqtypid, NULL) FROM pg_sequence WHERE seqrelid = 'fresh_id_seq'::regclass"), "bigint");
    // Compared again, the two tables are the same.
    auto again = preview();
    ASSERT_TRUE(again);
    // Looking up a name that is not in the map yields 0, which is none of the four actions, so a
    // table that is missing altogether fails here too.
    EXPECT_EQ(actions(again.get())["table counted"], kIdentical);
    EXPECT_EQ(actions(again.get())["table fresh"], kIdentical);
}


// New tables land whatever order the catalogue lists them in: a child before its parent, a table that
// refers to itself, a changed table that comes to refer to a new one. Tables that go are dropped
// before the tables they refer to.
TEST_F(StructureSync, NewTablesLandWithTheTablesTheyReferTo) {
    // By name doc_child sorts before doc_parent and t1 before z_kind, so going through the tables
    // alphabetically would meet each reference before its table exists. The column `up` refers to
    // doc_child itself.
    source.exec("CREATE TABLE doc_parent (id int PRIMARY KEY, title text);"
                "CREATE TABLE doc_child (id int PRIMARY KEY, parent_id int CONSTRAINT child_of REFERENCES doc_parent (id), "
                "up int REFERENCES doc_child (id));"
                "COMMENT ON CONSTRAINT child_of ON doc_child IS 'belongs to';"
                "CREATE TABLE z_kind (code int PRIMARY KEY);"
                "ALTER TABLE t1 ADD COLUMN kind int REFERENCES z_kind (code)");
    // gone_b refers to gone_a, and a plain DROP of gone_a fails while that foreign key exists.
    // Alphabetical order would drop them the wrong way round.
    target.exec("CREATE TABLE gone_a (id int PRIMARY KEY); CREATE TABLE gone_b (id int, a int REFERENCES gone_a (id))");
    for (const char* key : {"OPTION|table|doc_parent", "OPTION|table|doc_child", "OPTION|table|z_kind", "OPTION|table|t1",
                            "OPTION|table|gone_a", "OPTION|table|gone_b"})
        set(key, "ticked");
    auto compared = preview();
    ASSERT_TRUE(compared);
    // These two checks make sure the situation is the intended one before the script is written: a
    // child that is new and a referenced table that goes.
    ASSERT_EQ(actions(compared.get())["table doc_child"], kInsert);
    ASSERT_EQ(actions(compared.get())["table gone_a"], kDelete);
    Error error;
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    const std::string text = joined(script.get());
    guint64 errors = 0;
    std::string messages = run_script(sync.get(), &errors);
    ASSERT_EQ(errors, 0u) << messages << text;
    // Lists the tables that doc_child's foreign keys point to. Both must be there, the reference
    // to the parent and the one to itself.
    EXPECT_EQ(target.exec("SELECT string_agg(confrelid::regclass::text, ',' ORDER BY confrelid::regclass::text) FROM pg_constraint "
                          "WHERE contype = 'f' AND conrelid = 'doc_child'::regclass"),
              "doc_child,doc_parent");
    // The comment sits on the constraint and not on the table, so it has to be carried over along
    // with the foreign key.
    EXPECT_EQ(target.exec("SELECT obj_description(oid, 'pg_constraint') FROM pg_constraint WHERE conname = 'child_of'"), "belongs to");
    EXPECT_EQ(target.exec("SELECT confrelid::regclass::text FROM pg_constraint WHERE contype = 'f' AND conrelid = 't1'::regclass"), "z_kind");
    EXPECT_EQ(target.exec("SELECT count(*) FROM pg_class WHERE relname IN ('gone_a', 'gone_b')"), "0");
    auto again = preview();
    ASSERT_TRUE(again);
    // t1 also had the differences of the fixture, so identical here means that the new foreign key
    // and the older column changes all landed in one run. The two dropped tables are on neither
    // side any more and are not looked up.
    for (const char* name : {"table doc_parent", "table doc_child", "table z_kind", "table t1"}) EXPECT_EQ(actions(again.get())[name], kIdentical) << name;
}

// Tables that draw from one sequence, synchronised into an empty database: the sequence is made once,
// with its own owner and owned by the column that owns it in the source, whatever tables use it; the
// run completes and both databases dump the same schema.
TEST(OthersWorkKept, TablesSharingOneSequenceAreSynchronisedAsTheSourceHasThem) {
    // Declared before the databases and so destroyed after them. The roles own objects in both,
    // and PostgreSQL does not drop a role while it owns anything.
    ItemRoles roles;
    ScratchDb source{"sqs"}, target{"sqt"};
    roles.make_tables(source);
    // Checks the starting point: three tables with three owners, and a single sequence that
    // belongs to the owner of a_items.
    ASSERT_EQ(ItemRoles::owners(source),
              "a_items:" + roles.a + ",a_items_id_seq:" + roles.a + ",b_items:" + roles.b + ",c_items:" + roles.c);
    auto source_conn = open_on(source.name()), target_conn = open_on(target.name());
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    for (const auto& [key, value] : std::map<std::string, std::string>{
             {"OPTION|SOURCE|DATABASE", source.name()}, {"OPTION|SOURCE|SCHEMA", "public"}, {"OPTION|TARGET|DATABASE", target.name()},
             {"OPTION|TARGET|SCHEMA", "public"}, {"OPTION|table|a_items", "ticked"}, {"OPTION|table|b_items", "ticked"},
             {"OPTION|table|c_items", "ticked"}})
        meta::map_set(options.get(), key.c_str(), value.c_str());
    auto sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
    corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source_conn.get());
    corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target_conn.get());
    Error error;
    // The script is generated without a preview, so the synchroniser has to load and compare both
    // schemas by itself.
    auto script = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(sync.get()), error.out()));
    ASSERT_TRUE(script) << (error ? error->message : "");
    const std::string text = joined(script.get());
    guint64 errors = 0;
    const std::string messages = run_script(sync.get(), &errors);
    EXPECT_EQ(errors, 0u) << messages << text;
    // Comparing full dumps catches differences that no single query here asks about. The owners
    // are compared separately on the next line.
    EXPECT_EQ(schema_dump(target.name()), schema_dump(source.name())) << text;
    EXPECT_EQ(ItemRoles::owners(target), ItemRoles::owners(source));
    // The ids go on from one sequence for all three.
    EXPECT_EQ(target.exec("INSERT INTO c_items (body) VALUES ('new') RETURNING id"), "1");
    // c_items took 1 just before, so a_items gets 2 only if both draw from the same sequence. With
    // a sequence of its own it would start at 1.
    EXPECT_EQ(target.exec("INSERT INTO a_items (body) VALUES ('new') RETURNING id"), "2");
    corvane_brennic_contracts_database_iconnection_close(source_conn.get());
    corvane_brennic_contracts_database_iconnection_close(target_conn.get());
}

namespace {

// A synchroniser of `source`'s schema `source_schema` into `target`'s "public", on connections of
// the test's own.
struct SyncPair {
    // Tests declare the pair after their databases, so its destructor closes both connections
    // before the databases are destroyed.
    Ref<Conn> source_conn, target_conn;
    Ref<GeeHashMap> options = adopt(gee_hash_map_new(G_TYPE_STRING, (GBoxedCopyFunc)g_strdup, g_free, G_TYPE_STRING, (GBoxedCopyFunc)g_strdup,
                                                     g_free, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    Ref<Sync> sync;

    // Only the source schema can be chosen; the target schema is always "public". The connections
    // are opened in the initialiser list, while the body fills the options and then builds the
    // synchroniser on them.
    SyncPair(const std::string& source, const std::string& source_schema, const std::string& target)
        : source_conn(open_on(source)), target_conn(open_on(target)) {
        for (const auto& [key, value] : std::map<std::string, std::string>{{"OPTION|SOURCE|DATABASE", source},
                                                                          {"OPTION|SOURCE|SCHEMA", source_schema},
                                                                          {"OPTION|TARGET|DATABASE", target},
                                                                          {"OPTION|TARGET|SCHEMA", "public"}})
            meta::map_set(options.get(), key.c_str(), value.c_str());
        sync = adopt(corvane_brennic_transform_structure_synchronizer_new(options.get()));
        corvane_brennic_transform_structure_synchronizer_set_server_source(sync.get(), source_conn.get());
        corvane_brennic_transform_structure_synchronizer_set_server_target(sync.get(), target_conn.get());
    }
    // Closing in the destructor also covers a test that leaves early through a failed ASSERT.
    ~SyncPair() {
        corvane_brennic_contracts_database_iconnection_close(source_conn.get());
        corvane_brennic_contracts_database_iconnection_close(target_conn.get());
    }
};

// Builds the key that ticks this object, so table p gives "OPTION|table|p". The kind text is
// allocated for the caller and is freed once copied.
std::string key_of(CorvaneBrennicMetaModelMetaObject* object) {
    gchar* nick = corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(object));
    std::string key = std::string("OPTION|") + nick + "|" + corvane_brennic_meta_model_meta_object_get_name(object);
    g_free(nick);
    return key;
}

}  // namespace

// The deploy script the schema page shows for one object is the script the run sends when that object
// is ticked: for a table whose default draws from a sequence of the source's schema (which the
// target does not have), the sequence is made in the target's schema and the default uses it; the
// same holds for every other object compared (a table referring to another, a serial column that
// was an identity column in the target, a view, a routine, a view that goes).
TEST(SaysWhatItDoes, EachObjectsDeployScriptIsTheScriptThatRunsForIt) {
    ScratchDb source{"swds"}, target{"swdt"};
    // Everything lives in the schema `work` while the target side is "public", so a name carried
    // over unchanged would point to a schema the target does not have. p and q draw from one
    // sequence that neither of them owns.
    source.exec("CREATE SCHEMA work; CREATE SEQUENCE work.shared_seq;"
                "CREATE TABLE work.p (id int PRIMARY KEY DEFAULT nextval('work.shared_seq'), body text);"
                "CREATE TABLE work.q (id int DEFAULT nextval('work.shared_seq'), p_id int REFERENCES work.p (id));"
                "CREATE TABLE work.counted (id serial PRIMARY KEY, v text);"
                "CREATE VIEW work.pv AS SELECT id, body FROM work.p;"
                "CREATE FUNCTION work.f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 1'");
    target.exec("CREATE TABLE counted (id int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, v text);"
                "CREATE VIEW gone AS SELECT 1 AS one");
    SyncPair pair(source.name(), "work", target.name());
    Error error;
    auto compared = adopt(corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(pair.sync.get()), error.out()));
    ASSERT_TRUE(compared) << (error ? error->message : "");
    auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(compared.get());
    // shared_seq has no entry of its own in the comparison. It can reach the target only through
    // the script of a table that uses it.
    EXPECT_EQ(actions(schema), (std::map<std::string, int>{{"table p", kInsert}, {"table q", kInsert}, {"table counted", kUpdate},
                                                           {"view pv", kInsert}, {"view gone", kDelete}, {"function f1", kInsert}}));
    std::map<std::string, std::string> shown;
    for (GeeArrayList* list : {corvane_brennic_meta_model_meta_schema_get_tables(schema), corvane_brennic_meta_model_meta_schema_get_views(schema),
                               corvane_brennic_meta_model_meta_schema_get_functions(schema)})
        for (gint i = 0, n = meta::size_of(list); i < n; i++) {
            auto* object = MO(meta::item_at(list, i));
            const std::string key = key_of(object);
            SCOPED_TRACE(key);
            // The script is asked for while nothing is ticked, as each pass removes its tick
            // again. The scripts in this loop are only written and not run, so q and pv can be
            // checked although the target has no table p.
            auto own = adopt(corvane_brennic_transform_structure_synchronizer_object_script(pair.sync.get(), object, error.out()));
            ASSERT_TRUE(own) << (error ? error->message : "");
            // That object alone ticked: the whole script.
            meta::map_set(pair.options.get(), key.c_str(), "ticked");
            auto whole = adopt(corvane_brennic_transform_isynchronize_generate(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(pair.sync.get()), error.out()));
            // The tick is removed before the checks that could end the test and before the next
            // object, so each whole script covers exactly one object.
            gee_abstract_map_unset(GEE_ABSTRACT_MAP(pair.options.get()), key.c_str(), nullptr);
            ASSERT_TRUE(whole) << (error ? error->message : "");
            EXPECT_EQ(joined(own.get()), joined(whole.get()));
            // Two empty scripts would also compare equal, so each object must be shown to have
            // statements.
            EXPECT_FALSE(joined(own.get()).empty());
            shown[key] = joined(own.get());
        }
    const std::string p = shown["OPTION|table|p"];
    // The source's schema name may appear nowhere in the text, neither in the table's own name nor
    // in the sequence's nor in the default.
    EXPECT_EQ(p.find("work"), std::string::npos) << p;
    // q draws from the same sequence, and IF NOT EXISTS lets the statement succeed when the
    // sequence has already been made.
    EXPECT_NE(p.find("CREATE SEQUENCE IF NOT EXISTS \"public\".\"shared_seq\""), std::string::npos) << p;
    EXPECT_NE(p.find("nextval('\"public\".\"shared_seq\"'::regclass)"), std::string::npos) << p;

    // What was shown for the table is what runs: the target gets the sequence and the default.
    meta::map_set(pair.options.get(), "OPTION|table|p", "ticked");
    guint64 errors = 0;
    const std::string messages = run_script(pair.sync.get(), &errors);
    EXPECT_EQ(errors, 0u) << messages << p;
    // PostgreSQL prints a regclass without its schema when that schema is on the search path. The
    // default therefore reads shared_seq here although the script named it with "public".
    EXPECT_EQ(target.exec("SELECT pg_get_expr(adbin, adrelid) FROM pg_attrdef WHERE adrelid = 'public.p'::regclass"),
              "nextval('shared_seq'::regclass)");
    EXPECT_EQ(target.exec("INSERT INTO p (body) VALUES ('x') RETURNING id"), "1");
}

namespace {

// The backends connected to `database`, but for `except`.
std::set<std::string> backends_on(ScratchDb& watcher, const std::string& database, const std::set<std::string>& except = {}) {
    // The query runs through `watcher`, which is connected to a database of its own, so its
    // session is not among those counted. Restricting it to client backends leaves out background
    // processes such as autovacuum workers.
    std::set<std::string> out;
    const std::string list = watcher.exec("SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = '" + database +
                                          "' AND backend_type = 'client backend'");
    gchar** pids = g_strsplit(list.c_str(), ",", -1);
    for (gchar** p = pids; *p; p++)
        if (**p && !except.count(*p)) out.insert(*p);
    g_strfreev(pids);
    return out;
}

}  // namespace

// A comparison of a schema of two thousand tables, run on a worker thread, stops when its cancellable
// is cancelled while a catalogue read waits for a lock another session holds: the read is cancelled
// on the server, its session ends, the preview fails as cancelled, and the target is never read.
TEST(SyncStaysResponsive, AStoppedStructureComparisonEndsItsReadsAndSendsNoFurtherStatement) {
    ScratchDb source{"ssrs"}, target{"ssrt"}, watcher{"ssrw"};
    source.exec("DO $$ BEGIN FOR i IN 1..2000 LOOP EXECUTE format('CREATE TABLE t%s (id int PRIMARY KEY, note text)', i); END LOOP; END $$");
    SyncPair pair(source.name(), "public", target.name());
    // Taken after the pair has opened its connections, so those count as known. A process id that
    // turns up later belongs to a session opened since.
    const auto before_source = backends_on(watcher, source.name());
    const auto before_target = backends_on(watcher, target.name());
    // Another session keeps the trigger catalogue locked: every read of triggers waits for it.
    PGconn* holder = pg_connect(source.name());
    // The lock lasts only as long as its transaction, so BEGIN has to come first and the
    // transaction stays open until Release ends it.
    pg_exec(holder, "BEGIN");
    // ACCESS EXCLUSIVE is the one mode that conflicts even with the lock a plain SELECT takes.
    // pg_trigger exists once per database, so the watcher's queries in another database are not
    // held up.
    pg_exec(holder, "LOCK TABLE pg_catalog.pg_trigger IN ACCESS EXCLUSIVE MODE");
    const std::string holder_pid = pg_exec(holder, "SELECT pg_backend_pid()");

    auto cancellable = adopt(g_cancellable_new());
    // The cancellable is set before the worker starts, so the preview has it from its first step
    // and the two threads do not race over it.
    corvane_brennic_transform_itransform_set_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(pair.sync.get()), cancellable.get());
    // `result` and `failure` are plain variables written by the worker. The worker sets `done`
    // last and this thread reads them only after seeing it true, which makes those reads well
    // ordered.
    std::atomic<bool> done{false};
    GObject* result = nullptr;
    GError* failure = nullptr;
    std::thread worker([&] {
        result = corvane_brennic_transform_isynchronize_preview(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(pair.sync.get()), &failure);
        done = true;
    });
    // Whatever happens below, the lock goes and the worker ends before the test does.
    struct Release {
        PGconn* holder;
        std::thread& worker;
        // Runs when the test leaves at any point, a failed ASSERT included. The lock must go
        // before the join, because the worker may be waiting for it and the join would then never
        // return. Without the join, destroying a thread that is still joinable would end the whole
        // program.
        ~Release() {
            pg_exec(holder, "ROLLBACK");
            PQfinish(holder);
            worker.join();
        }
    } release{holder, worker};

    // Leaves out the sessions that were there before and the lock holder's, so what remains on the
    // source is what the comparison opened.
    auto except = before_source;
    except.insert(holder_pid);
    // Counts the sessions on the source that are waiting for a lock. A count of 1 means the
    // comparison has reached the trigger catalogue and is stuck there, which is the moment the
    // test wants to cancel it.
    const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + source.name() +
                                "' AND backend_type = 'client backend' AND wait_event_type = 'Lock' AND pid <> " + holder_pid;
    // (The reads before the triggers take a minute and more in a sanitized build with every core busy.)
    ASSERT_TRUE(spin_until([&] { return watcher.exec(waiting) == "1"; }, 180000)) << "the comparison never reached the locked catalogue";
    const auto reading = backends_on(watcher, source.name(), except);
    // Exactly one new session means the comparison reads on a connection of its own and not on the
    // pair's, which was already in before_source.
    ASSERT_EQ(reading.size(), 1u);
    g_cancellable_cancel(cancellable.get());
    // The lock is still held at this point, so the preview can only return because the
    // cancellation reached the waiting read.
    ASSERT_TRUE(spin_until([&] { return done.load(); }, 15000)) << "the comparison went on waiting after it was stopped";
    EXPECT_EQ(result, nullptr);
    ASSERT_TRUE(failure);
    // Cancelling must show up as GIO's own cancelled error, so that callers can tell a stop from a
    // real failure.
    EXPECT_TRUE(g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED)) << failure->message;
    g_clear_error(&failure);
    // The null check above does not stop the test, so a result that came back against expectation
    // is still released here.
    if (result) g_object_unref(result);
    // Its session is gone, so nothing more is sent on it; the target was never read.
    EXPECT_TRUE(spin_until([&] { return backends_on(watcher, source.name(), except).empty(); }, 15000));
    // The set of sessions on the target is the same as before the comparison, so none was opened
    // there.
    EXPECT_EQ(backends_on(watcher, target.name()), before_target);
    // The holder still has its lock here, so a read left behind on the server would still be
    // counted as waiting.
    EXPECT_EQ(watcher.exec(waiting), "0");
}
