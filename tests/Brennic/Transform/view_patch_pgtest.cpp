// The view diff and its statements against the test server: a view is read from the catalogue, a
// copy is edited as the view pages edit it, the change runs in one transaction, and the view read
// back is the edited one (the Patcher finds nothing left to do).
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Transform/patcher.hpp"
#include "Common/ref.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using View = CorvaneBrennicMetaModelMetaView;
namespace meta = corvane::brennic::meta;

// Connects as postgres to the test server on the loopback address, with the given database as its
// initial one. A failed open is recorded as a test failure but does not stop the test, so the
// connection is returned either way.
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

// Each call makes a new object holding just the names and lets the adapter read the rest over
// `conn`. Two calls for the same view share nothing, which lets a reading from before a change be
// compared with one from after it.
Ref<View> fill(Conn* conn, const char* name) {
    auto view = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", "public", name));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_view(adapter.get(), view.get(), error.out()))
        << (error ? error->message : "");
    return view;
}

std::string attr(View* v, const char* key) { return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(v)), key); }
// Writes through the map the getter returns. The edit reaches the view because that map is the
// view's own and not a copy.
void set(View* v, const char* key, const char* value) { meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(v)), key, value); }
// Removes the key altogether, which is how the tests say that an option is off, as for CHECK. The
// last argument would receive the removed value and is not wanted here.
void unset(View* v, const char* key) {
    gee_abstract_map_unset(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_object_get_attributes(MO(v))), key, nullptr);
}

// The edited view as the editor makes it: a fresh object with the names, the definition and the
// attributes and comment of `from`.
Ref<View> copy_of(View* from) {
    // The clone needs an attribute map of its own. If it shared the one of `from`, an edit would
    // change both sides and the diff would find nothing to do.
    return adopt(CORVANE_BRENNIC_META_MODEL_META_VIEW(corvane_brennic_meta_model_meta_object_clone(MO(from))));
}

// Gives the statements that turn `catalog` into `edited`. An empty list means there is nothing to
// change, while a null list means the builder failed. Both come back as an empty vector, but the
// null one is also recorded as a test failure.
std::vector<std::string> patch(Conn* conn, View* catalog, View* edited) {
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn));
    Error error;
    StrV list(corvane_brennic_contracts_database_ibuildable_patch_view(builder.get(), catalog, edited, error.out()));
    EXPECT_TRUE(list) << (error ? error->message : "");
    std::vector<std::string> out;
    for (gchar** s = list.get(); s && *s; s++) out.push_back(*s);
    return out;
}

// The diff answers with a number, and 1 is the one that stands for equal views, so the result is
// compared with 1 and not used as a truth value.
bool same(View* a, View* b) {
    auto patcher = adopt(corvane_brennic_transform_patcher_new());
    return corvane_brennic_transform_patcher_diff_meta_view(patcher.get(), a, b, TRUE) == 1;
}

// Runs the statements in order and returns whether they succeeded. `message` is written just when
// the call gives an error, so a caller's string stays as it was otherwise.
bool run(Conn* conn, const std::vector<std::string>& statements, std::string* message = nullptr) {
    std::vector<const gchar*> list;
    // These pointers borrow the text of `statements`, which has to outlive the call. The null
    // pushed after the loop ends the list, so an empty vector still makes a valid one.
    for (const auto& s : statements) list.push_back(s.c_str());
    list.push_back(nullptr);
    Error error;
    bool ok = corvane_brennic_helpers_statement_list_run(conn, list.data(), TRUE, nullptr, error.out());
    if (message && error) *message = error->message;
    return ok;
}

struct Views : ::testing::Test {
    ScratchDb db{"vp"};
    // Declared after `db` because it is initialised from the database's name. Members are
    // destroyed in reverse order, so this connection is released before the scratch database goes.
    Ref<Conn> conn = open_on(db.name());
    // Roles belong to the whole server and not to one database, so a random number keeps runs side
    // by side from meeting on the same name. The blanks in the name make a statement that leaves
    // it unquoted fail.
    std::string role = "v owner " + std::to_string(g_random_int_range(0, 1000000));
    void SetUp() override {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE \"" + role + "\"");
        PQfinish(admin);
        db.exec("CREATE TABLE t (a int, b text)");
        // One text holds a semicolon, so a filter such as LIKE '%;%' keeps exactly this row, and
        // the expected values show whether such text came through whole.
        db.exec("INSERT INTO t VALUES (1, 'x'), (2, 'y;z')");
        // A materialized view is filled as its owner.
        db.exec("GRANT SELECT ON t TO \"" + role + "\"");
    }
    void TearDown() override {
        // The server refuses to drop a role that still owns objects or holds privileges, such as
        // the SELECT on t. DROP OWNED acts on the current database alone, so it runs on the
        // scratch database's connection, before the role is dropped. Results are cleared
        // unchecked, so a failure here does not fail the test.
        PQclear(PQexec(db.conn(), ("DROP OWNED BY \"" + role + "\" CASCADE").c_str()));
        PGconn* admin = pg_connect();
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS \"" + role + "\"").c_str()));
        PQfinish(admin);
    }
    // Asks over the scratch database's own connection and not over `conn`, so the checks see what
    // the change committed.
    std::string server(const std::string& sql) { return db.exec(sql); }
    // Applies the edit, runs the change, and checks that the view read back is the edited one.
    std::vector<std::string> apply(const char* name, const std::function<void(View*)>& edit) {
        auto catalog = fill(conn.get(), name);
        // `catalog` stays untouched as the old side of the diff, and the edit goes to the copy.
        auto edited = copy_of(catalog.get());
        edit(edited.get());
        auto statements = patch(conn.get(), catalog.get(), edited.get());
        std::string message;
        EXPECT_TRUE(run(conn.get(), statements, &message)) << message;
        auto after = fill(conn.get(), name);
        // The definition comes back as the server writes it; the rest as edited.
        corvane_brennic_meta_model_meta_view_set_definition(edited.get(), corvane_brennic_meta_model_meta_view_get_definition(after.get()));
        // The definition was just taken over from `after`, so this compares everything but the
        // definition. The tests check a new definition by querying the view's rows.
        EXPECT_TRUE(same(after.get(), edited.get())) << name;
        // The builder has to agree with the diff: a second patch after the change gives no
        // statements.
        EXPECT_TRUE(patch(conn.get(), after.get(), edited.get()).empty());
        return statements;
    }
};

}  // namespace

TEST_F(Views, AnUnchangedViewGivesNoStatements) {
    db.exec("CREATE VIEW v WITH (security_invoker = true) AS SELECT a FROM t WITH LOCAL CHECK OPTION");
    db.exec("CREATE MATERIALIZED VIEW m WITH (fillfactor = 70) AS SELECT a FROM t WITH NO DATA");
    db.exec("COMMENT ON VIEW v IS 'it''s; here'");
    for (const char* name : {"v", "m"}) {
        SCOPED_TRACE(name);
        auto catalog = fill(conn.get(), name);
        auto edited = copy_of(catalog.get());
        EXPECT_TRUE(same(catalog.get(), edited.get()));
        EXPECT_TRUE(patch(conn.get(), catalog.get(), edited.get()).empty());
    }
    // The filler reads the options as the pages do.
    auto v = fill(conn.get(), "v");
    // The server keeps the check option among the view's reloptions, next to security_invoker. The
    // filler separates them: WITH_OPTION has the invoker setting alone and CHECK has LOCAL.
    EXPECT_EQ(attr(v.get(), "WITH_OPTION"), "security_invoker=true");
    EXPECT_EQ(attr(v.get(), "CHECK"), "LOCAL");
    auto m = fill(conn.get(), "m");
    EXPECT_EQ(attr(m.get(), "WITHDATA"), "NO");
    EXPECT_EQ(attr(m.get(), "FILLFACTOR"), "70");
    // The view was created without a TABLESPACE clause, yet the filler names the default one. An
    // edit that sets pg_default therefore changes nothing.
    EXPECT_EQ(attr(m.get(), "TABLESPACE"), "pg_default");
}

TEST_F(Views, ViewsAreChangedInPlace) {
    db.exec("CREATE VIEW v WITH (security_invoker = true) AS SELECT a FROM t");
    // The server refuses to drop a view another one depends on unless CASCADE is given, so `dep`
    // would expose a change made by dropping `v` and creating it again.
    db.exec("CREATE VIEW dep AS SELECT a FROM v");  // a view on it survives every change below
    struct Case {
        const char* what;
        std::function<void(View*)> edit;
        const char* first;  // the first statement's beginning
    };
    // A local copy, so the lambda can capture the name by value instead of capturing the fixture.
    const std::string r = role;
    // The cases run in order on the same view, each starting from what the one before left. The
    // second and third turn the barrier and the check option on, so the fourth resets both in one
    // statement. Moving or removing a case changes what later ones expect.
    const Case cases[] = {
        {"definition", [](View* v) { corvane_brennic_meta_model_meta_view_set_definition(v, "SELECT a, b FROM t WHERE a > 0;"); },
         "CREATE OR REPLACE VIEW \"public\".\"v\" WITH (\"security_invoker\" = 'true') AS"},
        {"security barrier on, invoker kept", [](View* v) { set(v, "WITH_OPTION", "security_invoker=true,security_barrier=true"); },
         "ALTER VIEW \"public\".\"v\" SET (\"security_barrier\" = 'true')"},
        {"check option", [](View* v) { set(v, "CHECK", "CASCADED"); }, "ALTER VIEW \"public\".\"v\" SET (\"check_option\" = 'cascaded')"},
        {"check option off, barrier off", [](View* v) { unset(v, "CHECK"); set(v, "WITH_OPTION", "security_invoker=true"); },
         "ALTER VIEW \"public\".\"v\" RESET (\"security_barrier\", \"check_option\")"},
        {"owner", [r](View* v) { set(v, "OWNER", r.c_str()); }, "ALTER VIEW \"public\".\"v\" OWNER TO"},
        {"comment", [](View* v) { corvane_brennic_meta_model_meta_object_set_comment(MO(v), "it's; \"quoted\""); },
         "COMMENT ON VIEW \"public\".\"v\" IS 'it''s; \"quoted\"'"},
        {"definition with check option and options",
         [](View* v) {
             // Keeps the columns a and b that the first case left, because CREATE OR REPLACE VIEW
             // can add columns at the end but not drop them. The semicolon inside the literal is
             // part of the text and must not end the statement.
             corvane_brennic_meta_model_meta_view_set_definition(v, "SELECT a, b FROM t WHERE b <> ';'");
             set(v, "CHECK", "LOCAL");
         },
         "CREATE OR REPLACE VIEW"},
        {"comment removed", [](View* v) { corvane_brennic_meta_model_meta_object_set_comment(MO(v), ""); },
         "COMMENT ON VIEW \"public\".\"v\" IS NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto statements = apply("v", c.edit);
        // Stops the test here on an empty list, since front() on an empty vector is undefined.
        ASSERT_FALSE(statements.empty());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(statements.front().rfind(c.first, 0), 0u) << statements.front();
    }
    // The sum of the cases: the invoker setting from the start survived each step, the barrier and
    // 'cascaded' were reset, and the seventh case added 'local'.
    EXPECT_EQ(server("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'v'"), "security_invoker=true,check_option=local");
    EXPECT_EQ(server("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE relname = 'v'"), role);
    EXPECT_EQ(server("SELECT count(*) FROM dep"), "2");
    EXPECT_EQ(server("SELECT string_agg(b, ',' ORDER BY a) FROM v"), "x,y;z");
}

// A materialized view has no CREATE OR REPLACE, so a new definition means dropping and creating
// it. The drop takes the owner, comment and indexes with it, and the change has to put them back.
TEST_F(Views, MaterializedViewsAreRefreshedOrMadeAgain) {
    db.exec("CREATE MATERIALIZED VIEW m AS SELECT a FROM t");
    db.exec("COMMENT ON MATERIALIZED VIEW m IS 'kept'");
    db.exec("CREATE INDEX \"m;a\" ON m (a)");
    struct Case {
        const char* what;
        std::function<void(View*)> edit;
        std::vector<std::string> statements;
    };
    const std::string r = role;
    // These cases also build on each other. The fill factor 60 of the first and the owner of the
    // third reappear in the statements of the fifth, which makes the view again, and the sixth
    // fills what the fifth left without data.
    const Case cases[] = {
        {"fill factor", [](View* v) { set(v, "FILLFACTOR", "60"); }, {"ALTER MATERIALIZED VIEW \"public\".\"m\" SET (fillfactor = 60)"}},
        {"no data", [](View* v) { set(v, "WITHDATA", "NO"); }, {"REFRESH MATERIALIZED VIEW \"public\".\"m\" WITH NO DATA"}},
        {"data again and owner", [r](View* v) { set(v, "WITHDATA", "YES"); set(v, "OWNER", r.c_str()); },
         {"ALTER MATERIALIZED VIEW \"public\".\"m\" OWNER TO \"" + r + "\"", "REFRESH MATERIALIZED VIEW \"public\".\"m\" WITH DATA"}},
        {"tablespace as it is", [](View* v) { set(v, "TABLESPACE", "pg_default"); }, {}},
        {"definition", [](View* v) { corvane_brennic_meta_model_meta_view_set_definition(v, "SELECT a, b FROM t WHERE b LIKE '%;%'"); set(v, "WITHDATA", "NO"); },
         {"DROP MATERIALIZED VIEW \"public\".\"m\"",
          "CREATE MATERIALIZED VIEW \"public\".\"m\" WITH (\"fillfactor\" = '60') TABLESPACE \"pg_default\" AS\n"
          "SELECT a, b FROM t WHERE b LIKE '%;%'\nWITH NO DATA",
          "ALTER MATERIALIZED VIEW \"public\".\"m\" OWNER TO \"" + r + "\"", "COMMENT ON MATERIALIZED VIEW \"public\".\"m\" IS 'kept'",
          "CREATE INDEX \"m;a\" ON public.m USING btree (a)"}},
        {"filled again", [](View* v) { set(v, "WITHDATA", "YES"); }, {"REFRESH MATERIALIZED VIEW \"public\".\"m\" WITH DATA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole list, order included: the owner, comment and index can be restored
        // only once the view has been created again.
        EXPECT_EQ(apply("m", c.edit), c.statements);
    }
    EXPECT_EQ(server("SELECT array_to_string(reloptions, ',') || ' ' || relispopulated FROM pg_class WHERE relname = 'm'"), "fillfactor=60 true");
    EXPECT_EQ(server("SELECT string_agg(b, ',') FROM m"), "y;z");
    EXPECT_EQ(server("SELECT obj_description('m'::regclass, 'pg_class')"), "kept");
    // The regclass text form quotes a name that needs it, hence the quotes in the expected value.
    EXPECT_EQ(server("SELECT indexrelid::regclass::text FROM pg_index WHERE indrelid = 'm'::regclass"), "\"m;a\"");  // made again
}

TEST_F(Views, AFailingChangeLeavesTheViewAsItWas) {
    db.exec("CREATE VIEW v AS SELECT a, b FROM t");
    db.exec("COMMENT ON VIEW v IS 'before'");
    auto catalog = fill(conn.get(), "v");
    auto edited = copy_of(catalog.get());
    // Dropping a column is something CREATE OR REPLACE refuses; the comment before it is undone.
    corvane_brennic_meta_model_meta_object_set_comment(MO(edited.get()), "after");
    corvane_brennic_meta_model_meta_view_set_definition(edited.get(), "SELECT a FROM t");
    auto statements = patch(conn.get(), catalog.get(), edited.get());
    // The patch puts the definition first. Reversed, the comment is set successfully before the
    // definition fails, so there is something to undo; otherwise the last check would pass without
    // any rollback.
    std::reverse(statements.begin(), statements.end());  // the comment first
    std::string message;
    EXPECT_FALSE(run(conn.get(), statements, &message));
    EXPECT_NE(message.find("drop columns"), std::string::npos) << message;
    EXPECT_EQ(server("SELECT obj_description('v'::regclass, 'pg_class')"), "before");
}

TEST_F(Views, NewViewsAreCreatedWithTheirOptions) {
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));
    auto v = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", "public", "new;v"));
    // A check option needs a view that can be updated automatically, so this is a plain select
    // from one table. The literal's semicolon has to survive the splitting, while the last one
    // merely ends the query.
    corvane_brennic_meta_model_meta_view_set_definition(v.get(), "SELECT b FROM t WHERE b = 'a;b';\n");
    set(v.get(), "WITH_OPTION", "security_barrier=true");
    set(v.get(), "CHECK", "LOCAL");
    corvane_brennic_meta_model_meta_object_set_comment(MO(v.get()), "a; b");
    auto m = adopt(corvane_brennic_meta_model_meta_view_new_with_names("db", "public", "new m"));
    corvane_brennic_meta_model_meta_view_set_materialized(m.get(), TRUE);
    corvane_brennic_meta_model_meta_view_set_definition(m.get(), "SELECT a FROM t");
    set(m.get(), "WITHDATA", "NO");
    set(m.get(), "FILLFACTOR", "80");
    for (auto* view : {v.get(), m.get()}) {
        // For a new view the builder gives one script and not a list, so it goes through the
        // splitter first. Semicolons in the name, the literal and the comment of the first view
        // must not be taken for statement ends.
        CString script(corvane_brennic_contracts_database_ibuildable_build_view(builder.get(), view));
        StrV list(corvane_brennic_helpers_sql_splitter_split(script.get(), nullptr));
        std::vector<std::string> statements;
        for (gchar** s = list.get(); *s; s++) statements.push_back(*s);
        std::string message;
        EXPECT_TRUE(run(conn.get(), statements, &message)) << message;
    }
    EXPECT_EQ(server("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'new;v'"), "security_barrier=true,check_option=local");
    // The name is quoted inside the literal because regclass parses its text as an identifier, and
    // new;v is not valid without quotes.
    EXPECT_EQ(server("SELECT obj_description('\"new;v\"'::regclass, 'pg_class')"), "a; b");
    EXPECT_EQ(server("SELECT array_to_string(reloptions, ',') || ' ' || relispopulated FROM pg_class WHERE relname = 'new m'"),
              "fillfactor=80 false");
}
