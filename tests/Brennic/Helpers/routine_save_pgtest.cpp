// Routines written by the builder and saved in one transaction, compared with what the server holds;
// and the roll back these saves share, after a failure.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/statement_runner.hpp"
#include "Brennic/Helpers/routine_save.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Attributes and the comment are reached through the base meta object type, while the body, return
// type and parameters are set on the function type itself, so a Function has to be cast for the
// former.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Function = CorvaneBrennicMetaModelMetaFunction;

// Opens a session of its own as postgres on the test server, over loopback, in the given database.
// The result is a counted reference, so the caller keeps the connection alive by holding it.
Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    Error error;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot stand in a function that returns one. After a failed open the test is marked failed,
    // but the connection is still handed back and the caller runs on with it.
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

void set_attr(gpointer obj, const char* key, const char* value) {
    brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(obj)), key, value);
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s', and f;1 is only
// wrapped. Backslashes pass unchanged, which is right for plain literals under PostgreSQL's
// default standard_conforming_strings, but not inside an E'' string.
std::string brennic_literal(const char* text) {
    std::string out = "'";
    for (const char* c = text; *c; c++) out += *c == '\'' ? std::string("''") : std::string(1, *c);
    out += "'";
    return out;
}

// Two sessions work side by side: conn loads and saves routines, while db prepares the schema and
// inspects the outcome. As db is not part of the save's transaction, it sees only what was
// committed. conn is declared after db, so it is released before db is destroyed.
struct RoutineSave : ::testing::Test {
    ScratchDb db;
    Ref<Conn> conn;
    void SetUp() override {
        // The schema name has an upper-case and a non-ASCII letter. PostgreSQL folds unquoted
        // names to lower case, so a generated statement that left out the quotes would look for
        // another schema and fail.
        db.exec("CREATE SCHEMA \"Rö\"");
        conn = open_on(db.name());
    }
    // The routine as the catalogue filler reads it, by its identity arguments.
    Ref<Function> fill(const char* name, const char* arguments) {
        auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", name));
        // Null leaves the attribute unset, while an empty string is set and stands for a routine
        // without arguments, as the trigger function stamp is loaded below.
        if (arguments) set_attr(f.get(), "ARGUMENTS", arguments);
        auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
        Error error;
        EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), f.get(), error.out()))
            << (error ? error->message : "");
        return f;
    }
    // f carries the routine as it should become; stored gives the argument types of the overload
    // it replaces, or null when the routine is new. The two differ when the signature was edited.
    // message is overwritten by every call and is empty when no error was set, so one string can
    // serve several saves.
    bool save(Function* f, const char* stored, std::string* message = nullptr) {
        Error error;
        gboolean ok = corvane_brennic_helpers_routine_save_run(conn.get(), f, nullptr, stored, error.out());
        if (message) *message = error ? error->message : "";
        return ok;
    }
    // The server's whole definition of every routine of that name, with its oid.
    std::string definitions(const char* name) {
        // The oid in front of each definition tells a replacement in place from a drop and
        // re-creation, which could give the same text under a new oid. pg_get_functiondef leaves
        // out comments and grants, so tests that care about those query them separately. All
        // overloads of the name are included, in oid order.
        std::string text = "SELECT string_agg(p.oid::text || ':' || pg_get_functiondef(p.oid), E'\\n---\\n' ORDER BY p.oid) "
                           "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'Rö' AND p.proname = ";
        text.append(brennic_literal(name));
        return db.exec(text);
    }
};

}  // namespace

TEST_F(RoutineSave, SavingALoadedRoutineUnchangedKeepsItExactly) {
    struct Case {
        const char* name;
        const char* create;
    };
    // Several cases hold text that a naive split or quote would break. The default 'x => y, z'
    // contains both a comma and the arrow that elsewhere introduces a test value. The body of
    // dollars contains $$ and $body$, so a script that wrapped it in either delimiter would end
    // the body too early.
    const Case cases[] = {
        {"modes", "CREATE FUNCTION \"Rö\".modes(IN a integer, OUT b text, INOUT c numeric) LANGUAGE plpgsql "
                  "AS $$BEGIN b := a::text; c := c * 2; END$$"},
        {"f;1", "CREATE FUNCTION \"Rö\".\"f;1\"(VARIADIC xs integer[]) RETURNS integer LANGUAGE sql "
                "AS $$SELECT sum(x)::int FROM unnest(xs) x$$"},
        {"typed", "CREATE FUNCTION \"Rö\".typed(a double precision, b character varying DEFAULT 'x => y, z', "
                  "c numeric(10,2) DEFAULT 1.5, d integer[] DEFAULT '{1,2}') RETURNS SETOF text LANGUAGE sql AS $$SELECT b$$"},
        {"tabled", "CREATE FUNCTION \"Rö\".tabled(n integer) RETURNS TABLE(i integer, t text) LANGUAGE sql SECURITY DEFINER "
                   "AS $$SELECT g, g::text FROM generate_series(1, n) g$$"},
        {"dollars", "CREATE FUNCTION \"Rö\".dollars() RETURNS text LANGUAGE sql AS $b$SELECT '$$ and $body$'::text$b$"},
        {"proc", "CREATE PROCEDURE \"Rö\".proc(IN a integer, INOUT b integer DEFAULT 0) LANGUAGE plpgsql SECURITY DEFINER "
                 "AS $$BEGIN b := a + b; END$$"},
        // Options the editor has no field for survive a save: re-creating the routine without them
        // would turn it volatile, lenient, parallel-unsafe and without its settings.
        {"opts", "CREATE FUNCTION \"Rö\".opts(a integer) RETURNS integer LANGUAGE sql IMMUTABLE STRICT LEAKPROOF PARALLEL SAFE "
                 "COST 5 SET search_path = \"Rö\", public SET work_mem = '64MB' AS $$SELECT a$$"},
        {"stable_rows", "CREATE FUNCTION \"Rö\".stable_rows() RETURNS SETOF integer LANGUAGE sql STABLE PARALLEL RESTRICTED "
                        "ROWS 7 AS $$SELECT 1$$"},
        {"proc_set", "CREATE PROCEDURE \"Rö\".proc_set() LANGUAGE sql SET search_path = pg_catalog AS $$SELECT 1$$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(c.create);
        // COMMENT ON ROUTINE accepts functions and procedures alike, so one statement serves all
        // cases. It may omit the argument list because each case's name has a single overload in
        // the schema.
        db.exec(std::string("COMMENT ON ROUTINE \"Rö\".\"") + c.name + "\" IS 'about " + c.name + "'");
        std::string before = definitions(c.name);
        // proargtypes holds input arguments only, so modes(IN a integer, OUT b text, INOUT c
        // numeric) gives "integer, numeric". The lookup is by name alone, without the schema, so a
        // new case needs a name that no other routine in the database has, built-in ones included.
        std::string arguments = db.exec(std::string("SELECT oidvectortypes(proargtypes) FROM pg_proc WHERE proname = '") + c.name + "'");
        auto f = fill(c.name, arguments.c_str());
        std::string message;
        ASSERT_TRUE(save(f.get(), arguments.c_str(), &message)) << message;
        // Same oid (replaced in place), same definition, same comment.
        EXPECT_EQ(definitions(c.name), before);
        EXPECT_EQ(db.exec(std::string("SELECT obj_description(oid, 'pg_proc') FROM pg_proc WHERE proname = '") + c.name + "'"),
                  std::string("about ") + c.name);
    }
}

// Triggers and views refer to a function by its oid, and grants are stored in its pg_proc row. All
// of them survive only if the save replaces the routine in place; dropping it first would be
// refused because of the dependent trigger or view.
TEST_F(RoutineSave, AnEditedBodyKeepsGrantsTriggersAndViews) {
    db.exec("CREATE TABLE \"Rö\".t (id int, note text)");
    db.exec("CREATE FUNCTION \"Rö\".stamp() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN NEW.note := 'one'; RETURN NEW; END$$");
    db.exec("CREATE TRIGGER t_stamp BEFORE INSERT ON \"Rö\".t FOR EACH ROW EXECUTE FUNCTION \"Rö\".stamp()");
    db.exec("CREATE FUNCTION \"Rö\".twice(a integer) RETURNS integer LANGUAGE sql AS $$SELECT a * 2$$");
    db.exec("CREATE VIEW \"Rö\".v AS SELECT \"Rö\".twice(21) AS x");
    db.exec("REVOKE EXECUTE ON FUNCTION \"Rö\".twice(integer) FROM PUBLIC");
    // Read after the REVOKE on purpose: proacl is normally null until a privilege changes, and
    // null means the defaults, under which PUBLIC may execute. A re-created function would fall
    // back to those, and the comparison at the end would show it.
    std::string acl = db.exec("SELECT proacl::text FROM pg_proc WHERE proname = 'twice'");

    auto stamp = fill("stamp", "");
    corvane_brennic_meta_model_meta_function_set_body(stamp.get(), "BEGIN NEW.note := 'two'; RETURN NEW; END");
    std::string message;
    ASSERT_TRUE(save(stamp.get(), "", &message)) << message;
    // The insert fires the existing trigger, so the note 'two' shows that the trigger runs the new
    // body. Likewise the view below, defined with twice(21), has to go from 42 to 63 without being
    // touched.
    db.exec("INSERT INTO \"Rö\".t (id) VALUES (1)");
    EXPECT_EQ(db.exec("SELECT note FROM \"Rö\".t"), "two");

    auto twice = fill("twice", "integer");
    corvane_brennic_meta_model_meta_function_set_body(twice.get(), "SELECT a * 3");
    ASSERT_TRUE(save(twice.get(), "integer", &message)) << message;
    EXPECT_EQ(db.exec("SELECT x FROM \"Rö\".v"), "63");
    EXPECT_EQ(db.exec("SELECT proacl::text FROM pg_proc WHERE proname = 'twice'"), acl);
}

// The cases depend on their order: the first turns g(integer) into g(bigint), and the second loads
// that g(bigint) to change its result type. g(text) stands by throughout and must stay as it is.
TEST_F(RoutineSave, AChangedSignatureReplacesTheStoredRoutine) {
    db.exec("CREATE FUNCTION \"Rö\".g(a integer) RETURNS integer LANGUAGE sql AS $$SELECT a$$");
    db.exec("CREATE FUNCTION \"Rö\".g(a text) RETURNS text LANGUAGE sql AS $$SELECT a$$");
    struct Case {
        const char* stored;
        std::vector<const char*> parameters;
        const char* returns;
        const char* expected;  // the overloads afterwards
    };
    // A new argument type, then a new result type (which CREATE OR REPLACE cannot make).
    const Case cases[] = {
        {"integer", {"a bigint"}, "integer", "bigint|text"},
        {"bigint", {"a bigint"}, "bigint", "bigint|text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto f = fill("g", c.stored);
        GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(f.get());
        // The getter gives the model's own list, so these edits change f directly. Without the
        // clear, the new parameter would be added to the one that fill loaded, giving a function
        // of two arguments.
        gee_collection_clear(GEE_COLLECTION(parameters));
        for (const char* p : c.parameters) brennic::meta::append_string(parameters, p);
        corvane_brennic_meta_model_meta_function_set_return_type(f.get(), c.returns);
        std::string message;
        ASSERT_TRUE(save(f.get(), c.stored, &message)) << message;
        EXPECT_EQ(db.exec("SELECT string_agg(oidvectortypes(proargtypes), '|' ORDER BY oidvectortypes(proargtypes)) FROM pg_proc WHERE proname = 'g'"),
                  c.expected);
    }
    // The overload list reads bigint|text after both cases, so only the result type tells that the
    // second one took effect. The cast to regprocedure raises an error if g(bigint) does not
    // exist.
    EXPECT_EQ(db.exec("SELECT pg_get_function_result('\"Rö\".g(bigint)'::regprocedure)"), "bigint");

    // Turning one overload into another that exists is refused, and both stay.
    auto f = fill("g", "bigint");
    GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(f.get());
    gee_collection_clear(GEE_COLLECTION(parameters));
    brennic::meta::append_string(parameters, "a text");
    // The result type matches that of the existing g(text), so CREATE OR REPLACE would have no
    // type conflict to stop it. The refusal must come from the save noticing that the target
    // signature is taken by a routine other than the stored one.
    corvane_brennic_meta_model_meta_function_set_return_type(f.get(), "text");
    std::string message;
    EXPECT_FALSE(save(f.get(), "bigint", &message));
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(db.exec("SELECT string_agg(oidvectortypes(proargtypes), '|' ORDER BY oidvectortypes(proargtypes)) FROM pg_proc WHERE proname = 'g'"), "bigint|text");
}

TEST_F(RoutineSave, AFailingSaveKeepsTheStoredRoutine) {
    db.exec("CREATE FUNCTION \"Rö\".h(a integer) RETURNS integer LANGUAGE plpgsql AS $$BEGIN RETURN a; END$$");
    db.exec("CREATE VIEW \"Rö\".hv AS SELECT \"Rö\".h(1) AS x");
    std::string before = definitions("h");
    struct Case {
        const char* what;
        const char* body;
        const char* parameter;
    };
    // Each case changes one thing. The first keeps the signature and breaks the body, which
    // PL/pgSQL's syntax check rejects on creation; the second keeps the stored body and changes
    // only the argument type.
    const Case cases[] = {
        {"a body the server refuses", "BEGIN RETURN a +; END", "a integer"},
        // The view depends on h(integer), so the stored routine cannot be dropped for the new signature.
        {"a signature change a view prevents", "BEGIN RETURN a; END", "a bigint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded afresh for each case, so the broken body of the first is not carried into the
        // second.
        auto f = fill("h", "integer");
        corvane_brennic_meta_model_meta_function_set_body(f.get(), c.body);
        GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(f.get());
        gee_collection_clear(GEE_COLLECTION(parameters));
        brennic::meta::append_string(parameters, c.parameter);
        std::string message;
        EXPECT_FALSE(save(f.get(), "integer", &message));
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(definitions("h"), before);
        // The connection is usable again: nothing of the failed transaction is left open.
        Error error;
        // Inside a failed transaction PostgreSQL rejects every further statement until the
        // transaction is ended, so even this plain SELECT would fail if the save had not rolled
        // back.
        EXPECT_GE(corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "SELECT 1", nullptr, error.out()), 0);
    }
    // Counted without a schema filter, so a routine of this name left behind in any schema of the
    // database would show.
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_proc WHERE proname = 'corvane_routine_probe'"), "0");
}

// The model is built by hand instead of loaded, and saved with a null stored signature, which asks
// for creation. The double quote in the name and the apostrophe in the comment both have to be
// doubled in the generated SQL.
TEST_F(RoutineSave, ANewRoutineIsCreatedButNeverReplacesAnother) {
    auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", "n\"ew"));
    corvane_brennic_meta_model_meta_function_set_is_function(f.get(), TRUE);
    corvane_brennic_meta_model_meta_function_set_return_type(f.get(), "\"pg_catalog\".\"int4\"");
    GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(f.get());
    brennic::meta::append_string(parameters, "a integer = 1");
    corvane_brennic_meta_model_meta_function_set_body(f.get(), "SELECT a + 1");
    set_attr(f.get(), "LANGUAGE", "sql");
    set_attr(f.get(), "EXTERNAL SECURITY", "DEFINER");
    set_attr(f.get(), "OWNER", "postgres");
    corvane_brennic_meta_model_meta_object_set_comment(MO(f.get()), "it's new");
    std::string message;
    ASSERT_TRUE(save(f.get(), nullptr, &message)) << message;
    // Called without arguments, so the default written as "= 1" applies and the body returns 1 + 1
    // = 2.
    EXPECT_EQ(db.exec("SELECT \"Rö\".\"n\"\"ew\"()"), "2");
    EXPECT_EQ(db.exec("SELECT prosecdef::text || ' ' || obj_description(oid, 'pg_proc') FROM pg_proc WHERE proname = 'n\"ew'"),
              "true it's new");

    // A second new routine of the same signature would replace the first: refused.
    corvane_brennic_meta_model_meta_function_set_body(f.get(), "SELECT a + 100");
    // The same model is saved again, still as new, with a body that would return 101. The call
    // below must still give 2, so the refusal has to leave the first routine's body alone.
    EXPECT_FALSE(save(f.get(), nullptr, &message));
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(db.exec("SELECT \"Rö\".\"n\"\"ew\"()"), "2");
}

TEST_F(RoutineSave, TheCallerRunsTheRoutineWithItsTestValues) {
    db.exec("CREATE FUNCTION \"Rö\".\"add;1\"(a integer, b integer DEFAULT 2) RETURNS integer LANGUAGE sql AS $$SELECT a + b$$");
    db.exec("CREATE FUNCTION \"Rö\".\"total\"(VARIADIC xs integer[]) RETURNS integer LANGUAGE sql AS $$SELECT sum(x)::int FROM unnest(xs) x$$");
    db.exec("CREATE PROCEDURE \"Rö\".bump(IN a integer, INOUT b integer, OUT c text) LANGUAGE plpgsql "
            "AS $$BEGIN b := a + b; c := 'done'; END$$");
    db.exec("CREATE FUNCTION \"Rö\".quoted(s text) RETURNS text LANGUAGE sql AS $$SELECT upper(s)$$");
    struct Case {
        const char* name;
        std::vector<const char*> parameters;
        const char* statement;
        const char* first;
    };
    // A parameter reads as name and type, then "= default", then "=> test value". One without a
    // test value is left out of the call, so the server fills in its default: 5 + 2 = 7, against 5
    // + 10 = 15 when b is given. An OUT parameter of a procedure still needs a place in CALL and
    // gets NULL. In quoted, only the first arrow separates; the one inside the literal belongs to
    // the value.
    const Case cases[] = {
        {"add;1", {"a integer => 5", "b integer = 2"}, "SELECT * FROM \"Rö\".\"add;1\"(a => 5)", "7"},
        {"add;1", {"a integer => 5", "b integer = 2 => 10"}, "SELECT * FROM \"Rö\".\"add;1\"(a => 5, b => 10)", "15"},
        {"total", {"VARIADIC xs integer[] => ARRAY[1, 2, 3]"}, "SELECT * FROM \"Rö\".\"total\"(VARIADIC xs => ARRAY[1, 2, 3])", "6"},
        {"bump", {"IN a integer => 1", "INOUT b integer => 41", "OUT c text"}, "CALL \"Rö\".\"bump\"(a => 1, b => 41, c => NULL)", "42"},
        {"quoted", {"s text => 'x => y'"}, "SELECT * FROM \"Rö\".\"quoted\"(s => 'x => y')", "X => Y"},
    };
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", c.name));
        // rfind with position 0 is a prefix test, so the expected statement itself decides the
        // kind: only bump, whose statement starts with CALL, is marked as a procedure.
        corvane_brennic_meta_model_meta_function_set_is_function(f.get(), std::string(c.statement).rfind("CALL", 0) != 0);
        GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(f.get());
        for (const char* p : c.parameters) brennic::meta::append_string(parameters, p);
        CString statement(corvane_brennic_contracts_database_ibuildable_build_caller(builder.get(), f.get()));
        EXPECT_STREQ(statement.get(), c.statement);
        // Running the text as well shows that the server accepts it. Only the first column is
        // compared, which for bump is b = 1 + 41; its second output, c, is not looked at.
        EXPECT_EQ(db.exec(statement.get()), c.first);
    }
}

TEST_F(RoutineSave, TheCreateScriptQuotesItsNamesAndKeepsTestValuesOut) {
    auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", "p\"1"));
    corvane_brennic_meta_model_meta_function_set_is_function(f.get(), FALSE);
    GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(f.get());
    brennic::meta::append_string(parameters, "INOUT n bigint = 0 => 5");
    corvane_brennic_meta_model_meta_function_set_body(f.get(), "BEGIN n := n + 1; END");
    set_attr(f.get(), "LANGUAGE", "plpgsql");
    set_attr(f.get(), "OWNER", "postgres");
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));
    Error error;
    gchar** list = corvane_brennic_contracts_database_ibuildable_build_function(builder.get(), f.get(), error.out());
    ASSERT_NE(list, nullptr);
    // The strings are copied before the array is freed, so got stays valid. The null check must
    // come first, as g_strv_length does not take null.
    std::vector<std::string> got(list, list + g_strv_length(list));
    g_strfreev(list);
    // The default "= 0" appears only in the CREATE statement, since ALTER and COMMENT identify the
    // procedure by its arguments and accept no defaults. The test value 5 appears nowhere. With no
    // comment set on the model, the script clears it with IS NULL.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "CREATE OR REPLACE PROCEDURE \"Rö\".\"p\"\"1\"(INOUT n bigint = 0)\nLANGUAGE \"plpgsql\"\nAS $$BEGIN n := n + 1; END$$",
                       "ALTER PROCEDURE \"Rö\".\"p\"\"1\"(INOUT n bigint) OWNER TO \"postgres\"",
                       "COMMENT ON PROCEDURE \"Rö\".\"p\"\"1\"(INOUT n bigint) IS NULL",
                   }));
    // Run in list order, because the ALTER and COMMENT statements name the procedure that the
    // first one creates.
    for (const auto& s : got) db.exec(s);
    EXPECT_EQ(db.exec("CALL \"Rö\".\"p\"\"1\"(41)"), "42");

    // A nameless routine is refused.
    auto nameless = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", ""));
    Error refused;
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_build_function(builder.get(), nameless.get(), refused.out()), nullptr);
    EXPECT_TRUE(refused);
}

namespace {

// Everything the main log holds now.
std::string main_log() {
    auto* logger = corvane_brennic_contracts_log_ilog_manager_get_main(corvane_brennic_foundation_logging_service_get_manager());
    CString text(corvane_brennic_contracts_log_ilogger_recent(logger, -1));
    return str_or(text.get());
}

}  // namespace

// Rolling back a unit of work after a failure: a connection that a stop closed took its transaction
// with it (the server rolled it back), which the main log says as information, never as a failed
// rollback; a rollback that does run is logged as before.
TEST(TheServersWord, ARollBackOfAConnectionClosedByAStopIsNoFailure) {
    // Both cases share this database and create a table of the same name, so the second can only
    // succeed if the first one's table was really rolled back.
    ScratchDb db("rb");
    struct Case {
        const char* name;
        bool closed;  // the connection is closed before the roll back, as a stop closes it
        const char* logged;
    };
    for (const Case& c : {Case{"open", false, "SQL: rollback transaction."},
                          Case{"closed by a stop", true, "SQL: rollback transaction: the connection was closed, and the server rolled the "
                                                         "transaction back with it."}}) {
        SCOPED_TRACE(c.name);
        auto conn = open_on(db.name());
        Error error;
        ASSERT_TRUE(corvane_brennic_contracts_database_iconnection_transaction(conn.get(), error.out())) << (error ? error->message : "");
        // CREATE TABLE is transactional in PostgreSQL, so the table serves as the trace of the
        // unit of work: it would outlive the transaction only through a commit.
        corvane_brennic_contracts_database_iconnection_execute_no_query(conn.get(), "CREATE TABLE written (id int)", nullptr, error.out());
        ASSERT_FALSE(error) << error->message;
        if (c.closed) corvane_brennic_contracts_database_iconnection_close(conn.get());
        const std::string before = main_log();
        corvane_brennic_helpers_statement_runner_roll_back(conn.get());
        const std::string now = main_log();
        // Takes just the text logged during the roll back: with 100 bytes before and 160 now, the
        // last 60. If the log has become shorter, the old length is no usable offset, so the whole
        // text is searched.
        const std::string added = now.size() >= before.size() ? now.substr(before.size()) : now;
        EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        EXPECT_EQ(added.find("failed"), std::string::npos) << added;
        // Polled instead of checked once, as the server handles the end of a closed session in its
        // own time.
        EXPECT_TRUE(spin_until([&] { return db.exec("SELECT count(*) FROM pg_class WHERE relname = 'written'") == "0"; }, 10000));
        // In the second case the connection is already closed here, so close has to accept being
        // called twice.
        corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
}
