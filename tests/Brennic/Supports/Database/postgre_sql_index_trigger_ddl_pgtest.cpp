// The index and trigger statement lists against the test server: an object made by hand is read
// from the catalogue, dropped, made again from the builder's statements, and the server's own
// definition of it must come out the same; objects written as the editors' pages write them are
// applied and compared with the definition the server gives.
#include <gtest/gtest.h>
#include "tests/support/pg_support.hpp"
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"

#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;
using MetaIndex = CorvaneBrennicMetaModelMetaIndex;
using MetaTrigger = CorvaneBrennicMetaModelMetaTrigger;
// Casts an index or a trigger to the base type, whose setters take the name, schema and comment.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// Opens a connection to the named database on the test server. A failed open is recorded as a test
// failure but does not stop the test: the connection object is returned either way.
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

// Takes ownership of a null-terminated string list: the strings are copied before g_strfreev
// releases them. A null list gives an empty vector, which is how the tests notice that the builder
// refused.
std::vector<std::string> to_vector(gchar** list) {
    std::vector<std::string> out;
    for (gchar** s = list; s && *s; s++) out.emplace_back(*s);
    g_strfreev(list);
    return out;
}

// The order of the members matters. They are initialised from top to bottom, so the database
// exists before the connection opens on it, and the adapter and builder come from that open
// connection. Destruction runs the other way, letting go of the connection before the scratch
// database.
struct Fixture {
    ScratchDb db{"ixtg"};
    Ref<Conn> conn = open_on(db.name());
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
    Ref<CorvaneBrennicContractsDatabaseIBuildable> builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));

    Fixture() {
        // The extension supplies gin_trgm_ops, which one of the index cases needs.
        db.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm");
        db.exec("CREATE SCHEMA \"S;x\"");
        // The columns cover what the index methods need: text and int for btree, an array for gin,
        // a box for gist and a timestamp for brin. The mixed-case names and the semicolon in the
        // schema only work when they are quoted.
        db.exec("CREATE TABLE \"S;x\".\"Item\" (id int PRIMARY KEY, \"Name\" text, tags text[], at timestamptz, size int, "
                "user_id int, box box)");
        db.exec("CREATE VIEW \"S;x\".item_view AS SELECT id, \"Name\" FROM \"S;x\".\"Item\"");
        db.exec("CREATE TABLE \"S;x\".other (id int PRIMARY KEY)");
        db.exec("CREATE FUNCTION \"S;x\".\"Touch\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
        db.exec("CREATE FUNCTION \"S;x\".stop() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$");
    }

    // Runs the statements over the fixture's own connection and returns an empty string on
    // success, otherwise the error text, so a failed EXPECT_EQ against "" prints the reason. A
    // failure without a message gives "?".
    std::string run(const std::vector<std::string>& list, bool transaction) {
        std::vector<const gchar*> array;
        // The array only borrows the strings of the list, which must stay unchanged until the run
        // returns; the null after them marks the end.
        for (const auto& s : list) array.push_back(s.c_str());
        array.push_back(nullptr);
        Error error;
        if (corvane_brennic_helpers_statement_list_run(conn.get(), array.data(), transaction, nullptr, error.out())) return "";
        return error ? error->message : "?";
    }
    // Reads an index of the schema S;x from the catalogue. Without a message pointer a refusal is
    // a test failure; with one, the refusal is handed to the caller as text, empty on success. The
    // object is returned in both cases, so a caller expecting a refusal looks at the message.
    Ref<MetaIndex> index(const std::string& name, std::string* message = nullptr) {
        auto ix = adopt(corvane_brennic_meta_model_meta_index_new_with_names(db.name().c_str(), "S;x", name.c_str(), ""));
        Error error;
        bool ok = corvane_brennic_contracts_database_iadaptable_fill_meta_index(adapter.get(), ix.get(), error.out());
        if (message) *message = ok ? "" : error->message;
        else EXPECT_TRUE(ok) << (error ? error->message : "");
        return ix;
    }
    // Works as index() does, but the lookup has only a schema and a name, although a trigger name
    // is unique just within its table. One name can therefore match several relations.
    Ref<MetaTrigger> trigger(const std::string& name, std::string* message = nullptr) {
        auto t = adopt(corvane_brennic_meta_model_meta_trigger_new_with_names(db.name().c_str(), "S;x", name.c_str()));
        Error error;
        bool ok = corvane_brennic_contracts_database_iadaptable_fill_meta_trigger(adapter.get(), t.get(), error.out());
        if (message) *message = ok ? "" : error->message;
        else EXPECT_TRUE(ok) << (error ? error->message : "");
        return t;
    }
    // Joins the definition, comment and storage parameters into one string, so a single comparison
    // covers all three. The coalesce calls are needed because one null would make the whole
    // concatenation null. The name is compared with relname, so it is passed raw, without doubled
    // quotes.
    std::string index_def(const std::string& name) {
        return db.exec("SELECT pg_get_indexdef(c.oid) || ' | ' || coalesce(obj_description(c.oid, 'pg_class'), '') || ' | ' || "
                       "coalesce(array_to_string(c.reloptions, ','), '') FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = 'S;x' AND c.relname = '" + name + "'");
    }
    // Looks in the whole database by trigger name alone, without a schema or table, so the name
    // passed must be on one relation only.
    std::string trigger_def(const std::string& name) {
        return db.exec("SELECT pg_get_triggerdef(t.oid) || ' | ' || coalesce(obj_description(t.oid, 'pg_trigger'), '') FROM pg_trigger t "
                       "WHERE t.tgname = '" + name + "'");
    }
};

}  // namespace

// Each index is made by hand, read, dropped and made again from the builder: the server's
// definition, comment and storage parameters come out the same.
TEST(IndexDdl, CatalogueIndexesAreMadeAgainAsTheyWere) {
    Fixture f;
    // The first part is the name as the catalogue stores it, the second the statement that makes
    // the index. For the last case the stored name is Odd "name", which SQL text has to write as
    // "Odd ""name""".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"b_plain", "CREATE INDEX b_plain ON \"S;x\".\"Item\" (\"Name\" DESC NULLS LAST, id)"},
        {"b_expr", "CREATE UNIQUE INDEX b_expr ON \"S;x\".\"Item\" (lower(\"Name\") COLLATE \"C\" text_pattern_ops, (size + 1))"},
        {"b_incl", "CREATE INDEX b_incl ON \"S;x\".\"Item\" (id) INCLUDE (\"Name\", size) WITH (fillfactor = 70) WHERE (size > 10 AND "
                   "\"Name\" <> 'a;b')"},
        {"g_tags", "CREATE INDEX g_tags ON \"S;x\".\"Item\" USING gin (tags) WITH (fastupdate = off, gin_pending_list_limit = 128)"},
        {"g_trgm", "CREATE INDEX g_trgm ON \"S;x\".\"Item\" USING gin (\"Name\" gin_trgm_ops)"},
        {"gi_box", "CREATE INDEX gi_box ON \"S;x\".\"Item\" USING gist (box) WITH (buffering = on, fillfactor = 80)"},
        {"br_at", "CREATE INDEX br_at ON \"S;x\".\"Item\" USING brin (at) WITH (pages_per_range = 32)"},
        {"Odd \"name\"", "CREATE INDEX \"Odd \"\"name\"\"\" ON \"S;x\".\"Item\" (user_id)"},
    };
    for (const auto& [name, create] : cases) {
        SCOPED_TRACE(name);
        f.db.exec(create);
        // The quote and the semicolon in the comment show whether the builder escapes the text and
        // keeps it in one statement. This has to run before the definition is recorded, or the
        // comparison would not cover the comment.
        f.db.exec("COMMENT ON INDEX \"S;x\".\"" + std::string(name == "Odd \"name\"" ? "Odd \"\"name\"\"" : name) + "\" IS 'it''s; here'");
        std::string before = f.index_def(name);
        auto loaded = f.index(name);
        // The table name comes back bare, without its schema or quotes.
        EXPECT_STREQ(corvane_brennic_meta_model_meta_index_get_entity(loaded.get()), "Item");
        Error error;
        auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), loaded.get(), error.out()));
        ASSERT_FALSE(list.empty()) << (error ? error->message : "");
        // The drop comes first because the rebuilt index takes the same name. It goes in front of
        // the builder's statements so that both run as one list.
        std::vector<std::string> script{"DROP INDEX \"S;x\".\"" + std::string(name == "Odd \"name\"" ? "Odd \"\"name\"\"" : name) + "\""};
        script.insert(script.end(), list.begin(), list.end());
        EXPECT_EQ(f.run(script, true), "");
        EXPECT_EQ(f.index_def(name), before);
    }
}

// What the index pages write: parameters the method does not take, or values of the wrong kind,
// are left out; CONCURRENTLY runs outside a transaction; what cannot be built is refused.
TEST(IndexDdl, PageWrittenIndexesKeepOnlyWhatTheMethodTakes) {
    Fixture f;
    struct Case {
        const char* method;
        const char* with;
        const char* options;  // the index's reloptions afterwards
    };
    // In the first case btree keeps fillfactor = 90 and loses the three parameters that belong to
    // other methods. For gin, fastupdate = OFF is expected back as off. In the last case the value
    // is no number, so no parameter remains.
    const Case cases[] = {
        {"btree", "fillfactor = 90,buffering = ON,gin_pending_list_limit = 4,pages_per_range = 128", "fillfactor=90"},
        {"gin", "fillfactor = 100,fastupdate = OFF,gin_pending_list_limit = 256", "fastupdate=off,gin_pending_list_limit=256"},
        {"gist", "fillfactor = 50,buffering = auto,fastupdate = ON", "fillfactor=50,buffering=auto"},
        {"brin", "fillfactor = 100,gin_pending_list_limit = 4,pages_per_range = 16", "pages_per_range=16"},
        {"btree", "fillfactor = 1); DROP TABLE x; --", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.with);
        // The indexes p0 to p4 stay in the schema side by side, so each needs its own name.
        std::string name = "p" + std::to_string(n++);
        auto ix = adopt(corvane_brennic_meta_model_meta_index_new());
        corvane_brennic_meta_model_meta_object_set_name(MO(ix.get()), name.c_str());
        corvane_brennic_meta_model_meta_object_set_schema(MO(ix.get()), "S;x");
        corvane_brennic_meta_model_meta_index_set_entity(ix.get(), "Item");
        corvane_brennic_meta_model_meta_index_set_method(ix.get(), c.method);
        // Each method gets a column whose type it can index without a named operator class: an
        // array for gin, a box for gist, text for btree and brin. Elements are SQL text, which is
        // why the mixed-case column carries its own quotes.
        const char* element = std::string(c.method) == "gin" ? "tags" : std::string(c.method) == "gist" ? "box" : "\"Name\"";
        corvane_brennic_meta_model_meta_index_append(ix.get(), element);
        corvane_brennic_meta_model_meta_index_append(ix.get(), "");  // an empty new row of the element list
        corvane_brennic_meta_model_meta_index_set_with(ix.get(), c.with);
        Error error;
        auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), ix.get(), error.out()));
        ASSERT_FALSE(list.empty()) << (error ? error->message : "");
        EXPECT_EQ(f.run(list, true), "");
        std::string def = f.index_def(name);
        // The parameters follow the last separator, and the 3 skips its two blanks and the bar: a
        // string ending in " | fillfactor=90" gives "fillfactor=90". With no parameters the string
        // ends at the separator and the result is empty.
        EXPECT_EQ(def.substr(def.rfind(" | ") + 3), c.options);
    }

    // A tablespace is written quoted and taken by the server (the cluster's own one: a tablespace
    // made here would show in the lists of the tests that run beside this one).
    auto spaced = adopt(corvane_brennic_meta_model_meta_index_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(spaced.get()), "in space");
    corvane_brennic_meta_model_meta_object_set_schema(MO(spaced.get()), "S;x");
    corvane_brennic_meta_model_meta_index_set_entity(spaced.get(), "Item");
    corvane_brennic_meta_model_meta_index_append(spaced.get(), "at");
    corvane_brennic_meta_model_meta_index_set_table_space(spaced.get(), "pg_default");
    auto in_space = to_vector(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), spaced.get(), nullptr));
    // No comment was set on the index, so the CREATE statement is the whole list.
    ASSERT_EQ(in_space.size(), 1u);
    EXPECT_EQ(in_space[0], "CREATE INDEX \"in space\" ON \"S;x\".\"Item\" (at) TABLESPACE \"pg_default\"");
    EXPECT_EQ(f.run(in_space, true), "");
    EXPECT_NE(f.index_def("in space"), "");

    auto concurrent = adopt(corvane_brennic_meta_model_meta_index_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(concurrent.get()), "c1");
    corvane_brennic_meta_model_meta_object_set_schema(MO(concurrent.get()), "S;x");
    corvane_brennic_meta_model_meta_index_set_entity(concurrent.get(), "Item");
    corvane_brennic_meta_model_meta_index_set_is_concurrent(concurrent.get(), TRUE);
    corvane_brennic_meta_model_meta_index_append(concurrent.get(), "size");
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), concurrent.get(), nullptr));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "CREATE INDEX CONCURRENTLY \"c1\" ON \"S;x\".\"Item\" (size)");
    // The server rejects CREATE INDEX CONCURRENTLY inside a transaction block, so passing true
    // here would fail.
    EXPECT_EQ(f.run(list, false), "");
    // CONCURRENTLY is a way of building and is not part of the stored definition. The 20
    // characters end at the quote that opens the schema name, and the server writes c1 without
    // quotes because it needs none.
    EXPECT_EQ(f.index_def("c1").substr(0, 20), "CREATE INDEX c1 ON \"");

    // Refused: no name, no table, no element.
    auto bare = adopt(corvane_brennic_meta_model_meta_index_new());
    Error error;
    // The same object gains one part before each further attempt, so each refusal is due to the
    // next missing part: first the name, then the table, then the element.
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), bare.get(), error.out()), nullptr);
    corvane_brennic_meta_model_meta_object_set_name(MO(bare.get()), "x");
    error = Error();
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), bare.get(), error.out()), nullptr);
    corvane_brennic_meta_model_meta_index_set_entity(bare.get(), "Item");
    // A fresh error holder ensures that the message checked below comes from this last call.
    error = Error();
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_build_index(f.builder.get(), bare.get(), error.out()), nullptr);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, "Index \"x\" needs a column or an expression.");
}

TEST(IndexDdl, FillRefusesWhatIsNoPlainIndex) {
    Fixture f;
    std::string message;
    f.index("nothing_here", &message);
    EXPECT_EQ(message, "Index \"S;x\".\"nothing_here\" does not exist.");
    // Item_pkey is the name the server gives the index behind the primary key of "Item". Such an
    // index is made and dropped through its constraint, so it is refused although it exists.
    f.index("Item_pkey", &message);
    EXPECT_NE(message.find("belongs to a constraint"), std::string::npos) << message;
}

// Each trigger is made by hand, read, dropped and made again: the server's definition and the
// comment come out the same.
TEST(TriggerDdl, CatalogueTriggersAreMadeAgainAsTheyWere) {
    Fixture f;
    // The cases cover a column list with a condition and arguments, a statement trigger, a view, a
    // deferred constraint trigger with a FROM table, and a name that needs quotes. The semicolons
    // inside literals must not split a statement.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"t_row", "CREATE TRIGGER t_row BEFORE INSERT OR UPDATE OF \"Name\", size ON \"S;x\".\"Item\" FOR EACH ROW "
                  "WHEN (NEW.size > 0 AND NEW.\"Name\" <> 'x;y') EXECUTE FUNCTION \"S;x\".\"Touch\"('a;b', 'it''s', 42)"},
        {"t_stmt", "CREATE TRIGGER t_stmt AFTER DELETE OR TRUNCATE ON \"S;x\".\"Item\" FOR EACH STATEMENT EXECUTE FUNCTION \"S;x\".stop()"},
        {"t_view", "CREATE TRIGGER t_view INSTEAD OF INSERT OR UPDATE OR DELETE ON \"S;x\".item_view FOR EACH ROW "
                   "EXECUTE FUNCTION \"S;x\".stop()"},
        {"t_cons", "CREATE CONSTRAINT TRIGGER t_cons AFTER INSERT ON \"S;x\".\"Item\" FROM \"S;x\".other DEFERRABLE INITIALLY DEFERRED "
                   "FOR EACH ROW EXECUTE FUNCTION \"S;x\".stop()"},
        {"Odd Trigger", "CREATE TRIGGER \"Odd Trigger\" AFTER UPDATE ON \"S;x\".\"Item\" FOR EACH ROW EXECUTE FUNCTION \"S;x\".stop()"},
    };
    for (const auto& [name, create] : cases) {
        SCOPED_TRACE(name);
        f.db.exec(create);
        // COMMENT ON TRIGGER and DROP TRIGGER both have to name the relation, and t_view is the
        // one case that sits on the view.
        std::string table = name == "t_view" ? "\"S;x\".item_view" : "\"S;x\".\"Item\"";
        f.db.exec("COMMENT ON TRIGGER \"" + name + "\" ON " + table + " IS 'fires; \"here\"'");
        std::string before = f.trigger_def(name);
        auto loaded = f.trigger(name);
        // The kind is read from the catalogue and tells whether the trigger's target is a table or
        // a view.
        EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_kind(loaded.get()), name == "t_view" ? "VIEW" : "TABLE");
        Error error;
        auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_trigger(f.builder.get(), loaded.get(), error.out()));
        ASSERT_FALSE(list.empty()) << (error ? error->message : "");
        std::vector<std::string> script{"DROP TRIGGER \"" + name + "\" ON " + table};
        // Dropping first frees the name on that relation, and the drop takes the old comment with
        // it. The comment in the final comparison can therefore only come from the builder's list.
        script.insert(script.end(), list.begin(), list.end());
        EXPECT_EQ(f.run(script, true), "");
        EXPECT_EQ(f.trigger_def(name), before);
    }
}

// What the trigger page writes: events joined by " OR " with a trailing blank, the UPDATE OF
// names joined by ", ", the function as a quoted schema and name.
TEST(TriggerDdl, PageWrittenTriggerIsCreated) {
    Fixture f;
    auto t = adopt(corvane_brennic_meta_model_meta_trigger_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(t.get()), "from page");
    corvane_brennic_meta_model_meta_object_set_schema(MO(t.get()), "S;x");
    corvane_brennic_meta_model_meta_trigger_set_kind(t.get(), "TABLE");
    corvane_brennic_meta_model_meta_trigger_set_target(t.get(), "Item");
    corvane_brennic_meta_model_meta_trigger_set_for_each(t.get(), "ROW");
    corvane_brennic_meta_model_meta_trigger_set_timing(t.get(), "AFTER");
    corvane_brennic_meta_model_meta_trigger_set_event(t.get(), "INSERT OR UPDATE ");
    // The column list belongs to the UPDATE event: "INSERT OR UPDATE " with these names becomes
    // INSERT OR UPDATE OF "Name", user_id. The names arrive already quoted where they need it.
    corvane_brennic_meta_model_meta_trigger_set_columns(t.get(), "\"Name\", user_id");
    corvane_brennic_meta_model_meta_trigger_set_function(t.get(), "\"S;x\".\"Touch\"");
    // Arguments are SQL text, so the string brings its own quotes and appears as ('x') in the
    // definition.
    corvane_brennic_meta_model_meta_trigger_set_arguments(t.get(), "'x'");
    corvane_brennic_meta_model_meta_object_set_comment(MO(t.get()), "c");
    Error error;
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_trigger(f.builder.get(), t.get(), error.out()));
    ASSERT_FALSE(list.empty()) << (error ? error->message : "");
    EXPECT_EQ(f.run(list, true), "");
    // The part after the bar is the comment, so this also shows that the list set it after
    // creating the trigger.
    EXPECT_EQ(f.trigger_def("from page"),
              "CREATE TRIGGER \"from page\" AFTER INSERT OR UPDATE OF \"Name\", user_id ON \"S;x\".\"Item\" FOR EACH ROW "
              "EXECUTE FUNCTION \"S;x\".\"Touch\"('x') | c");

    // Without a fire time it is refused, naming what is missing.
    corvane_brennic_meta_model_meta_trigger_set_timing(t.get(), "");
    // Only the timing was cleared since the build that succeeded, so the refusal can have no other
    // cause.
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_build_trigger(f.builder.get(), t.get(), error.out()), nullptr);
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("fire time"), std::string::npos);
}

TEST(TriggerDdl, FillRefusesANameOnSeveralTables) {
    Fixture f;
    // The server accepts the same trigger name on two tables, so schema and name together do not
    // settle which one is meant. The fill refuses instead of picking one, and its message lists
    // the relations found.
    f.db.exec("CREATE TRIGGER twice AFTER INSERT ON \"S;x\".\"Item\" FOR EACH ROW EXECUTE FUNCTION \"S;x\".stop()");
    f.db.exec("CREATE TRIGGER twice AFTER INSERT ON \"S;x\".other FOR EACH ROW EXECUTE FUNCTION \"S;x\".stop()");
    std::string message;
    f.trigger("twice", &message);
    EXPECT_EQ(message, "Trigger \"twice\" is on several relations of schema \"S;x\" (\"Item\", \"other\").");
    f.trigger("missing", &message);
    EXPECT_EQ(message, "Trigger \"missing\" does not exist.");
}
