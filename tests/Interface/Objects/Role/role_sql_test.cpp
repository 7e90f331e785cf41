// The role and user SQL makers on meta objects: each edit of a role becomes the exact statements
// that carry the loaded role into the edited one, names quoted and texts as literals.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_fill.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_actions_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_actions_postgre_sql.hpp"

using namespace corvane;
namespace meta = corvane::brennic::meta;
namespace roles = corvane::ui::roles;

namespace {

// Checks that the difference between two role objects becomes an exact list of SQL statements,
// using a null connection. Most tests build a baseline with loaded, derive a changed copy with
// edited, and hand both to all_statements, which collects the role's own changes, then its
// memberships, then its privileges. Whole lists are compared, so the order of statements and the
// absence of extra ones count as much as their text. The remaining tests call the smaller pieces
// directly: refusals, single grants, title quoting, ACL translation and the makers' C functions.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Role = CorvaneBrennicMetaModelMetaRole;
using Map = std::map<std::string, std::string>;

// A role as the filler leaves it: every flag written, limit -1, no comment.
Ref<Role> loaded(const std::string& name) {
    auto r = adopt(corvane_brennic_meta_model_meta_role_new_with_names("db", "", name.c_str(), ""));
    // The map returned here is the role's own, so writing into it changes the role.
    GeeHashMap* a = corvane_brennic_meta_model_meta_object_get_attributes(MO(r.get()));
    for (const char* k : {"SUPER_USER", "CREATE_DATABASE", "CREATE_ROLE", "LOGIN", "REPLICATION", "BYPASS"}) meta::map_set(a, k, "false");
    // The one flag that starts on. The inherit case therefore switches it off and expects
    // NOINHERIT, while the other cases leave it equal on both sides and must not restate it.
    meta::map_set(a, "INHERIT", "true");
    meta::map_set(a, "CONNECTION_LIMIT", "-1");
    meta::map_set(a, "COMMENT", "");
    // No VALID_UNTIL key is written, so a role from here has no expiry at all. A test that needs
    // one adds it to the baseline before copying.
    meta::map_set(a, "OID", "16384");
    return r;
}

// A copy of `role` as the information page writes it (no OID), with `name`, attributes, relations
// and privileges replaced where given.
Ref<Role> edited(Role* role, const std::string& name, const Map& attrs = {}, const Map* relations = nullptr, const Map* privileges = nullptr) {
    // Starting from a clone keeps whatever the caller does not replace equal to the baseline, so
    // the expected statements come only from the arguments given.
    auto e = adopt(CORVANE_BRENNIC_META_MODEL_META_ROLE(corvane_brennic_meta_model_meta_object_clone(MO(role))));
    corvane_brennic_meta_model_meta_object_set_name(MO(e.get()), name.c_str());
    GeeHashMap* a = corvane_brennic_meta_model_meta_object_get_attributes(MO(e.get()));
    // Attributes are laid over the cloned ones: a key missing from attrs keeps its loaded value.
    // Relations and privileges below are replaced as a whole, so a row missing there counts as
    // removed.
    for (auto& [k, v] : attrs) meta::map_set(a, k.c_str(), v.c_str());
    // A null pointer leaves the clone's map alone, while a pointer to an empty map empties it. The
    // removal cases depend on that difference.
    if (relations) {
        GeeHashMap* m = corvane_brennic_meta_model_meta_role_get_relations(e.get());
        // map_set adds or overwrites a key but takes none away, so without the clear a row carried
        // over from the baseline would survive and no REVOKE would be due.
        gee_abstract_map_clear(GEE_ABSTRACT_MAP(m));
        for (auto& [k, v] : *relations) meta::map_set(m, k.c_str(), v.c_str());
    }
    if (privileges) {
        GeeHashMap* m = corvane_brennic_meta_model_meta_role_get_privileges(e.get());
        gee_abstract_map_clear(GEE_ABSTRACT_MAP(m));
        for (auto& [k, v] : *privileges) meta::map_set(m, k.c_str(), v.c_str());
    }
    return e;
}

// Adds rows without clearing first, unlike edited. The tests use it on a role fresh from loaded,
// before that role is cloned.
void set_map(GeeHashMap* m, const Map& values) {
    for (auto& [k, v] : values) meta::map_set(m, k.c_str(), v.c_str());
}

// Runs the three makers into one list and expects them all to succeed, so a refusal has to be
// tested by calling a maker directly. With masked left true, a password appears as asterisks and
// needs no connection.
std::vector<std::string> all_statements(Role* before, Role* after, bool masked = true) {
    roles::Statements out;
    GError* error = nullptr;
    // The && chain stops at the first failure, so no maker is called with an error already set.
    // The role's own statements come first because they may hold the rename, and the later GRANT
    // and REVOKE statements use the new name.
    bool ok = roles::info_statements(nullptr, before, after, false, masked, out, &error) && roles::relation_statements(before, after, out, &error) &&
              roles::privilege_statements(before, after, out, &error);
    // A maker could fail without setting an error, hence the check before reading the message. The
    // expectation does not stop the test: the statements gathered so far are still returned and
    // compared.
    EXPECT_TRUE(ok) << (error ? error->message : "");
    g_clear_error(&error);
    return out;
}

using List = std::vector<std::string>;

}  // namespace

// One edit of a role loaded as r1: name is the name after the edit, attrs holds only the
// attributes that differ, and expected is the full list, empty when nothing should run.
struct InfoCase {
    const char* what;
    std::string name;
    Map attrs;
    List expected;
};

TEST(RoleSql, EachEditOfTheRoleItselfBecomesOnlyWhatChanged) {
    // Values are compared by meaning, not as text: "TRUE" differs from the loaded "false" but also
    // reads as off, so no statement follows. Flags that change together share one ALTER ROLE, with
    // CREATEDB before LOGIN. Names double their double quotes and literals double their single
    // quotes, so it's becomes 'it''s' while the semicolon and double quotes of the same comment
    // stay as they are.
    const std::vector<InfoCase> cases = {
        {"nothing changed", "r1", {}, {}},
        {"superuser alone", "r1", {{"SUPER_USER", "true"}}, {"ALTER ROLE \"r1\" WITH SUPERUSER"}},
        {"create database alone", "r1", {{"CREATE_DATABASE", "true"}}, {"ALTER ROLE \"r1\" WITH CREATEDB"}},
        {"create role alone", "r1", {{"CREATE_ROLE", "true"}}, {"ALTER ROLE \"r1\" WITH CREATEROLE"}},
        {"inherit off alone", "r1", {{"INHERIT", "false"}}, {"ALTER ROLE \"r1\" WITH NOINHERIT"}},
        {"login alone", "r1", {{"LOGIN", "true"}}, {"ALTER ROLE \"r1\" WITH LOGIN"}},
        {"replication alone", "r1", {{"REPLICATION", "true"}}, {"ALTER ROLE \"r1\" WITH REPLICATION"}},
        {"bypass alone", "r1", {{"BYPASS", "true"}}, {"ALTER ROLE \"r1\" WITH BYPASSRLS"}},
        {"only exactly true is on", "r1", {{"SUPER_USER", "TRUE"}}, {}},
        {"two flags in one statement", "r1", {{"CREATE_DATABASE", "true"}, {"LOGIN", "true"}}, {"ALTER ROLE \"r1\" WITH CREATEDB LOGIN"}},
        {"rename first", "r 2", {{"LOGIN", "true"}}, {"ALTER ROLE \"r1\" RENAME TO \"r 2\"", "ALTER ROLE \"r 2\" WITH LOGIN"}},
        {"a name with quotes", "role \"q\"", {}, {"ALTER ROLE \"r1\" RENAME TO \"role \"\"q\"\"\""}},
        {"comment set", "r1", {{"COMMENT", "it's; \"ours\""}}, {"COMMENT ON ROLE \"r1\" IS 'it''s; \"ours\"'"}},
        {"connection limit", "r1", {{"CONNECTION_LIMIT", "5"}}, {"ALTER ROLE \"r1\" WITH CONNECTION LIMIT 5"}},
        {"empty limit is unchanged", "r1", {{"CONNECTION_LIMIT", ""}}, {}},
        {"expiry with a quote", "r1", {{"VALID_UNTIL", "2031-01-01' SUPERUSER"}}, {"ALTER ROLE \"r1\" WITH VALID UNTIL '2031-01-01'' SUPERUSER'"}},
        {"empty expiry is unchanged", "r1", {{"VALID_UNTIL", ""}}, {}},
        {"password with login, masked", "r1", {{"LOGIN", "true"}}, {"ALTER ROLE \"r1\" WITH LOGIN", "ALTER ROLE \"r1\" PASSWORD '********'"}},
    };
    for (const auto& c : cases) {
        auto before = loaded("r1");
        auto after = edited(before.get(), c.name, c.attrs);
        // The password is set through its own function and not through the attribute map, so the
        // table cannot carry it. The case is recognised by its label starting with "password";
        // under another label no password would be set and its second expected statement would be
        // missing.
        if (std::string(c.what).starts_with("password")) corvane_brennic_meta_model_meta_role_set_password(after.get(), "s3cr'et");
        EXPECT_EQ(all_statements(before.get(), after.get()), c.expected) << c.what;
    }
}

// An empty VALID_UNTIL means no expiry. It is written as 'infinity' only where the loaded role had
// a real date, since a role with 'infinity' or with no expiry already never expires.
TEST(RoleSql, AClearedExpiryNeverExpires) {
    struct Case {
        const char* what;
        std::string before;  // "" for a role without one
        Map after;
        List expected;
    };
    const std::vector<Case> cases = {
        {"a date cleared", "2031-01-01T00:00:00Z", {{"VALID_UNTIL", ""}}, {"ALTER ROLE \"r1\" WITH VALID UNTIL 'infinity'"}},
        {"a date left as it is", "2031-01-01T00:00:00Z", {}, {}},
        {"a date changed", "2031-01-01T00:00:00Z", {{"VALID_UNTIL", "2032-02-02"}}, {"ALTER ROLE \"r1\" WITH VALID UNTIL '2032-02-02'"}},
        {"infinity cleared is unchanged", "infinity", {{"VALID_UNTIL", ""}}, {}},
        {"none cleared is unchanged", "", {{"VALID_UNTIL", ""}}, {}},
    };
    for (const auto& c : cases) {
        auto before = loaded("r1");
        // For an empty before the key stays absent instead of being set to an empty text, which is
        // how loaded leaves a role without expiry.
        if (!c.before.empty()) meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(before.get())), "VALID_UNTIL", c.before.c_str());
        // The temporary Ref from edited lives until the end of the full expression, so the raw
        // pointer stays valid throughout the call.
        EXPECT_EQ(all_statements(before.get(), edited(before.get(), "r1", c.after).get()), c.expected) << c.what;
    }
}

TEST(RoleSql, CommentsAndPasswordsFollowTheirRules) {
    // A cleared comment becomes NULL; an unchanged one is not restated.
    auto before = loaded("r1");
    // Set before any copy is taken, so each copy below starts with "old" and yields a COMMENT
    // statement only where it changes that text.
    meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(before.get())), "COMMENT", "old");
    EXPECT_EQ(all_statements(before.get(), edited(before.get(), "r1", {{"COMMENT", ""}}).get()), List{"COMMENT ON ROLE \"r1\" IS NULL"});
    EXPECT_EQ(all_statements(before.get(), edited(before.get(), "r1").get()), List{});
    // A password without login, or left empty, is not written.
    auto nologin = edited(before.get(), "r1");
    // LOGIN is still "false" in this copy, which is why the password leads to no statement.
    corvane_brennic_meta_model_meta_role_set_password(nologin.get(), "pw");
    EXPECT_EQ(all_statements(before.get(), nologin.get()), List{});
    // Unmasked and without a connection, a password change is refused rather than sent in clear.
    auto login = edited(before.get(), "r1", {{"LOGIN", "true"}});
    corvane_brennic_meta_model_meta_role_set_password(login.get(), "pw");
    roles::Statements out;
    GError* error = nullptr;
    // The null connection and the false for masked together cause the refusal. With masking on,
    // the same edit succeeds, as the password case of the first table shows.
    EXPECT_FALSE(roles::info_statements(nullptr, before.get(), login.get(), false, false, out, &error));
    ASSERT_NE(error, nullptr);
    g_clear_error(&error);
    // The list may already hold statements made before the refusal, such as the one for LOGIN, so
    // it need not be empty. The search is for the password followed by its closing quote, as it
    // would stand in a literal.
    for (const auto& s : out) EXPECT_EQ(s.find("pw'"), std::string::npos) << s;
}

// Calls info_statements itself because all_statements expects success. A name of two blanks counts
// as no name, and a limit must be a whole number from its first character to its last: "5; DROP
// ROLE x" starts with a digit and "1.5" is a number, yet both are refused.
TEST(RoleSql, BadInputIsRefusedWithItsReason) {
    auto before = loaded("r1");
    struct Bad { const char* what; Ref<Role> after; };
    const std::vector<Bad> cases = {
        {"no name", edited(before.get(), "  ")},
        {"limit not a number", edited(before.get(), "r1", {{"CONNECTION_LIMIT", "5; DROP ROLE x"}})},
        {"limit with a fraction", edited(before.get(), "r1", {{"CONNECTION_LIMIT", "1.5"}})},
    };
    for (const auto& c : cases) {
        roles::Statements out;
        // Declared inside the loop so that it is null at the start of each call, as GError
        // reporting requires.
        GError* error = nullptr;
        EXPECT_FALSE(roles::info_statements(nullptr, before.get(), c.after.get(), false, true, out, &error)) << c.what;
        EXPECT_NE(error, nullptr) << c.what;
        g_clear_error(&error);
    }
}

// A relation key reads group=member and its value tells whether the member holds the admin option.
// Keys in before carry the loaded name r1, while those in after carry the edited name.
struct RelationCase {
    const char* what;
    Map before, after;
    std::string name;
    List expected;
};

TEST(RoleSql, MembershipsBothWaysWithAndWithoutAdminOption) {
    // The side of the key on which the edited role stands decides the form: "g1=r1" grants g1 to
    // r1, "r1=m1" grants r1 to m1. Memberships of the same kind share one statement. Here "TRUE"
    // does count as true, unlike for the role flags. Before and after are matched by the other
    // role's name, so a rename alone grants and revokes nothing. For the name r=1, the key
    // "g=1=r=1" ends in "=r=1" and leaves the group g=1, while "r=1=m=2" begins with "r=1=" and
    // leaves the member m=2.
    const std::vector<RelationCase> cases = {
        {"added groups, plain and admin", {}, {{"g1=r1", "false"}, {"g2=r1", "TRUE"}, {"g3=r1", "false"}}, "r1",
         {"GRANT \"g2\" TO \"r1\" WITH ADMIN OPTION", "GRANT \"g1\", \"g3\" TO \"r1\""}},
        {"added members, plain and admin", {}, {{"r1=m1", "true"}, {"r1=m2", "false"}}, "r1",
         {"GRANT \"r1\" TO \"m1\" WITH ADMIN OPTION", "GRANT \"r1\" TO \"m2\""}},
        {"removed from two groups in one statement", {{"g1=r1", "false"}, {"g2=r1", "true"}}, {}, "r1", {"REVOKE \"g1\", \"g2\" FROM \"r1\""}},
        {"removed members", {{"r1=m1", "false"}, {"r1=m 2", "false"}}, {}, "r1", {"REVOKE \"r1\" FROM \"m 2\", \"m1\""}},
        {"admin option granted on a kept membership", {{"g1=r1", "false"}}, {{"g1=r1", "true"}}, "r1",
         {"GRANT \"g1\" TO \"r1\" WITH ADMIN OPTION"}},
        {"admin option revoked on a kept membership", {{"r1=m1", "true"}}, {{"r1=m1", "false"}}, "r1",
         {"REVOKE ADMIN OPTION FOR \"r1\" FROM \"m1\""}},
        {"a value neither true nor false adds nothing", {}, {{"g1=r1", "maybe"}}, "r1", {}},
        {"keys of other roles are left alone", {}, {{"a=b", "true"}}, "r1", {}},
        {"a rename keeps the memberships", {{"g1=r1", "false"}}, {{"g1=role \"q\"", "false"}}, "role \"q\"",
         {"ALTER ROLE \"r1\" RENAME TO \"role \"\"q\"\"\""}},
        {"names holding = are cut at the edited role's name", {}, {{"g=1=r=1", "true"}, {"r=1=m=2", "false"}}, "r=1",
         {"ALTER ROLE \"r1\" RENAME TO \"r=1\"", "GRANT \"r=1\" TO \"m=2\"", "GRANT \"g=1\" TO \"r=1\" WITH ADMIN OPTION"}},
    };
    for (const auto& c : cases) {
        auto before = loaded("r1");
        set_map(corvane_brennic_meta_model_meta_role_get_relations(before.get()), c.before);
        // The after map is passed even when empty, so an empty one means that all memberships were
        // removed.
        auto after = edited(before.get(), c.name, {}, &c.after);
        EXPECT_EQ(all_statements(before.get(), after.get()), c.expected) << c.what;
    }
}

// A key is an object type, an equals sign and the object's title; a value lists privileges as
// NAME=flag, where the flag tells whether the grant option comes with it. A privilege that is not
// listed is not held.
struct PrivilegeCase {
    const char* what;
    Map before, after;
    List expected;
};

TEST(RoleSql, PrivilegesGrantedRevokedAndUpgraded) {
    // Each privilege is compared on its own. From "SELECT=false,USAGE=false" to
    // "USAGE=false,UPDATE=true", SELECT is gone and is revoked, USAGE is the same and stays out,
    // and UPDATE is new and is granted with the grant option. Losing only the option gives REVOKE
    // GRANT OPTION FOR, which keeps the privilege. The key is cut at its first equals sign, so
    // "TABLE=db.public.a=b" names the table a=b. The database part of a title is dropped for
    // objects inside it, and a routine's argument list is written as it stands.
    const std::vector<PrivilegeCase> cases = {
        {"granted on a table, plain and with grant option", {}, {{"TABLE=db.public.t 1", "SELECT=false,INSERT=true"}},
         {"GRANT SELECT ON TABLE \"public\".\"t 1\" TO \"r1\"", "GRANT INSERT ON TABLE \"public\".\"t 1\" TO \"r1\" WITH GRANT OPTION"}},
        {"a removed row revokes all it held", {{"DATABASE=db", "CONNECT=false,TEMPORARY=true"}}, {},
         {"REVOKE CONNECT, TEMPORARY ON DATABASE \"db\" FROM \"r1\""}},
        {"an emptied row revokes all it held", {{"SCHEMA=db.s", "USAGE=false"}}, {{"SCHEMA=db.s", ""}},
         {"REVOKE USAGE ON SCHEMA \"s\" FROM \"r1\""}},
        {"empty before and after: nothing", {{"SCHEMA=db.s", ""}}, {{"SCHEMA=db.s", ""}}, {}},
        {"grant option dropped", {{"TABLE=db.s.t", "SELECT=true"}}, {{"TABLE=db.s.t", "SELECT=false"}},
         {"REVOKE GRANT OPTION FOR SELECT ON TABLE \"s\".\"t\" FROM \"r1\""}},
        {"grant option added (upgrade)", {{"TABLE=db.s.t", "SELECT=false"}}, {{"TABLE=db.s.t", "SELECT=true"}},
         {"GRANT SELECT ON TABLE \"s\".\"t\" TO \"r1\" WITH GRANT OPTION"}},
        {"one dropped, one added", {{"SEQUENCE=s.q", "SELECT=false,USAGE=false"}}, {{"SEQUENCE=s.q", "USAGE=false,UPDATE=true"}},
         {"REVOKE SELECT ON SEQUENCE \"s\".\"q\" FROM \"r1\"", "GRANT UPDATE ON SEQUENCE \"s\".\"q\" TO \"r1\" WITH GRANT OPTION"}},
        {"a function by its schema and name", {}, {{"FUNCTION=db.s.f\"x", "EXECUTE=false"}}, {"GRANT EXECUTE ON FUNCTION \"s\".\"f\"\"x\" TO \"r1\""}},
        {"overloads by their identity arguments", {{"FUNCTION=db.s.f(a integer)", "EXECUTE=false"}},
         {{"FUNCTION=db.s.f(a integer)", "EXECUTE=false"}, {"FUNCTION=db.s.f(text, OUT b \"My Type\"[])", "EXECUTE=true"}},
         {"GRANT EXECUTE ON FUNCTION \"s\".\"f\"(text, OUT b \"My Type\"[]) TO \"r1\" WITH GRANT OPTION"}},
        {"a routine whose name holds a parenthesis", {}, {{"PROCEDURE=db.\"s.x\".\"p(1\"()", "EXECUTE=false"}},
         {"GRANT EXECUTE ON PROCEDURE \"s.x\".\"p(1\"() TO \"r1\""}},
        {"a large object by its number", {}, {{"LARGE OBJECT=42", "SELECT=false"}}, {"GRANT SELECT ON LARGE OBJECT 42 TO \"r1\""}},
        {"a table whose name holds =", {}, {{"TABLE=db.public.a=b", "SELECT=false"}}, {"GRANT SELECT ON TABLE \"public\".\"a=b\" TO \"r1\""}},
        {"quoted title parts holding dots and quotes", {}, {{"TABLE=\"d.b\".\"s.x\".\"q\"\"t.\"", "SELECT=false"}, {"SCHEMA=db.\"s.x\"", "USAGE=false"}},
         {"GRANT USAGE ON SCHEMA \"s.x\" TO \"r1\"", "GRANT SELECT ON TABLE \"s.x\".\"q\"\"t.\" TO \"r1\""}},
    };
    for (const auto& c : cases) {
        auto before = loaded("r1");
        set_map(corvane_brennic_meta_model_meta_role_get_privileges(before.get()), c.before);
        // Privileges are the only thing that differs here, so the statements expected are GRANT
        // and REVOKE alone.
        auto after = edited(before.get(), "r1", {}, nullptr, &c.after);
        EXPECT_EQ(all_statements(before.get(), after.get()), c.expected) << c.what;
    }
}

// Object types, privilege names, large object numbers and argument lists go into a statement
// without quotes, so quoting cannot make an odd one harmless. Each must be recognised for what it
// is or the whole grant is refused.
TEST(RoleSql, PrivilegeTargetsAndNamesThatCannotBeWrittenAreRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TABLE; DROP=db.s.t", "SELECT=false"},       // not an object type
        {"TABLE=db.s.t", "SELECT; DROP ROLE x=false"},  // not a privilege
        {"LARGE OBJECT=1 OR 1", "SELECT=false"},      // not a number
        {"DATABASE=", "CONNECT=false"},                 // no object
        {"FUNCTION=db.s.f(integer) TO x; DROP ROLE y; SELECT (1)", "EXECUTE=false"},  // arguments that are no list of types
        {"FUNCTION=db.s.f(x text DEFAULT 'a')", "EXECUTE=false"},                     // a literal among them
    };
    for (const auto& [key, value] : cases) {
        roles::Statements out;
        GError* error = nullptr;
        EXPECT_FALSE(roles::grant_privileges("r1", key, value, out, &error)) << key << " " << value;
        EXPECT_NE(error, nullptr);
        g_clear_error(&error);
        // A refusal leaves no partial statement in the list.
        EXPECT_TRUE(out.empty());
    }
}

TEST(RoleSql, TitlePartsSurviveTheirJoin) {
    namespace pg = corvane::brennic::pg;
    // Each name is joined with each other and with itself, 36 pairs in all. The empty name matters
    // because two empty parts must come back as two, not as none.
    const std::vector<std::string> names = {"plain", "a.b", "q\"t", "\"", "a=b", ""};
    for (const auto& a : names)
        for (const auto& b : names) {
            std::string title = pg::title_part(a) + "." + pg::title_part(b);
            EXPECT_EQ(pg::split_title(title), (std::vector<std::string>{a, b})) << title;
        }
    // A dot separates title parts, so a name holding one is quoted. An equals sign needs no
    // quotes, since a privilege key is cut only at its first one.
    EXPECT_EQ(pg::title_part("a=b"), "a=b");
    EXPECT_EQ(pg::title_part("a.b"), "\"a.b\"");
}

TEST(RoleSql, AclTranslation) {
    // An entry reads grantee=letters/grantor, and a star marks the grant option for the letter
    // just before it: "r*w" gives SELECT=true,UPDATE=false. The grantee must match as a whole, so
    // xbob is not bob, and quotes around it are undone first, so the comma in "a,b" does not end
    // an entry. An empty grantee is PUBLIC, and a role without an entry gives an empty text. The
    // result has the same form as the privilege values used above.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"{alice=r*w/postgres,bob=a/postgres}", "alice", "SELECT=true,UPDATE=false"},
        {"{alice=r*w/postgres}", "bob", ""},
        {"{xbob=r/postgres,bob=X*/postgres}", "bob", "EXECUTE=true"},
        {"{\"role \"\"q\"\"\"=arwdDxt/postgres}", "role \"q\"", "SELECT=false,INSERT=false,UPDATE=false,DELETE=false,TRUNCATE=false,"
                                                                "REFERENCES=false,TRIGGER=false"},
        {"{\"a,b\"=CTc/postgres}", "a,b", "CREATE=false,CONNECT=false,TEMPORARY=false"},
        {"{=U/postgres}", "", "USAGE=false"},
    };
    auto maker = adopt(corvane_interface_objects_role_actions_postgre_sql_new());
    for (const auto& [acl, role, expected] : cases) {
        CString got(corvane_interface_objects_role_actions_postgre_sql_extract_and_translate_privilege(maker.get(), acl.c_str(), role.c_str()));
        EXPECT_EQ(std::string(got.get()), expected) << acl;
    }
}

TEST(RoleSql, TheMakersPublicFormsGiveScripts) {
    auto role = adopt(corvane_interface_objects_role_actions_postgre_sql_new());
    auto user = adopt(corvane_interface_objects_user_actions_postgre_sql_new());
    // One error serves all the calls below and is checked once at the end, which works because
    // each of them is expected to succeed.
    GError* error = nullptr;
    CString grant(corvane_interface_objects_role_actions_postgre_sql_grant_privileges(role.get(), "r\"1", "DATABASE=d", "CONNECT=true", &error));
    EXPECT_STREQ(grant.get(), "GRANT CONNECT ON DATABASE \"d\" TO \"r\"\"1\" WITH GRANT OPTION;\n");
    // The old privileges come before the new ones. INSERT is missing from the new list and is
    // revoked outright, while SELECT stays and loses only its grant option. Each statement ends
    // with a semicolon and a newline.
    CString update(corvane_interface_objects_user_actions_postgre_sql_update_privileges(user.get(), "u", "TABLE=d.s.t", "SELECT=true,INSERT=false",
                                                                                        "SELECT=false", &error));
    EXPECT_STREQ(update.get(), "REVOKE INSERT ON TABLE \"s\".\"t\" FROM \"u\";\nREVOKE GRANT OPTION FOR SELECT ON TABLE \"s\".\"t\" FROM \"u\";\n");
    // An empty privilege list gives an empty script, not a null one and not an error.
    CString revoke(corvane_interface_objects_user_actions_postgre_sql_revoke_privileges(user.get(), "u", "SCHEMA=d.s", "", &error));
    EXPECT_STREQ(revoke.get(), "");
    EXPECT_EQ(error, nullptr);
    // The supported-privilege map is empty.
    auto supported = adopt(corvane_interface_objects_role_actions_postgre_sql_load_supported_privileges(role.get(), &error));
    EXPECT_EQ(gee_abstract_map_get_size(GEE_ABSTRACT_MAP(supported.get())), 0);
}
