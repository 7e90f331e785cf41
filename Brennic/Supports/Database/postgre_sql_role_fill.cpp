/*
 * Reads one role from the PostgreSQL catalogue into a metadata object, and holds the quoting rules
 * for the titles that name objects in its privileges. fill_role sends three queries through run,
 * in order: the role's own row, whose OID the other two need, then its memberships, then its
 * privileges as one union of privilege_part selects. Titles are built on the server by the _sql
 * helpers, while the plain helpers and the split functions write and read the same form in C++.
 * The two sides must therefore change together.
 */
#include "Brennic/Supports/Database/postgre_sql_role_fill.hpp"

#include <string>
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::pg {

namespace {

namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;

// Clearing first lets fill_role reuse one vector for its three queries without old rows mixing in.
// An empty runner is reported as code -1, apart from the -2 used for an unknown role.
bool run(const QueryRunner& runner, const std::string& text, Rows& rows, GError** error) {
    rows.clear();
    if (!runner) {
        g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "The connection is not available.");
        return false;
    }
    return runner(text, rows, error);
}

// The privileges the role holds on one kind of object, as (key, value) rows: the key "TYPE=title",
// the value "PRIV=grantable,…" in the order of the ACL letters. `acls` yields (title, acl).
std::string privilege_part(const char* type, const std::string& acls, const std::string& oid) {
    // aclexplode turns an ACL into one row per grant. Only grants made to this very role count,
    // not those reaching it through membership or PUBLIC, and objects with a NULL ACL (defaults
    // only) are skipped. A result row reads "TABLE=shop.public.orders" and
    // "SELECT=true,INSERT=false". A privilege missing from the array has a NULL position and sorts
    // last. `type` is spliced in unescaped, so it must hold no single quote.
    return "SELECT '" + std::string(type) + "=' || o.title, string_agg(e.privilege_type || '=' || "
           "CASE WHEN e.is_grantable THEN 'true' ELSE 'false' END, ',' ORDER BY array_position(ARRAY['SELECT', 'INSERT', "
           "'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER', 'CREATE', 'CONNECT', 'TEMPORARY', 'EXECUTE', 'USAGE'], "
           "e.privilege_type)) FROM (" + acls + ") o(title, acl), LATERAL pg_catalog.aclexplode(o.acl) e "
           "WHERE o.acl IS NOT NULL AND e.grantee = " + oid + "::pg_catalog.oid GROUP BY o.title";
}

}  // namespace

namespace {

// With "." and the double quote as specials, orders stays as it is, a.b becomes "a.b" and a"b
// becomes "a""b".
std::string quoted_part(const std::string& name, const char* specials) {
    if (name.find_first_of(specials) == std::string::npos) return name;
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The SQL twin of quoted_part: one strpos test per special, joined by OR, decides whether the
// server quotes the value. `specials` must not be empty, or the CASE has no condition, and must
// not contain a single quote, which would end the literal. `expr` is repeated several times, so it
// should be a plain column or a stable call.
std::string quoted_part_sql(const std::string& expr, std::initializer_list<const char*> specials) {
    std::string test;
    for (const char* c : specials) test += (test.empty() ? "" : " OR ") + std::string("strpos(") + expr + ", '" + c + "') > 0";
    return "(CASE WHEN " + test + " THEN '\"' || replace(" + expr + ", '\"', '\"\"') || '\"' ELSE " + expr + " END)";
}

}  // namespace

std::string title_part(const std::string& name) { return quoted_part(name, ".\""); }

std::string title_part_sql(const std::string& expr) { return quoted_part_sql(expr, {".", "\""}); }

// "(" counts as special here because split_routine_title takes the first one outside quotes as the
// start of the arguments.
std::string routine_title_part(const std::string& name) { return quoted_part(name, ".\"("); }

std::string routine_title_part_sql(const std::string& expr) { return quoted_part_sql(expr, {".", "\"", "("}); }

// Finds the opening parenthesis, then leaves the part before it to split_title. For
// shop.public."a(b"(integer, text) the quoted "(" is passed over, the parts are shop, public and
// a(b, and the arguments are "integer, text". Dots within the arguments split nothing, since the
// scan stops before them.
bool split_routine_title(const std::string& title, std::vector<std::string>& parts, std::string& arguments) {
    // The first "(" outside a quoted part starts the arguments.
    bool quoted = false, part_empty = true;
    size_t open = std::string::npos;
    for (size_t i = 0; i < title.size() && open == std::string::npos; i++) {
        char c = title[i];
        if (quoted) {
            // A doubled quote stands for one quote inside the name, so both characters are skipped
            // and the part stays quoted.
            if (c == '"' && i + 1 < title.size() && title[i + 1] == '"') i++;
            else if (c == '"') quoted = false;
        } else if (c == '"' && part_empty) {
            // A quote opens a quoted part only as its first character, the same rule split_title
            // follows.
            quoted = true;
            part_empty = false;
        } else if (c == '.') {
            part_empty = true;
        } else if (c == '(') {
            open = i;
        } else {
            part_empty = false;
        }
    }
    // The test for a missing "(" must come first: it also catches an empty title, on which back()
    // would be undefined. The whole title is then split as an ordinary one.
    if (open == std::string::npos || title.back() != ')') {
        parts = split_title(title);
        arguments.clear();
        return false;
    }
    parts = split_title(title.substr(0, open));
    // The 2 takes off both parentheses: for "f(int)" the size is 6 and open is 1, so 3 characters
    // from index 2 give "int". With "f()" the length is 0 and the arguments are empty.
    arguments = title.substr(open + 1, title.size() - open - 2);
    return true;
}

// Starts with one empty part, so an empty title gives one empty string and a trailing dot adds an
// empty last part. For shop."a.b"."c""d" the result is shop, a.b and c"d.
std::vector<std::string> split_title(const std::string& title) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (size_t i = 0; i < title.size(); i++) {
        char c = title[i];
        if (quoted) {
            if (c == '"' && i + 1 < title.size() && title[i + 1] == '"') {
                parts.back() += '"';
                i++;
            } else if (c == '"') {
                quoted = false;
            } else {
                parts.back() += c;
            }
        } else if (c == '"' && parts.back().empty()) {
            // Inside a part that has already begun, a quote is kept as an ordinary character.
            quoted = true;
        } else if (c == '.') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The select list and the indexes r[0] to r[10] below go together: a column added in the middle
// shifts every later one. pg_roles is read because, unlike pg_authid, ordinary users may query it.
// An expiry of infinity is passed on as text, since it has no date fields for to_char to format; a
// finite one is written in UTC.
bool fill_role(const QueryRunner& runner, CorvaneBrennicMetaModelMetaRole* role, GError** error) {
    auto* mo = CORVANE_BRENNIC_META_MODEL_META_OBJECT(role);
    const std::string name = corvane_brennic_meta_model_meta_object_get_name(mo);
    Rows rows;
    if (!run(runner,
             "SELECT r.oid::text, r.rolcanlogin::text, r.rolsuper::text, r.rolcreatedb::text, r.rolcreaterole::text, "
             "r.rolinherit::text, r.rolreplication::text, r.rolbypassrls::text, r.rolconnlimit::text, "
             "CASE WHEN r.rolvaliduntil IS NULL THEN '' WHEN pg_catalog.isfinite(r.rolvaliduntil) "
             "THEN pg_catalog.to_char(r.rolvaliduntil AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
             "ELSE r.rolvaliduntil::text END, "
             "coalesce(pg_catalog.shobj_description(r.oid, 'pg_authid'), '') "
             "FROM pg_catalog.pg_roles r WHERE r.rolname = " + sql::quote_literal(name),
             rows, error))
        return false;
    if (rows.empty()) {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -2, "Role %s does not exist.", sql::quote_ident(name).c_str());
        return false;
    }
    // Reset only once the role is known to exist, so a failed first query or an unknown name
    // leaves the object as it was. A failure in a later query leaves it partly filled.
    corvane_brennic_meta_model_meta_object_reset(mo);
    const Row r = rows[0];
    // Kept as a string of its own because run clears `rows` before the next queries, which still
    // need the OID.
    const std::string oid = r[0];
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(mo);
    auto flag = [&](const char* key, const std::string& value) { meta::map_set(attributes, key, value == "true" ? "true" : "false"); };
    meta::map_set(attributes, "OID", oid.c_str());
    flag("LOGIN", r[1]);
    flag("SUPER_USER", r[2]);
    flag("CREATE_DATABASE", r[3]);
    flag("CREATE_ROLE", r[4]);
    flag("INHERIT", r[5]);
    flag("REPLICATION", r[6]);
    flag("BYPASS", r[7]);
    meta::map_set(attributes, "CONNECTION_LIMIT", r[8].c_str());
    // A role that never expires gets no VALID_UNTIL key at all, whereas COMMENT below is stored
    // even when empty.
    if (!r[9].empty()) meta::map_set(attributes, "VALID_UNTIL", r[9].c_str());
    meta::map_set(attributes, "COMMENT", r[10].c_str());
    corvane_brennic_meta_model_meta_object_set_comment(mo, r[10].c_str());

    // Memberships both ways; a membership granted more than once holds the admin option when any
    // of its grants does.
    if (!run(runner,
             "SELECT g.rolname, m.rolname, bool_or(a.admin_option)::text FROM pg_catalog.pg_auth_members a "
             "JOIN pg_catalog.pg_roles g ON g.oid = a.roleid JOIN pg_catalog.pg_roles m ON m.oid = a.member "
             "WHERE a.roleid = " + oid + "::pg_catalog.oid OR a.member = " + oid + "::pg_catalog.oid "
             "GROUP BY g.rolname, m.rolname ORDER BY g.rolname, m.rolname",
             rows, error))
        return false;
    GeeHashMap* relations = corvane_brennic_meta_model_meta_role_get_relations(role);
    // The key is "group=member" and the value tells whether the member holds the admin option. For
    // a role dev belonging to staff, the entry staff=dev describes its own membership, while
    // dev=ann names one of its members.
    for (const auto& m : rows) meta::map_set(relations, (m[0] + "=" + m[1]).c_str(), m[2] == "true" ? "true" : "false");

    // Privileges: schema objects of the connection's database under "database.schema.name" (tables,
    // routines) or "schema.name" (the other kinds), as the privilege page titles them; a part that
    // holds "." or a double quote is quoted (title_part).
    const std::string in_user_schema = " n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname !~ '^pg_(toast|temp)' ";
    // Both expressions are spliced into the selects below; the second works only where
    // pg_namespace is joined under the alias n, as does in_user_schema.
    const std::string db = title_part_sql("pg_catalog.current_database()::text"), nsp = title_part_sql("n.nspname::text");
    // Routines by their identity arguments too: each overload holds privileges of its own.
    const std::string routine_db = routine_title_part_sql("pg_catalog.current_database()::text"),
                      routine_nsp = routine_title_part_sql("n.nspname::text"),
                      routine = routine_title_part_sql("p.proname::text") +
                                " || '(' || pg_catalog.pg_get_function_identity_arguments(p.oid) || ')'";
    // Each inner select must yield the title and the ACL in that order. Views, materialized views
    // and foreign tables are reported under TABLE. Aggregates and window functions count as
    // FUNCTION, and domains are kept apart from TYPE by typtype 'd'. The kinds that belong to no
    // schema are titled by their bare name, large objects by their OID.
    const std::string parts[] = {
        privilege_part("DATABASE", "SELECT datname::text, datacl FROM pg_catalog.pg_database", oid),
        privilege_part("TABLESPACE", "SELECT spcname::text, spcacl FROM pg_catalog.pg_tablespace", oid),
        privilege_part("LANGUAGE", "SELECT lanname::text, lanacl FROM pg_catalog.pg_language", oid),
        privilege_part("FOREIGN DATA WRAPPER", "SELECT fdwname::text, fdwacl FROM pg_catalog.pg_foreign_data_wrapper", oid),
        privilege_part("FOREIGN SERVER", "SELECT srvname::text, srvacl FROM pg_catalog.pg_foreign_server", oid),
        privilege_part("LARGE OBJECT", "SELECT oid::text, lomacl FROM pg_catalog.pg_largeobject_metadata", oid),
        privilege_part("SCHEMA", "SELECT " + db + " || '.' || " + nsp + ", n.nspacl FROM pg_catalog.pg_namespace n WHERE" +
                                     in_user_schema, oid),
        privilege_part("TABLE", "SELECT " + db + " || '.' || " + nsp + " || '.' || " + title_part_sql("c.relname::text") + ", c.relacl "
                                "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND" + in_user_schema, oid),
        privilege_part("SEQUENCE", "SELECT " + nsp + " || '.' || " + title_part_sql("c.relname::text") + ", c.relacl FROM pg_catalog.pg_class c "
                                   "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'S' AND" + in_user_schema, oid),
        privilege_part("FUNCTION", "SELECT " + routine_db + " || '.' || " + routine_nsp + " || '.' || " + routine + ", p.proacl "
                                   "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                   "WHERE p.prokind IN ('f', 'a', 'w') AND" + in_user_schema, oid),
        privilege_part("PROCEDURE", "SELECT " + routine_db + " || '.' || " + routine_nsp + " || '.' || " + routine + ", p.proacl "
                                    "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                    "WHERE p.prokind = 'p' AND" + in_user_schema, oid),
        privilege_part("TYPE", "SELECT " + nsp + " || '.' || " + title_part_sql("t.typname::text") + ", t.typacl FROM pg_catalog.pg_type t "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace WHERE t.typtype <> 'd' AND" + in_user_schema, oid),
        privilege_part("DOMAIN", "SELECT " + nsp + " || '.' || " + title_part_sql("t.typname::text") + ", t.typacl FROM pg_catalog.pg_type t "
                                 "JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace WHERE t.typtype = 'd' AND" + in_user_schema, oid),
    };
    std::string all;
    // UNION ALL is enough because the type at the start of each key keeps the parts from producing
    // equal rows.
    for (const auto& part : parts) all += (all.empty() ? "" : " UNION ALL ") + part;
    // The ORDER BY follows the last select and so sorts the whole union by key.
    if (!run(runner, all + " ORDER BY 1", rows, error)) return false;
    GeeHashMap* privileges = corvane_brennic_meta_model_meta_role_get_privileges(role);
    for (const auto& p : rows) meta::map_set(privileges, p[0].c_str(), p[1].c_str());

    // Set only after all three queries have succeeded, so none of the early returns marks the role
    // as filled.
    g_object_set_data(G_OBJECT(role), "FILLED", GINT_TO_POINTER(1));
    return true;
}

}  // namespace corvane::brennic::pg
