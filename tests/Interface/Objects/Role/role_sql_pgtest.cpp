// The role maker against the test server: the statements turn the loaded role into the edited one
// (read back equal), a CREATEROLE admin who is no superuser can save a comment, and a new password
// reaches the server only as a SCRAM verifier, never in the preview or a log.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <map>
#include <string>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_actions_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_actions_postgre_sql.hpp"
#include "Providers/Contracts/server.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace meta = corvane::brennic::meta;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Role = CorvaneBrennicMetaModelMetaRole;
using Map = std::map<std::string, std::string>;

// A scratch database doesn't isolate roles, which are cluster-wide, so the random number does. The
// space makes each name need quoting.
std::string unique(const std::string& stem) { return stem + " " + std::to_string(g_random_int_range(0, 100000000)); }
// Quotes an SQL identifier by doubling the quotes inside it: role "q" 7 becomes "role ""q"" 7",
// outer quotes included.
std::string q(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

Ref<Conn> connect_as(const std::string& database, const std::string& user) {
    auto conn = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), "Local test");
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), user.c_str());
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    Error error;
    // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void. After
    // a failure the connection is still returned, unopened.
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out())) << (error ? error->message : "");
    return conn;
}

// Cluster-wide roles of one test, dropped at its end (what they own goes with the scratch database).
struct Roles {
    // The destructor's body runs before the members are destroyed, so db is still connected while
    // the roles are dropped.
    std::vector<std::string> names;
    ScratchDb db{"role"};
    ~Roles() {
        PGconn* admin = pg_connect();
        // A role can't be dropped while it owns objects or holds privileges. DROP OWNED reaches
        // the current database and shared objects, so it goes through the scratch connection,
        // before DROP ROLE. Results are ignored on purpose: after a rename both names are listed
        // and one of them no longer exists.
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            PQclear(PQexec(db.conn(), ("DROP OWNED BY " + q(*it) + " CASCADE").c_str()));
            PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + q(*it)).c_str()));
        }
        PQfinish(admin);
    }
    std::string make(const std::string& stem, const std::string& options = "") {
        // Listed before it is created, so the cleanup knows the name whatever CREATE ROLE does.
        names.push_back(unique(stem));
        PGconn* admin = pg_connect();
        pg_exec(admin, "CREATE ROLE " + q(names.back()) + " " + options);
        PQfinish(admin);
        return names.back();
    }
};

// The role starts with its name alone; the adapter reads the rest from the server through conn.
Ref<Role> fill(Conn* conn, const std::string& name) {
    auto role = adopt(corvane_brennic_meta_model_meta_role_new_with_names("", "", name.c_str(), ""));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_role(adapter.get(), role.get(), error.out()))
        << (error ? error->message : "");
    return role;
}

// Copies into a sorted std::map, so two maps compare equal whatever order the hash maps iterate
// in. Gee's iterator hands out owned strings, which the CStrings hold.
Map as_map(GeeHashMap* map) {
    Map out;
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(map));
    while (gee_map_iterator_next(it)) {
        CString k(static_cast<gchar*>(gee_map_iterator_get_key(it)));
        CString v(static_cast<gchar*>(gee_map_iterator_get_value(it)));
        out[k.get()] = v.get();
    }
    g_object_unref(it);
    return out;
}

// The maker's statements for (before, after), all three kinds, run in one transaction.
std::string save(Conn* conn, Role* before, Role* after, bool run = true) {
    auto maker = adopt(corvane_interface_objects_role_actions_postgre_sql_new());
    auto* actions = CORVANE_INTERFACE_OBJECTS_IROLE_ACTIONS(maker.get());
    corvane_interface_objects_irole_actions_initialize(actions, conn, "", "", nullptr, nullptr);
    Error error;
    // FALSE asks for the statements to run; TRUE would give the preview with the password masked.
    StrV info(corvane_interface_objects_irole_actions_build_roleinfo_sql(actions, before, after, FALSE, error.out()));
    EXPECT_TRUE(info) << (error ? error->message : "");
    StrV relation(corvane_interface_objects_irole_actions_build_relation_sql(actions, before, after, error.out()));
    StrV privilege(corvane_interface_objects_irole_actions_build_privilege_sql(actions, before, after, error.out()));
    if (!info || !relation || !privilege) return error ? error->message : "refused";
    std::string failure;
    // Role first, then memberships, then privileges, each list in its own run call. A failure is
    // added to the result and the next list still runs, so several messages can be joined.
    for (gchar** list : {info.get(), relation.get(), privilege.get()}) {
        if (!run) continue;
        Error e;
        if (!corvane_brennic_helpers_statement_list_run(conn, list, TRUE, nullptr, e.out())) failure += e ? e->message : "failed";
    }
    return failure;
}

// Works on the copy as_map makes, so the role keeps its OID.
Map attributes_without_oid(Role* role) {
    Map a = as_map(corvane_brennic_meta_model_meta_object_get_attributes(MO(role)));
    a.erase("OID");
    return a;
}

}  // namespace

TEST(RoleMaker, TheScriptTurnsTheLoadedRoleIntoTheEditedOne) {
    Roles r;
    // The quotes in the name test identifier quoting, and a limit of 2 differs from PostgreSQL's
    // default of -1, so the load must really have read it.
    std::string target = r.make("role \"q\"", "NOLOGIN CONNECTION LIMIT 2");
    std::string g1 = r.make("grp one"), g2 = r.make("grp two"), m1 = r.make("mem one"), m2 = r.make("mem two");
    PGconn* admin = pg_connect();
    // Memberships in both directions: target is a member of g1, and m1 is a member of target with
    // the admin option.
    pg_exec(admin, "GRANT " + q(g1) + " TO " + q(target));
    pg_exec(admin, "GRANT " + q(target) + " TO " + q(m1) + " WITH ADMIN OPTION");
    PQfinish(admin);
    // A semicolon in the name would cut a statement in two if the script were split at each one.
    r.db.exec("CREATE TABLE \"t;1\" (id int)");
    r.db.exec("CREATE SCHEMA \"s q\"");
    r.db.exec("GRANT SELECT, INSERT ON \"t;1\" TO " + q(target));
    r.db.exec("GRANT USAGE ON SCHEMA \"s q\" TO " + q(target) + " WITH GRANT OPTION");
    auto conn = connect_as(r.db.name(), "postgres");

    auto before = fill(conn.get(), target);
    GeeHashMap* a0 = corvane_brennic_meta_model_meta_object_get_attributes(MO(before.get()));
    EXPECT_EQ(meta::map_get(a0, "LOGIN"), "false");
    EXPECT_EQ(meta::map_get(a0, "CONNECTION_LIMIT"), "2");
    // A relation's key is group=member and its value is the admin option, so target stands on the
    // right for g1 and on the left for m1.
    EXPECT_EQ(as_map(corvane_brennic_meta_model_meta_role_get_relations(before.get())),
              (Map{{g1 + "=" + target, "false"}, {target + "=" + m1, "true"}}));
    // Titles leave names with a space or semicolon unquoted; the last test shows what dots do to
    // them.
    const std::string table_key = "TABLE=" + r.db.name() + ".public.t;1", schema_key = "SCHEMA=" + r.db.name() + ".s q";
    EXPECT_EQ(as_map(corvane_brennic_meta_model_meta_role_get_privileges(before.get())),
              (Map{{table_key, "SELECT=false,INSERT=false"}, {schema_key, "USAGE=true"}}));

    // The edit: a new name, flags, limit, expiry, comment, memberships and privileges.
    auto after = adopt(CORVANE_BRENNIC_META_MODEL_META_ROLE(corvane_brennic_meta_model_meta_object_clone(MO(before.get()))));
    const std::string renamed = target + " 'new'";
    // Listed beside the old name before the rename runs, so the cleanup finds the role whether or
    // not it succeeded.
    r.names.push_back(renamed);
    corvane_brennic_meta_model_meta_object_set_name(MO(after.get()), renamed.c_str());
    GeeHashMap* a = corvane_brennic_meta_model_meta_object_get_attributes(MO(after.get()));
    meta::map_set(a, "CREATE_DATABASE", "true");
    meta::map_set(a, "INHERIT", "false");
    meta::map_set(a, "LOGIN", "true");
    meta::map_set(a, "CONNECTION_LIMIT", "7");
    meta::map_set(a, "VALID_UNTIL", "2031-02-03T04:05:06Z");
    meta::map_set(a, "COMMENT", "it's; ours");
    GeeHashMap* rel = corvane_brennic_meta_model_meta_role_get_relations(after.get());
    // The old keys hold the old name, so the map is rebuilt. Against the loaded state g1 goes, g2
    // comes with the admin option, m2 joins, and m1 stays a member but loses its admin option.
    gee_abstract_map_clear(GEE_ABSTRACT_MAP(rel));
    meta::map_set(rel, (g2 + "=" + renamed).c_str(), "true");
    meta::map_set(rel, (renamed + "=" + m1).c_str(), "false");
    meta::map_set(rel, (renamed + "=" + m2).c_str(), "false");
    GeeHashMap* priv = corvane_brennic_meta_model_meta_role_get_privileges(after.get());
    // SELECT gains the grant option, INSERT goes and UPDATE comes. On the schema USAGE keeps the
    // privilege but loses its grant option, and the database is an object the loaded role had no
    // entry for.
    meta::map_set(priv, table_key.c_str(), "SELECT=true,UPDATE=false");
    meta::map_set(priv, schema_key.c_str(), "CREATE=false,USAGE=false");
    meta::map_set(priv, ("DATABASE=" + r.db.name()).c_str(), "TEMPORARY=false");

    EXPECT_EQ(save(conn.get(), before.get(), after.get()), "");
    auto again = fill(conn.get(), renamed);
    // The values are compared as text, so the expiry's form and the order of privileges in a value
    // must match what the load writes.
    EXPECT_EQ(attributes_without_oid(again.get()), attributes_without_oid(after.get()));
    EXPECT_EQ(as_map(corvane_brennic_meta_model_meta_role_get_relations(again.get())), as_map(rel));
    EXPECT_EQ(as_map(corvane_brennic_meta_model_meta_role_get_privileges(again.get())), as_map(priv));
    // Nothing is left to do.
    auto maker = adopt(corvane_interface_objects_role_actions_postgre_sql_new());
    Error error;
    // Both roles now hold the same relations. The result has to be an empty list and not null,
    // since null stands for a refusal.
    StrV none(corvane_interface_objects_irole_actions_build_relation_sql(CORVANE_INTERFACE_OBJECTS_IROLE_ACTIONS(maker.get()), again.get(), after.get(),
                                                                       error.out()));
    ASSERT_TRUE(none);
    EXPECT_EQ(none.get()[0], nullptr);
}

TEST(RoleMaker, ACreateRoleAdminWhoIsNoSuperuserCanSaveAComment) {
    Roles r;
    std::string admin_role = r.make("admin", "LOGIN CREATEROLE");
    // Made through the test's own admin connection, so admin_role is not the one that created it.
    std::string target = r.make("target", "NOLOGIN");
    // From here the load and the save run as admin_role. PostgreSQL keeps pg_authid from ordinary
    // roles, so neither can depend on reading it.
    auto conn = connect_as(r.db.name(), admin_role);
    auto before = fill(conn.get(), target);
    auto after = adopt(CORVANE_BRENNIC_META_MODEL_META_ROLE(corvane_brennic_meta_model_meta_object_clone(MO(before.get()))));
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(after.get())), "COMMENT", "kept by the admin");
    EXPECT_EQ(save(conn.get(), before.get(), after.get()), "");
    // Roles are shared objects, so their comments are read with shobj_description and not
    // obj_description. The check uses the scratch connection, not the admin's.
    EXPECT_EQ(r.db.exec("SELECT shobj_description(oid, 'pg_authid') FROM pg_roles WHERE rolname = '" + target + "'"), "kept by the admin");
}

TEST(RoleMaker, APasswordReachesTheServerOnlyAsAScramVerifier) {
    Roles r;
    std::string target = r.make("login", "LOGIN");
    // The semicolon and both kinds of quote test splitting and quoting; the random tail makes the
    // text distinct enough to search for in scripts and logs.
    const std::string password = "pa;ss'w\"ord-" + std::to_string(g_random_int());
    test::TempDir logs;
    // Logging starts before the connection opens, so the load and the save fall within what the
    // logs could hold.
    corvane_brennic_foundation_logging_service_initialize("org.gnome.Corvane", 0, logs.path().c_str(), 1048576);
    auto conn = connect_as(r.db.name(), "postgres");
    auto before = fill(conn.get(), target);
    auto after = adopt(CORVANE_BRENNIC_META_MODEL_META_ROLE(corvane_brennic_meta_model_meta_object_clone(MO(before.get()))));
    corvane_brennic_meta_model_meta_role_set_password(after.get(), password.c_str());

    // The preview masks it.
    auto maker = adopt(corvane_interface_objects_role_actions_postgre_sql_new());
    auto* actions = CORVANE_INTERFACE_OBJECTS_IROLE_ACTIONS(maker.get());
    corvane_interface_objects_irole_actions_initialize(actions, conn.get(), "", "", nullptr, nullptr);
    Error error;
    StrV masked(corvane_interface_objects_irole_actions_build_roleinfo_sql(actions, before.get(), after.get(), TRUE, error.out()));
    ASSERT_TRUE(masked);
    CString preview(g_strjoinv("\n", masked.get()));
    EXPECT_NE(std::string(preview.get()).find("PASSWORD '********'"), std::string::npos) << preview.get();
    EXPECT_EQ(std::string(preview.get()).find(password), std::string::npos);
    // The statement to run carries the verifier only.
    StrV real(corvane_interface_objects_irole_actions_build_roleinfo_sql(actions, before.get(), after.get(), FALSE, error.out()));
    ASSERT_TRUE(real) << (error ? error->message : "");
    CString script(g_strjoinv("\n", real.get()));
    // The opening quote is part of the search, so the verifier must be the start of the password
    // literal. PostgreSQL stores a value already in this form as it is instead of hashing it
    // again.
    EXPECT_NE(std::string(script.get()).find("PASSWORD 'SCRAM-SHA-256$"), std::string::npos) << script.get();
    EXPECT_EQ(std::string(script.get()).find(password), std::string::npos);

    // save uses a maker of its own and builds the statements again, so the stored value is checked
    // by its prefix and by a login, not against the script above.
    EXPECT_EQ(save(conn.get(), before.get(), after.get()), "");
    // Shut down before the log files are read at the end.
    corvane_brennic_foundation_logging_service_shutdown();
    // pg_authid holds the verifier itself; pg_roles would show asterisks in its place.
    std::string stored = r.db.exec("SELECT rolpassword FROM pg_authid WHERE rolname = '" + target + "'");
    EXPECT_EQ(stored.rfind("SCRAM-SHA-256$", 0), 0u) << stored;
    // The verifier is the password's: the server checks it on a password login over TCP.
    PGconn* admin = pg_connect();
    // CREATE ROLE has no IF NOT EXISTS, so the block swallows the duplicate error when the role is
    // already there. It is not listed in Roles and stays after the test.
    pg_exec(admin, "DO $$ BEGIN CREATE ROLE corvane_password NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    pg_exec(admin, "GRANT corvane_password TO " + q(target));
    PQfinish(admin);
    // libpq reads the two arrays in parallel up to the null keyword. port is a named string
    // because values keeps a pointer into it.
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    std::string port = std::to_string(pg_server().port);
    const char* values[] = {"127.0.0.1", port.c_str(), "postgres", target.c_str(), password.c_str(), nullptr};
    PGconn* login = PQconnectdbParams(keys, values, 0);
    EXPECT_EQ(PQstatus(login), CONNECTION_OK) << PQerrorMessage(login);
    PQfinish(login);
    // No log holds it.
    GDir* dir = g_dir_open(logs.path().c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    while (const char* name = g_dir_read_name(dir)) EXPECT_EQ(read_file(logs.file(name)).find(password), std::string::npos) << name;
    g_dir_close(dir);
}

TEST(RoleMaker, ANewUserIsCreatedWithLoginAndItsPassword) {
    Roles r;
    auto conn = connect_as(r.db.name(), "postgres");
    const std::string name = unique("new user");
    // Listed by hand, since make() would create the role and here the maker has to.
    r.names.push_back(name);
    // Both users start out the same and nameless, and just the new one gets a name: this is a
    // creation and not a rename.
    auto old_user = adopt(corvane_brennic_meta_model_meta_user_new_with_names("", "", "", "login"));
    auto new_user = adopt(corvane_brennic_meta_model_meta_user_new_with_names("", "", "", "login"));
    corvane_brennic_meta_model_meta_object_set_name(MO(new_user.get()), name.c_str());
    GeeHashMap* a = corvane_brennic_meta_model_meta_object_get_attributes(MO(new_user.get()));
    meta::map_set(a, "CONNECTION_LIMIT", "3");
    meta::map_set(a, "COMMENT", "new");
    corvane_brennic_meta_model_meta_user_set_password(new_user.get(), "secret");
    auto maker = adopt(corvane_interface_objects_user_actions_postgre_sql_new());
    auto* actions = CORVANE_INTERFACE_OBJECTS_IUSER_ACTIONS(maker.get());
    corvane_interface_objects_iuser_actions_initialize(actions, conn.get(), "", "", nullptr, nullptr);
    Error error;
    StrV list(corvane_interface_objects_iuser_actions_build_userinfo_sql(actions, old_user.get(), new_user.get(), FALSE, error.out()));
    ASSERT_TRUE(list) << (error ? error->message : "");
    ASSERT_TRUE(corvane_brennic_helpers_statement_list_run(conn.get(), list.get(), TRUE, nullptr, error.out())) << (error ? error->message : "");
    // The cast to text gives "true" where a plain boolean would read "t". The first 14 characters
    // of the password are exactly "SCRAM-SHA-256$", which leaves out the salt and keys that
    // follow.
    EXPECT_EQ(r.db.exec("SELECT rolcanlogin::text || ' ' || rolconnlimit || ' ' || left(rolpassword, 14) || ' ' || "
                        "shobj_description(oid, 'pg_authid') FROM pg_authid WHERE rolname = '" + name + "'"),
              "true 3 SCRAM-SHA-256$ new");
    // Lock and unlock act at once.
    ASSERT_TRUE(corvane_interface_objects_iuser_actions_lock_meta_user(actions, name.c_str(), error.out()));
    EXPECT_EQ(r.db.exec("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = '" + name + "'"), "false");
    ASSERT_TRUE(corvane_interface_objects_iuser_actions_unlock_meta_user(actions, name.c_str(), error.out()));
    EXPECT_EQ(r.db.exec("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = '" + name + "'"), "true");
    // The contract's rename and delete, names quoted.
    const std::string renamed = name + " \"x\"";
    // The old name stays listed as well; the cleanup passes over names that are gone.
    r.names.push_back(renamed);
    ASSERT_TRUE(corvane_interface_objects_iuser_actions_rename_meta_user(actions, name.c_str(), renamed.c_str(), error.out()))
        << (error ? error->message : "");
    EXPECT_EQ(r.db.exec("SELECT count(*) FROM pg_roles WHERE rolname = '" + renamed + "'"), "1");
    ASSERT_TRUE(corvane_interface_objects_iuser_actions_delete_meta_user(actions, renamed.c_str(), error.out())) << (error ? error->message : "");
    EXPECT_EQ(r.db.exec("SELECT count(*) FROM pg_roles WHERE rolname = '" + renamed + "'"), "0");
}

TEST(RoleMaker, ObjectNamesHoldingDotsAreQuotedInTheirTitles) {
    Roles r;
    std::string target = r.make("dotted");
    // A dot inside a name looks like the separator in a title, and the sequence's name q"s holds a
    // quote that has to be doubled.
    r.db.exec("CREATE SCHEMA \"d.ot\"; CREATE TABLE \"d.ot\".\"t.x\" (id int); CREATE SEQUENCE \"d.ot\".\"q\"\"s\"");
    r.db.exec("GRANT USAGE ON SCHEMA \"d.ot\" TO " + q(target) + "; GRANT SELECT ON \"d.ot\".\"t.x\" TO " + q(target) +
              "; GRANT USAGE ON SEQUENCE \"d.ot\".\"q\"\"s\" TO " + q(target));
    auto conn = connect_as(r.db.name(), "postgres");
    auto before = fill(conn.get(), target);
    // Unquoted, the title would end in d.ot.t.x, and nothing would tell where the schema stops and
    // the table begins.
    const std::string table_key = "TABLE=" + r.db.name() + ".\"d.ot\".\"t.x\"";
    // The sequence's title has no database in front, unlike those of the table and the schema.
    EXPECT_EQ(as_map(corvane_brennic_meta_model_meta_role_get_privileges(before.get())),
              (Map{{table_key, "SELECT=false"}, {"SCHEMA=" + r.db.name() + ".\"d.ot\"", "USAGE=false"}, {"SEQUENCE=\"d.ot\".\"q\"\"s\"", "USAGE=false"}}));
    // Each title names its object again: everything revoked, nothing is left.
    auto after = adopt(CORVANE_BRENNIC_META_MODEL_META_ROLE(corvane_brennic_meta_model_meta_object_clone(MO(before.get()))));
    // The clone's map is emptied while before keeps its three entries, so the maker has just their
    // titles to build the revokes from. A title read back wrongly would fail the save or leave its
    // privilege in place.
    gee_abstract_map_clear(GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_role_get_privileges(after.get())));
    EXPECT_EQ(save(conn.get(), before.get(), after.get()), "");
    auto again = fill(conn.get(), target);
    EXPECT_TRUE(as_map(corvane_brennic_meta_model_meta_role_get_privileges(again.get())).empty());
}
