// The schema and database statement lists against the test server: each list is run on a real
// connection, the object is read back from the catalogue and compared with what was asked; an
// unchanged object gives an empty list, and what the server cannot change is refused.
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
using MetaSchema = CorvaneBrennicMetaModelMetaSchema;
using MetaDatabase = CorvaneBrennicMetaModelMetaDatabase;
namespace meta = corvane::brennic::meta;
// Schemas and databases keep name, comment and attributes in the same base object, so the helpers
// below work on both through this cast.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// The database chosen here matters beyond the login: extensions can be read and changed only in
// the database the connection is open on, while owner, limits and flags of another database can be
// altered from here too.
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

// Takes over the list and frees it. A null list becomes an empty vector just as an empty list
// does, so the tests that expect a refusal compare the raw pointer with nullptr and do not come
// through here.
std::vector<std::string> to_vector(gchar** list) {
    std::vector<std::string> out;
    for (gchar** s = list; s && *s; s++) out.emplace_back(*s);
    g_strfreev(list);
    return out;
}

// Used for failure messages and for searching all statements at once; it is never sent to the
// server.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += s + ";\n";
    return out;
}

// Attributes are text whatever they stand for: a limit is set as "5" and a flag as "true" or
// "false".
void set_attr(gpointer object, const char* key, const std::string& value) {
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(object)), key, value.c_str());
}
std::string attr(gpointer object, const char* key) {
    return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(object)), key);
}

// A role of the test's own (roles belong to the cluster), dropped with what it owns at the end.
struct TempRole {
    // With a base such as "ddl owner" the name contains a space, so it is valid in SQL only when
    // quoted. The random ending, 0 to 999999, keeps runs on the same server from meeting each
    // other's roles.
    std::string name;
    explicit TempRole(const std::string& base) : name(base + "_" + std::to_string(g_random_int_range(0, 1000000))) {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE \"" + name + "\"");
        PQfinish(admin);
    }
    ~TempRole() {
        PGconn* admin = pg_connect();
        // PostgreSQL refuses to drop a role that still owns something, and that result is ignored
        // here. What the role owns must therefore be gone first: tests drop their schema
        // themselves, and an OtherDatabase has to be declared after the role, so that it is
        // destroyed before it.
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS \"" + name + "\"").c_str()));
        PQfinish(admin);
    }
};

// Members are built in the order they stand: the database, a connection on it, then the adapter
// that reads and the builder that writes statements. They are released in reverse, so the
// connection is let go before its database is dropped. Reordering them would break both.
struct Fixture {
    ScratchDb db{"ddl"};
    Ref<Conn> conn = open_on(db.name());
    Ref<CorvaneBrennicContractsDatabaseIAdaptable> adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
    Ref<CorvaneBrennicContractsDatabaseIBuildable> builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));

    // Gives the schema as the catalogue has it now. The tests use the result both as the "before"
    // side of an alter and as proof of what a run changed. A failed fill is recorded and the
    // object is still returned.
    Ref<MetaSchema> schema(const std::string& name) {
        auto s = adopt(corvane_brennic_meta_model_meta_schema_new_with_names(db.name().c_str(), name.c_str()));
        Error error;
        EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_schema(adapter.get(), s.get(), FALSE, error.out()))
            << (error ? error->message : "");
        return s;
    }
    // The name need not be that of the connected database; the adapter can describe the others as
    // well.
    Ref<MetaDatabase> database(const std::string& name) {
        auto d = adopt(corvane_brennic_meta_model_meta_database_new_with_name(name.c_str()));
        Error error;
        EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_database(adapter.get(), d.get(), FALSE, error.out()))
            << (error ? error->message : "");
        return d;
    }
    // Runs a list; "" on success, else the server's message.
    std::string run(const std::vector<std::string>& list, bool transaction, gint* failed = nullptr) {
        // The array only borrows the characters of the strings in list, which must stay unchanged
        // until the run returns. The closing null marks the end, as no length is passed.
        std::vector<const gchar*> array;
        for (const auto& s : list) array.push_back(s.c_str());
        array.push_back(nullptr);
        Error error;
        if (corvane_brennic_helpers_statement_list_run(conn.get(), array.data(), transaction, failed, error.out())) return "";
        // A failure that brought no error still gives "?", so it cannot be mistaken for the empty
        // string that means success.
        return error ? error->message : "?";
    }
};

// A copy of a filled object as a page would write it: a new object with the same name, comment
// and attributes.
Ref<MetaSchema> edited_copy(MetaSchema* from) {
    // The copy is filled by hand and never from the catalogue, so it holds exactly what the alter
    // is to compare. A test then changes one or more values in it, and each resulting statement
    // can be traced to such a change.
    auto to = adopt(corvane_brennic_meta_model_meta_schema_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(to.get()), corvane_brennic_meta_model_meta_object_get_name(MO(from)));
    corvane_brennic_meta_model_meta_object_set_comment(MO(to.get()), corvane_brennic_meta_model_meta_object_get_comment(MO(from)));
    set_attr(to.get(), "OWNER", attr(from, "OWNER"));
    return to;
}

// The attributes a copy carries over, also used to compare a restored database with its first
// state. EXTENSION is not among them, so the tests about extensions set it themselves.
const char* kGeneralKeys[] = {"ENCODING", "LC_COLLATE", "LC_CTYPE", "OWNER", "TEMPLATE", "TABLESPACE", "CONNECTION LIMIT",
                              "ALLOW_CONNECTIONS", "IS_TEMPLATE"};

Ref<MetaDatabase> edited_copy(MetaDatabase* from) {
    auto to = adopt(corvane_brennic_meta_model_meta_database_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(to.get()), corvane_brennic_meta_model_meta_object_get_name(MO(from)));
    corvane_brennic_meta_model_meta_object_set_comment(MO(to.get()), corvane_brennic_meta_model_meta_object_get_comment(MO(from)));
    for (const char* key : kGeneralKeys) set_attr(to.get(), key, attr(from, key));
    return to;
}

// Holds an apostrophe, semicolons, double quotes and one backslash. It survives a round trip only
// if the literal is quoted correctly and no step splits statements at ";".
const char* kAwkwardComment = "it's; a \"quoted\" ; comment \\ here";

}  // namespace

// Walks one schema through its whole life: unchanged, then renamed with a new owner and comment,
// then with the comment cleared. After each run the schema is read again, because an alter is
// worked out from the difference between two objects and needs the current state as its first.
TEST(SchemaDdl, AlterSchemaRenamesReownsAndCommentsOnTheServer) {
    Fixture f;
    TempRole role("ddl owner");
    f.db.exec("CREATE SCHEMA \"Old;s\"");
    // The table shows later that the schema was renamed with its contents and not created anew.
    f.db.exec("CREATE TABLE \"Old;s\".kept (id int)");
    auto loaded = f.schema("Old;s");
    ASSERT_EQ(attr(loaded.get(), "OWNER"), "postgres");

    // Nothing edited: nothing to run.
    auto same = edited_copy(loaded.get());
    Error error;
    EXPECT_EQ(to_vector(corvane_brennic_contracts_database_ibuildable_alter_schema(f.builder.get(), loaded.get(), same.get(), error.out())),
              std::vector<std::string>{});
    // An owner left empty means the owner stays, never OWNER TO "".
    set_attr(same.get(), "OWNER", "");
    EXPECT_EQ(to_vector(corvane_brennic_contracts_database_ibuildable_alter_schema(f.builder.get(), loaded.get(), same.get(), error.out())),
              std::vector<std::string>{});

    auto edited = edited_copy(loaded.get());
    // The embedded quotes must be doubled in SQL: New "s" becomes "New ""s""" in the statement
    // checked below.
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), "New \"s\"");
    set_attr(edited.get(), "OWNER", role.name);
    corvane_brennic_meta_model_meta_object_set_comment(MO(edited.get()), kAwkwardComment);
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_alter_schema(f.builder.get(), loaded.get(), edited.get(), error.out()));
    // One statement each for the name, the owner and the comment. The rename runs first, so the
    // two that follow must already address the schema by its new name.
    ASSERT_EQ(list.size(), 3u) << joined(list);
    EXPECT_EQ(list[0], "ALTER SCHEMA \"Old;s\" RENAME TO \"New \"\"s\"\"\"");
    EXPECT_EQ(f.run(list, true), "");

    auto again = f.schema("New \"s\"");
    EXPECT_EQ(attr(again.get(), "OWNER"), role.name);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(again.get())), kAwkwardComment);
    // The count is 0 because the table is empty; had it been lost in the rename, the query would
    // fail instead.
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM \"New \"\"s\"\"\".kept"), "0");
    // Read back, it is what was asked: a second alter has nothing to do.
    EXPECT_EQ(to_vector(corvane_brennic_contracts_database_ibuildable_alter_schema(f.builder.get(), again.get(), edited.get(), error.out())),
              std::vector<std::string>{});

    // Clearing the comment removes it.
    auto cleared = edited_copy(again.get());
    // The other values match the catalogue, so the comment is the only difference left.
    corvane_brennic_meta_model_meta_object_set_comment(MO(cleared.get()), "");
    EXPECT_EQ(f.run(to_vector(corvane_brennic_contracts_database_ibuildable_alter_schema(f.builder.get(), again.get(), cleared.get(),
                                                                                          error.out())),
                    true),
              "");
    EXPECT_EQ(f.db.exec("SELECT coalesce(obj_description('\"New \"\"s\"\"\"'::regnamespace, 'pg_namespace'), '<none>')"), "<none>");
    // The schema still belongs to the temporary role, which could not be dropped at the end of the
    // test otherwise. CASCADE takes the table along.
    f.db.exec("DROP SCHEMA \"New \"\"s\"\"\" CASCADE");
}

// Builds a schema from an object that was never loaded, runs the list and reads the result back.
// Name, owner and comment are expected to take three statements.
TEST(SchemaDdl, BuiltSchemaRecreatesItsOwnerAndComment) {
    Fixture f;
    TempRole role("ddl maker");
    auto wanted = adopt(corvane_brennic_meta_model_meta_schema_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(wanted.get()), "Made ü");
    set_attr(wanted.get(), "OWNER", role.name);
    corvane_brennic_meta_model_meta_object_set_comment(MO(wanted.get()), kAwkwardComment);
    Error error;
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_build_schema(f.builder.get(), wanted.get(), TRUE, error.out()));
    ASSERT_EQ(list.size(), 3u) << joined(list);
    EXPECT_EQ(f.run(list, true), "");
    auto read = f.schema("Made ü");
    EXPECT_EQ(attr(read.get(), "OWNER"), role.name);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(read.get())), kAwkwardComment);
    // Frees the role from ownership before its destructor tries to drop it.
    f.db.exec("DROP SCHEMA \"Made ü\"");

    // No name: refused, not an empty CREATE.
    corvane_brennic_meta_model_meta_object_set_name(MO(wanted.get()), "  ");
    // A name of spaces counts as no name. The pointer is compared directly, since a null list is
    // the refusal and an empty one would mean there is nothing to do.
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_build_schema(f.builder.get(), wanted.get(), TRUE, error.out()), nullptr);
    ASSERT_TRUE(error);
}

// In one transaction a failing statement takes the earlier ones back; without, they stay.
TEST(SchemaDdl, StatementListRollsBackOrKeepsWhatRan) {
    Fixture f;
    // Entry 0 creates s1, entry 1 is blank, entry 2 fails because s1 exists by then, and entry 3
    // must never be reached.
    const std::vector<std::string> list = {"CREATE SCHEMA s1", "  ", "CREATE SCHEMA s1", "CREATE SCHEMA s2"};
    // Neither a position in the list nor the -1 of a clean run, so the checks prove that the run
    // wrote the value.
    gint failed = -9;
    EXPECT_NE(f.run(list, true, &failed), "");
    // The blank entry is skipped but still counted: the position refers to the list as given,
    // where the second CREATE stands at 2, not 1.
    EXPECT_EQ(failed, 2);
    // The first CREATE had succeeded before the failure, so a count of 0 shows that it was rolled
    // back.
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM pg_namespace WHERE nspname IN ('s1', 's2')"), "0");
    // The connection is usable afterwards, outside any transaction.
    EXPECT_EQ(f.run({"CREATE SCHEMA s3"}, true, &failed), "");
    // A run without failure resets the position, so the 2 of the previous run does not linger.
    EXPECT_EQ(failed, -1);

    EXPECT_NE(f.run(list, false, &failed), "");
    EXPECT_EQ(failed, 2);
    // This time s1 stays, since each statement took effect by itself. s2 is missing because the
    // run stopped at the failure, and s3 comes from the run in between.
    EXPECT_EQ(f.db.exec("SELECT string_agg(nspname, ',' ORDER BY nspname) FROM pg_namespace WHERE nspname IN ('s1', 's2', 's3')"), "s1,s3");
    // A statement holding ";" inside a literal reaches the server whole.
    EXPECT_EQ(f.run({"COMMENT ON SCHEMA s1 IS 'a; b'"}, true), "");
    EXPECT_EQ(f.db.exec("SELECT obj_description('s1'::regnamespace, 'pg_namespace')"), "a; b");
}

// A database of the test's own beside the scratch one the connection is open on, dropped at the end
// under either name.
struct OtherDatabase {
    // Must stay above renamed, which is built from it. The second name adds a space, a semicolon
    // and quotes, so the rename test also covers quoting.
    std::string name = "ddl_other_" + std::to_string(g_random_int_range(0, 1000000));
    std::string renamed = name + " renamed;\"x\"";
    OtherDatabase() {
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE DATABASE \"" + name + "\"");
        PQfinish(admin);
    }
    ~OtherDatabase() {
        PGconn* admin = pg_connect();
        // A test may end under either name, so both are tried. Errors for the name that does not
        // exist are ignored.
        for (const std::string& n : {name, renamed}) {
            std::string quoted;
            // Doubles each quote inside the name, so "x" in the renamed form becomes ""x"" between
            // the outer quotes.
            for (char c : n) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            // The server does not drop a database marked as a template, and the alter test sets
            // that mark. It has to be cleared first in case the test stopped before doing so.
            PQclear(PQexec(admin, ("ALTER DATABASE \"" + quoted + "\" WITH IS_TEMPLATE false").c_str()));
            // FORCE ends sessions still connected to the database, which would otherwise make the
            // drop fail.
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + quoted + "\" WITH (FORCE)").c_str()));
        }
        PQfinish(admin);
    }
};

// Alters a second database, because PostgreSQL does not rename the one a session is connected to.
// It checks that equal or empty values yield no statement, that a full edit arrives on the server,
// and that the way back restores the first state.
TEST(DatabaseDdl, AlterDatabaseChangesOnlyWhatDiffers) {
    Fixture f;
    TempRole role("ddl db owner");
    // Declared after the role on purpose: it is destroyed first, so the database is gone before
    // the role that may own it is dropped.
    OtherDatabase other;
    auto loaded = f.database(other.name);
    // -1 is the server's value for no limit.
    ASSERT_EQ(attr(loaded.get(), "CONNECTION LIMIT"), "-1");
    ASSERT_EQ(attr(loaded.get(), "ALLOW_CONNECTIONS"), "true");
    ASSERT_EQ(attr(loaded.get(), "TABLESPACE"), "pg_default");
    // Another database's extensions are out of this connection's sight.
    EXPECT_FALSE(meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(loaded.get())), "EXTENSION"));

    Error error;
    auto same = edited_copy(loaded.get());
    EXPECT_EQ(to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), loaded.get(), same.get(), error.out())),
              std::vector<std::string>{});
    // Empty owner, template and tablespace are "unchanged", never OWNER TO "" nor a move.
    for (const char* key : {"OWNER", "TEMPLATE", "TABLESPACE", "ENCODING", "LC_COLLATE", "LC_CTYPE"}) set_attr(same.get(), key, "");
    EXPECT_EQ(to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), loaded.get(), same.get(), error.out())),
              std::vector<std::string>{});

    auto edited = edited_copy(loaded.get());
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), other.renamed.c_str());
    set_attr(edited.get(), "OWNER", role.name);
    set_attr(edited.get(), "CONNECTION LIMIT", "5");
    // This does not lock the test out, as its own connection is open on the scratch database.
    set_attr(edited.get(), "ALLOW_CONNECTIONS", "false");
    set_attr(edited.get(), "IS_TEMPLATE", "true");
    // The loaded value is pg_default, so the empty one differs as text but must not count as a
    // change. The search for TABLESPACE in the list and the value read back below both confirm it.
    set_attr(edited.get(), "TABLESPACE", "");
    corvane_brennic_meta_model_meta_object_set_comment(MO(edited.get()), kAwkwardComment);
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), loaded.get(), edited.get(), error.out()));
    ASSERT_FALSE(list.empty()) << (error ? error->message : "");
    // Only the start is compared, which is enough to show that the rename comes first and uses the
    // old name.
    EXPECT_EQ(list[0].rfind("ALTER DATABASE \"" + other.name + "\" RENAME TO ", 0), 0u) << joined(list);
    EXPECT_EQ(joined(list).find("TABLESPACE"), std::string::npos) << joined(list);
    EXPECT_EQ(f.run(list, false), "");

    // From here on the database answers to the new name only.
    auto again = f.database(other.renamed);
    EXPECT_EQ(attr(again.get(), "OWNER"), role.name);
    EXPECT_EQ(attr(again.get(), "CONNECTION LIMIT"), "5");
    EXPECT_EQ(attr(again.get(), "ALLOW_CONNECTIONS"), "false");
    EXPECT_EQ(attr(again.get(), "IS_TEMPLATE"), "true");
    EXPECT_EQ(attr(again.get(), "TABLESPACE"), "pg_default");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(again.get())), kAwkwardComment);
    EXPECT_EQ(to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), again.get(), edited.get(), error.out())),
              std::vector<std::string>{});

    // Back again: everything returns, the comment goes.
    auto back = edited_copy(loaded.get());
    corvane_brennic_meta_model_meta_object_set_comment(MO(back.get()), "");
    set_attr(back.get(), "OWNER", "postgres");
    EXPECT_EQ(f.run(to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), again.get(), back.get(), error.out())),
                    false),
              "");
    auto restored = f.database(other.name);
    // Compares with the state loaded at the beginning, not with fixed values, since encoding and
    // locale depend on how the test server was set up.
    for (const char* key : kGeneralKeys) EXPECT_EQ(attr(restored.get(), key), attr(loaded.get(), key)) << key;
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(restored.get())), "");
}

// What a database keeps from its creation, and values the server would misread, are refused with a
// message instead of being left out or passed on.
TEST(DatabaseDdl, AlterDatabaseRefusesWhatCannotChange) {
    Fixture f;
    // The connected database will do here, because no statement is expected and nothing is run.
    auto loaded = f.database(f.db.name());
    // The last limit starts with a digit: a parser that stops at the first other character would
    // read it as 1 and accept it. The whole text must be a number.
    const struct { const char* key; const char* value; } cases[] = {
        {"ENCODING", "SQL_ASCII"}, {"LC_COLLATE", "C.x"}, {"LC_CTYPE", "C.x"}, {"TEMPLATE", "template0"},
        {"CONNECTION LIMIT", "ten"}, {"CONNECTION LIMIT", "1; DROP DATABASE x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // A fresh copy for each case leaves exactly one value different, so the refusal can be put
        // down to that key.
        auto edited = edited_copy(loaded.get());
        set_attr(edited.get(), c.key, c.value);
        Error error;
        // Null is required, not an empty list, which would tell the caller that there is nothing
        // to change.
        EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), loaded.get(), edited.get(), error.out()), nullptr);
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->message), "");
    }
}

// EXTENSION is a comma-separated list of name=version. Compared with the loaded list, a new name
// is created, another version is an update and a missing name is dropped. The steps build on each
// other, and the server has to offer pg_trgm in versions 1.5 and 1.6.
TEST(DatabaseDdl, ExtensionsChangeByNameInTheConnectedDatabase) {
    Fixture f;
    auto loaded = f.database(f.db.name());
    // A new scratch database starts with plpgsql alone, and the later expectations count on that.
    ASSERT_EQ(attr(loaded.get(), "EXTENSION"), "plpgsql=1.0");
    Error error;
    auto edited = edited_copy(loaded.get());
    // An installed name without a version never changes it.
    set_attr(edited.get(), "EXTENSION", "plpgsql,pg_trgm=1.5");
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), loaded.get(), edited.get(), error.out()));
    EXPECT_EQ(list, std::vector<std::string>{"CREATE EXTENSION \"pg_trgm\" VERSION '1.5'"});
    EXPECT_EQ(f.run(list, false), "");
    EXPECT_EQ(f.db.exec("SELECT string_agg(extname || '=' || extversion, ',' ORDER BY extname) FROM pg_extension"), "pg_trgm=1.5,plpgsql=1.0");

    // Another version of an installed extension updates it to that version.
    auto older = f.database(f.db.name());
    // The database was read again after the first run, so the next difference starts from 1.5 as
    // installed.
    EXPECT_EQ(attr(older.get(), "EXTENSION"), "pg_trgm=1.5,plpgsql=1.0");
    auto newer = edited_copy(older.get());
    // The names stand in another order than in the loaded list. Only the version differs in
    // substance, so a single UPDATE is expected.
    set_attr(newer.get(), "EXTENSION", "plpgsql=1.0,pg_trgm=1.6");
    list = to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), older.get(), newer.get(), error.out()));
    EXPECT_EQ(list, std::vector<std::string>{"ALTER EXTENSION \"pg_trgm\" UPDATE TO '1.6'"});
    EXPECT_EQ(f.run(list, false), "");
    EXPECT_EQ(f.db.exec("SELECT string_agg(extname || '=' || extversion, ',' ORDER BY extname) FROM pg_extension"), "pg_trgm=1.6,plpgsql=1.0");

    auto with = f.database(f.db.name());
    EXPECT_EQ(attr(with.get(), "EXTENSION"), "pg_trgm=1.6,plpgsql=1.0");
    auto without = edited_copy(with.get());
    // Leaving pg_trgm out is the request to drop it; plpgsql stays because it is still named with
    // the same version.
    set_attr(without.get(), "EXTENSION", "plpgsql=1.0");
    list = to_vector(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), with.get(), without.get(), error.out()));
    EXPECT_EQ(list, std::vector<std::string>{"DROP EXTENSION \"pg_trgm\""});
    EXPECT_EQ(f.run(list, false), "");
    EXPECT_EQ(f.db.exec("SELECT string_agg(extname, ',') FROM pg_extension"), "plpgsql");

    // Another database's extensions cannot be reached from here.
    OtherDatabase other;
    auto far = f.database(other.name);
    auto far_edit = edited_copy(far.get());
    // CREATE EXTENSION acts on the database of the session, so a statement for this one would land
    // in the scratch database. The builder must refuse with null and an error.
    set_attr(far_edit.get(), "EXTENSION", "pg_trgm=1.6");
    EXPECT_EQ(corvane_brennic_contracts_database_ibuildable_alter_database(f.builder.get(), far.get(), far_edit.get(), error.out()), nullptr);
    EXPECT_TRUE(error);
}

// Creates a database with each general setting given and reads them back, apart from the template
// and the empty tablespace. Role before holder matters again: the new database belongs to the role
// and must be dropped before it.
TEST(DatabaseDdl, CreatedDatabaseHasTheAskedSettings) {
    Fixture f;
    TempRole role("ddl creator");
    OtherDatabase holder;  // only its names are used, for the clean-up
    PGconn* admin = pg_connect();
    // The constructor of holder has already created a database of that name, which must go before
    // the test can create its own.
    pg_exec(admin, "DROP DATABASE \"" + holder.name + "\"");
    PQfinish(admin);

    auto wanted = adopt(corvane_brennic_meta_model_meta_database_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(wanted.get()), holder.name.c_str());
    set_attr(wanted.get(), "OWNER", role.name);
    set_attr(wanted.get(), "ENCODING", "UTF8");
    // PostgreSQL accepts a locale or encoding other than the template's only when copying
    // template0, so the C locale below depends on this choice.
    set_attr(wanted.get(), "TEMPLATE", "template0");
    set_attr(wanted.get(), "LC_COLLATE", "C");
    set_attr(wanted.get(), "LC_CTYPE", "C");
    set_attr(wanted.get(), "TABLESPACE", "");
    set_attr(wanted.get(), "CONNECTION LIMIT", "3");
    set_attr(wanted.get(), "ALLOW_CONNECTIONS", "true");
    set_attr(wanted.get(), "IS_TEMPLATE", "false");
    corvane_brennic_meta_model_meta_object_set_comment(MO(wanted.get()), kAwkwardComment);
    Error error;
    auto list = to_vector(corvane_brennic_contracts_database_ibuildable_create_database(f.builder.get(), wanted.get(), TRUE, error.out()));
    // The settings fit into one CREATE DATABASE; the comment has no clause there and needs a
    // statement of its own.
    ASSERT_EQ(list.size(), 2u) << joined(list);
    // CREATE DATABASE cannot run inside a transaction: the list runs statement by statement.
    EXPECT_EQ(f.run(list, false), "");
    auto read = f.database(holder.name);
    EXPECT_EQ(attr(read.get(), "OWNER"), role.name);
    EXPECT_EQ(attr(read.get(), "ENCODING"), "UTF8");
    EXPECT_EQ(attr(read.get(), "LC_COLLATE"), "C");
    EXPECT_EQ(attr(read.get(), "LC_CTYPE"), "C");
    EXPECT_EQ(attr(read.get(), "CONNECTION LIMIT"), "3");
    EXPECT_EQ(attr(read.get(), "ALLOW_CONNECTIONS"), "true");
    EXPECT_EQ(attr(read.get(), "IS_TEMPLATE"), "false");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(read.get())), kAwkwardComment);
}
