/*
 * Turns a role's metadata into a NULL-terminated array of SQL statements: CREATE ROLE first, then
 * the comment if there is one. Nothing is executed, and a refused name or limit returns before the
 * array is allocated.
 */
#include "Brennic/Supports/Database/postgre_sql_role_ddl.hpp"

#include <string>
#include <vector>
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::pg {

namespace {
namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
}  // namespace

gchar** create_role(CorvaneBrennicMetaModelMetaRole* role, bool user, GError** error) {
    auto* mo = CORVANE_BRENNIC_META_MODEL_META_OBJECT(role);
    const std::string name = corvane_brennic_meta_model_meta_object_get_name(mo);
    auto fail = [&](const std::string& message) -> gchar** {
        g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -2, message.c_str());
        return nullptr;
    };
    if (sql::trim(name).empty()) return fail(user ? "The user has no name." : "The role has no name.");
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(mo);
    auto get = [&](const char* key) { return meta::map_get(attributes, key); };
    auto on = [&](const char* key) { return get(key) == "true"; };
    const std::string qname = sql::quote_ident(name);
    std::string options;
    if (on("SUPER_USER")) options += " SUPERUSER";
    if (on("CREATE_DATABASE")) options += " CREATEDB";
    if (on("CREATE_ROLE")) options += " CREATEROLE";
    // A missing INHERIT adds nothing and leaves the server's default; only a present value other
    // than "true" writes NOINHERIT.
    if (meta::map_has(attributes, "INHERIT") && !on("INHERIT")) options += " NOINHERIT";
    // An explicit LOGIN wins over the kind of editor: a user with LOGIN "false" is created without
    // it.
    const bool login = meta::map_has(attributes, "LOGIN") ? on("LOGIN") : user;
    if (login) options += " LOGIN";
    if (on("REPLICATION")) options += " REPLICATION";
    if (on("BYPASS")) options += " BYPASSRLS";
    // "-1" means no limit, which is the server's default, so it is left out like an empty value.
    if (std::string limit(sql::trim(get("CONNECTION_LIMIT"))); !limit.empty() && limit != "-1") {
        // Refuses notations such as "10.5" or "1e3" even if is_number accepts them.
        if (!sql::is_number(limit) || limit.find_first_of(".eE+") != std::string::npos)
            return fail("The connection limit \"" + limit + "\" is not a whole number.");
        options += " CONNECTION LIMIT " + limit;
    }
    if (std::string until(sql::trim(get("VALID_UNTIL"))); !until.empty()) options += " VALID UNTIL " + sql::quote_literal(until);
    // Each option brings its own leading space, so LOGIN with a limit of 5 gives " WITH LOGIN
    // CONNECTION LIMIT 5".
    std::vector<std::string> list{"CREATE ROLE " + qname + (options.empty() ? "" : " WITH" + options)};
    // Trimming only decides whether a comment exists; the text is written untrimmed.
    if (std::string comment = get("COMMENT"); !sql::trim(comment).empty())
        list.push_back("COMMENT ON ROLE " + qname + " IS " + sql::quote_literal(comment));
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

}  // namespace corvane::brennic::pg
