// Routines in the catalogue filler, and the fills that run without blocking their caller.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Name, comment, schema, database and attributes belong to the common base object, so the concrete
// types and the untyped list items go through this cast.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Adapter = CorvaneBrennicContractsDatabaseIAdaptable;

// Opens a connection of the code under test, as postgres, on the given database of the test
// server. A failed open is recorded by EXPECT, since ASSERT cannot be used in a function that
// returns a value, and the connection is returned all the same.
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

std::string attr(gpointer obj, const char* key) {
    return corvane::brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(obj)), key);
}

// Getting an item from a Gee list adds a reference, so each one is released here. The name is
// copied into the vector first, because the string belongs to the item.
std::vector<std::string> names_of(GeeArrayList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < gee_collection_get_size(GEE_COLLECTION(list)); i++) {
        gpointer item = gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i);
        out.emplace_back(corvane_brennic_meta_model_meta_object_get_name(MO(item)));
        g_object_unref(item);
    }
    return out;
}

// Each test gets a scratch database with the same routines, and a connection opened only after
// they are created. The set holds an overloaded function, a procedure, a table and an aggregate,
// so that one schema covers choosing, telling apart and leaving out.
struct Routines : ::testing::Test {
    ScratchDb db;
    Ref<Conn> conn;
    Ref<Adapter> adapter;
    void SetUp() override {
        // The capital and the umlaut make the name depend on quoting: unquoted, PostgreSQL would
        // fold the R to lower case and miss the schema.
        db.exec("CREATE SCHEMA \"Rö\"");
        // The default on b is there to be read back: the fill is expected to render this parameter
        // as "b integer = 2".
        db.exec("CREATE FUNCTION \"Rö\".\"Add\"(a integer, b integer DEFAULT 2) RETURNS integer LANGUAGE sql IMMUTABLE "
                "AS $$SELECT a + b$$");
        // The second Add differs from the first only by its argument types, so the name alone no
        // longer identifies a routine.
        db.exec("CREATE FUNCTION \"Rö\".\"Add\"(a text) RETURNS text LANGUAGE sql AS $$SELECT a || '!'$$");
        // SECURITY DEFINER is the opposite of the server's default. The fill must therefore read
        // the flag and cannot pass by reporting INVOKER for everything.
        db.exec("CREATE PROCEDURE \"Rö\".p(INOUT n bigint) LANGUAGE plpgsql SECURITY DEFINER AS $$BEGIN n := n + 1; END$$");
        db.exec("COMMENT ON PROCEDURE \"Rö\".p(bigint) IS 'bump'");
        db.exec("CREATE TABLE \"Rö\".t (id int PRIMARY KEY)");
        // Aggregates share pg_proc with functions and procedures, so a listing that did not filter
        // by kind would show this one too.
        db.exec("CREATE AGGREGATE \"Rö\".agg(int) (SFUNC = int4pl, STYPE = int)");
        conn = open_on(db.name());
        adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
    }
};

}  // namespace

// The expected order is by name and then by arguments: the two Adds come with "integer, integer"
// before "text", and p follows. Each entry carries the arguments that a later fill of that single
// routine needs to find it again.
TEST_F(Routines, SchemaListsFunctionsAndProceduresWithTheirIdentityArguments) {
    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(db.name().c_str(), "Rö"));
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), schema.get(), FALSE, error.out()));
    GeeArrayList* functions = corvane_brennic_meta_model_meta_schema_get_functions(schema.get());
    // Aggregates are no routines of this list.
    ASSERT_EQ(names_of(functions), (std::vector<std::string>{"Add", "Add", "p"}));
    std::vector<std::string> arguments;
    std::vector<int> kinds;
    for (int i = 0; i < 3; i++) {
        gpointer f = gee_abstract_list_get(GEE_ABSTRACT_LIST(functions), i);
        arguments.push_back(attr(f, "ARGUMENTS"));
        // The object itself tells a function from a procedure, although both sit in the one
        // functions list.
        kinds.push_back(corvane_brennic_meta_model_meta_object_character(MO(f)));
        EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_database(MO(f)), db.name().c_str());
        EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_schema(MO(f)), "Rö");
        g_object_unref(f);
    }
    // These are the bare input types, without names, modes or defaults: "INOUT n bigint" is
    // reduced to "bigint". That is the form in which ARGUMENTS selects an overload.
    EXPECT_EQ(arguments, (std::vector<std::string>{"integer, integer", "text", "bigint"}));
    EXPECT_EQ(kinds, (std::vector<int>{CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION,
                                       CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE}));
}

// A routine is looked up by schema, name and, where given, the ARGUMENTS attribute. The table
// covers both overloads of Add and a procedure whose name is unique; the rest checks the details
// of p and a lookup that must fail.
TEST_F(Routines, FunctionFillPicksTheOverloadOfItsArguments) {
    struct Case {
        const char* name;
        const char* arguments;  // nullptr: none given
        const char* returns;
        std::vector<std::string> parameters;
        const char* security;
    };
    // p can be found without arguments because it is the only routine of that name. Its return
    // type is expected as an empty string, not null, since EXPECT_STREQ tells the two apart.
    const Case cases[] = {
        {"Add", "text", "text", {"a text"}, "INVOKER"},
        {"Add", "integer, integer", "integer", {"a integer", "b integer = 2"}, "INVOKER"},
        {"p", nullptr, "", {"INOUT n bigint"}, "DEFINER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", c.name));
        if (c.arguments)
            corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(f.get())), "ARGUMENTS", c.arguments);
        Error error;
        ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), f.get(), error.out()))
            << error->message;
        EXPECT_STREQ(corvane_brennic_meta_model_meta_function_get_return_type(f.get()), c.returns);
        // Each parameter is one string made of mode, name, type and default, with the absent parts
        // left out: "a text" has neither mode nor default, "INOUT n bigint" has a mode.
        EXPECT_EQ(corvane::brennic::meta::strings_of(corvane_brennic_meta_model_meta_function_get_parameters(f.get())), c.parameters);
        EXPECT_EQ(attr(f.get(), "EXTERNAL SECURITY"), c.security);
        // FILLED marks an object whose details were loaded. It must be set on success and, as the
        // failing cases show, stay unset when a fill fails.
        EXPECT_NE(g_object_get_data(G_OBJECT(f.get()), "FILLED"), nullptr);
    }
    auto p = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", "p"));
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), p.get(), error.out()));
    EXPECT_FALSE(corvane_brennic_meta_model_meta_function_get_is_function(p.get()));
    EXPECT_EQ(attr(p.get(), "LANGUAGE"), "plpgsql");
    // No arguments were given for p, so this value was written by the fill. The object can be
    // looked up again by its exact signature afterwards.
    EXPECT_EQ(attr(p.get(), "ARGUMENTS"), "bigint");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(p.get())), "bump");
    EXPECT_NE(std::string(corvane_brennic_meta_model_meta_function_get_body(p.get())).find("n := n + 1"), std::string::npos);

    // A routine that is not there, or arguments that name no overload, are errors.
    auto none = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", "Add"));
    // The quote and the parenthesis would end a literal if the text were pasted into the SQL as it
    // stands. Taken as a plain value it equals neither "integer, integer" nor "text", so no
    // overload matches and the fill returns false.
    corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(none.get())), "ARGUMENTS", "boolean');--");
    EXPECT_FALSE(corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), none.get(), error.out()));
    EXPECT_EQ(g_object_get_data(G_OBJECT(none.get()), "FILLED"), nullptr);
}

// Three asynchronous fills run one after another: a schema, a table and a view that does not
// exist. Each must deliver its result through its finish call, and the object may change only when
// the fill completes.
TEST_F(Routines, AsynchronousFillsLeaveTheObjectAloneUntilTheyComplete) {
    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(db.name().c_str(), "Rö"));
    bool done = false;
    gboolean ok = FALSE;
    // Seen from the caller's thread while the fill runs: the object is untouched.
    corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), schema.get(), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // A lambda that captures nothing converts to the plain C callback GIO expects, so the
            // addresses of the test's locals travel in a heap pair. The callback owns that pair
            // and deletes it as its last step.
            auto* out = static_cast<std::pair<bool*, gboolean*>*>(data);
            *out->second = corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result, nullptr);
            *out->first = true;
            delete out;
        }, new std::pair<bool*, gboolean*>(&done, &ok));
    // Checked right after the start and before anything is waited for. A fill that wrote into the
    // object while still working could already show tables or the mark here.
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()))), 0);
    EXPECT_EQ(g_object_get_data(G_OBJECT(schema.get()), "FILLED"), nullptr);
    // The completion callback is dispatched by the main context, so the wait has to keep turning
    // it; a plain blocking wait would never see done become true.
    ASSERT_TRUE(spin_until([&] { return done; }, 10000));
    EXPECT_TRUE(ok);
    EXPECT_EQ(names_of(corvane_brennic_meta_model_meta_schema_get_tables(schema.get())), (std::vector<std::string>{"t"}));
    EXPECT_EQ(names_of(corvane_brennic_meta_model_meta_schema_get_functions(schema.get())), (std::vector<std::string>{"Add", "Add", "p"}));
    EXPECT_NE(g_object_get_data(G_OBJECT(schema.get()), "FILLED"), nullptr);

    // A table's columns carry their table's schema and database.
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(db.name().c_str(), "Rö", "t"));
    Error error;
    // The flag is still true from the schema fill. Without the reset the next wait would return at
    // once and the columns would be read before they arrive.
    done = false;
    // The callback cannot see the local error, so the address of its slot is taken here and handed
    // over in the pair.
    GError** slot = error.out();
    corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), table.get(), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<std::pair<bool*, GError**>*>(data);
            corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                 result, out->second);
            *out->first = true;
            delete out;
        }, new std::pair<bool*, GError**>(&done, slot));
    ASSERT_TRUE(spin_until([&] { return done; }, 10000));
    // A failure is known only from the error here, because the callback drops the return value of
    // the finish call.
    ASSERT_FALSE(error) << error->message;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table.get());
    ASSERT_EQ(names_of(columns), (std::vector<std::string>{"id"}));
    // This reference is ours and is released after the last check on the column.
    gpointer id = gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), 0);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_database(MO(id)), db.name().c_str());
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_schema(MO(id)), "Rö");
    EXPECT_TRUE(corvane_brennic_meta_model_meta_column_get_is_primary_key(CORVANE_BRENNIC_META_MODEL_META_COLUMN(id)));
    g_object_unref(id);

    // A missing object fails and stays unmarked.
    auto gone = adopt(corvane_brennic_meta_model_meta_view_new_with_names(db.name().c_str(), "Rö", "gone"));
    // The error is known to be empty at this point, so one found after the wait can come only from
    // this fill.
    done = false;
    corvane_brennic_contracts_database_iadaptable_fill_meta_view_async(adapter.get(), gone.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<std::pair<bool*, GError**>*>(data);
            corvane_brennic_contracts_database_iadaptable_fill_meta_view_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                result, out->second);
            *out->first = true;
            delete out;
        }, new std::pair<bool*, GError**>(&done, error.out()));
    ASSERT_TRUE(spin_until([&] { return done; }, 10000));
    EXPECT_TRUE(error);
    EXPECT_EQ(g_object_get_data(G_OBJECT(gone.get()), "FILLED"), nullptr);
}

// With two Adds in the schema and no ARGUMENTS, a fill that took the first match would show the
// wrong routine half of the time. It must fail with a message that names the overload as the
// reason, and leave the object unmarked.
TEST_F(Routines, AnOverloadedNameWithoutItsArgumentsIsRefused) {
    auto f = adopt(corvane_brennic_meta_model_meta_function_new_with_names(db.name().c_str(), "Rö", "Add"));
    Error error;
    EXPECT_FALSE(corvane_brennic_contracts_database_iadaptable_fill_meta_function(adapter.get(), f.get(), error.out()));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("overloaded"), std::string::npos) << error->message;
    EXPECT_EQ(g_object_get_data(G_OBJECT(f.get()), "FILLED"), nullptr);
}
