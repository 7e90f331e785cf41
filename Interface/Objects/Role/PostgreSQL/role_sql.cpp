/*
 * Compares a role as it was with the role as edited and appends the PostgreSQL statements that
 * lead from one to the other. info_statements covers creation, rename, options, comment and
 * password, relation_statements the memberships, and privilege_statements the rights on objects,
 * through the grant, revoke and update functions. All append to a list the caller supplies; input
 * that cannot go into a statement ends the call with false and a GError, while statements appended
 * earlier remain. Apart from the rename itself, statements use the new name, so those of
 * info_statements must run first. to_strv and join convert the finished list for C callers.
 */
#include "Interface/Objects/Role/PostgreSQL/role_sql.hpp"

#include <algorithm>
#include <map>
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/password_verifier.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_role_fill.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"

namespace corvane::ui::roles {

// Serves two purposes: known_privilege accepts exactly these words, and
// extract_and_translate_privilege lists its result in this order. The letters differ by case: "d"
// is DELETE, "D" is TRUNCATE.
const AclLetter kPrivilegeSimple[12] = {
    {"r", "SELECT"},     {"a", "INSERT"},  {"w", "UPDATE"}, {"d", "DELETE"},    {"D", "TRUNCATE"}, {"x", "REFERENCES"},
    {"t", "TRIGGER"},    {"C", "CREATE"},  {"c", "CONNECT"}, {"T", "TEMPORARY"}, {"X", "EXECUTE"},  {"U", "USAGE"},
};

namespace {

namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)

// Returns false so that a caller can set the error and leave in one `return fail(...)`. The
// message is taken literally, so a "%" in a role name is not read as a format.
bool fail(GError** error, const std::string& message) {
    g_set_error_literal(error, g_quark_from_static_string("UI"), -1, message.c_str());
    return false;
}

std::string name_of(Role* role) { return corvane_brennic_meta_model_meta_object_get_name(MO(role)); }
std::string attr(Role* role, const char* key) { return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(role)), key); }
// Only the exact text "true" counts as on.
bool flag(Role* role, const char* key) { return attr(role, key) == "true"; }
std::string trimmed(const std::string& s) { return std::string(sql::trim(s)); }

// Narrows sql::is_number to whole numbers by refusing a point, an exponent or a plus sign: "1.5",
// "1e3" and "+5" all fail. A minus sign is not refused here.
bool whole_number(const std::string& text) {
    return !text.empty() && sql::is_number(text) && text.find_first_of(".eE+") == std::string::npos;
}

// The keys of a map, sorted (so statements come out in one order whatever the map's hashing).
std::vector<std::string> keys_of(GeeHashMap* map) {
    std::vector<std::string> out;
    GeeSet* keys = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(map));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(keys));
    while (gee_iterator_next(it)) {
        auto* k = static_cast<gchar*>(gee_iterator_get(it));
        out.emplace_back(k ? k : "");
        // The iterator returns a copy of the key that belongs to the caller.
        g_free(k);
    }
    g_object_unref(it);
    g_object_unref(keys);
    std::sort(out.begin(), out.end());
    return out;
}

struct Diff { std::vector<std::string> both, removed, added; };

Diff diff(const std::vector<std::string>& olds, const std::vector<std::string>& news) {
    // These arrays only point into `olds` and `news`, which outlive the call; the results are
    // copied into Diff and the C arrays then freed.
    std::vector<const gchar*> o, n;
    for (auto& s : olds) o.push_back(s.c_str());
    for (auto& s : news) n.push_back(s.c_str());
    o.push_back(nullptr);
    n.push_back(nullptr);
    gchar **both = nullptr, **removed = nullptr, **added = nullptr;
    gint nb = 0, nr = 0, na = 0;
    corvane_brennic_helpers_string_helper_diff_array(o.data(), gint(olds.size()), n.data(), gint(news.size()), &both, &nb, &removed, &nr,
                                                     &added, &na);
    Diff d;
    for (gint i = 0; i < nb; i++) d.both.emplace_back(both[i]);
    for (gint i = 0; i < nr; i++) d.removed.emplace_back(removed[i]);
    for (gint i = 0; i < na; i++) d.added.emplace_back(added[i]);
    // g_strfreev accepts null, so a list the helper left unset needs no test.
    g_strfreev(both);
    g_strfreev(removed);
    g_strfreev(added);
    return d;
}

// Cuts at the first "=": "TABLE=shop.public.items" gives "TABLE" and "shop.public.items". Without
// one the whole text is the first half, so "SELECT" gives "SELECT" and an empty second half. Used
// for object keys and for privilege items.
std::pair<std::string, std::string> split_key(const std::string& key) {
    size_t eq = key.find('=');
    if (eq == std::string::npos) return {key, ""};
    return {key.substr(0, eq), key.substr(eq + 1)};
}

// A membership key "group=member" where one side is `name` (the role the key was written for): it is
// cut at that name, so a role whose name holds "=" stays whole; a key naming neither end is cut at
// its first "=".
std::pair<std::string, std::string> split_relation(const std::string& key, const std::string& name) {
    // With the name "a=b", the key "a=b=carol" gives "a=b" and "carol", where a cut at the first
    // "=" would give "a" and "b=carol". The size test keeps the subtractions below from wrapping
    // around.
    if (!name.empty() && key.size() > name.size()) {
        if (key.compare(0, name.size() + 1, name + "=") == 0) return {name, key.substr(name.size() + 1)};
        if (key.compare(key.size() - name.size() - 1, std::string::npos, "=" + name) == 0)
            return {key.substr(0, key.size() - name.size() - 1), name};
    }
    return split_key(key);
}

std::string lower(std::string s) {
    // Changes ASCII letters only; the bytes of other characters pass through as they are.
    for (auto& c : s) c = char(g_ascii_tolower(c));
    return s;
}

std::string ident_list(const std::vector<std::string>& names) {
    std::string out;
    // Each name is quoted by itself, so a comma inside a name cannot split the list.
    for (auto& n : names) out += (out.empty() ? "" : ", ") + sql::quote_ident(n);
    return out;
}

// ---- privileges ---------------------------------------------------------------------------------

const char* const kTypes[] = {"DATABASE", "DOMAIN", "FUNCTION", "PROCEDURE", "FOREIGN DATA WRAPPER", "FOREIGN SERVER", "LANGUAGE",
                              "LARGE OBJECT", "SCHEMA", "SEQUENCE", "TABLE", "TABLESPACE", "TYPE"};

// Compares exactly, including case. The words go into statements unquoted, so this test decides
// what may stand there.
bool known_privilege(const std::string& p) {
    return std::any_of(std::begin(kPrivilegeSimple), std::end(kPrivilegeSimple), [&](const AclLetter& l) { return p == l.privilege; });
}

// Puts the parts from `from` onwards back together with dots: {"shop", "app", "v1"} from 1 gives
// "app.v1". A start past the end gives an empty string.
std::string join_from(const std::vector<std::string>& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); i++) out += (i == from ? "" : ".") + parts[i];
    return out;
}

// Whether `arguments` is an argument list as the server writes a routine's identity: names, types
// and modes, quoted identifiers, commas, dots, array brackets and balanced parentheses, and nothing
// that could end or extend the statement it goes into.
bool plain_arguments(const std::string& arguments) {
    // "numeric(10,2), text[]" passes, with the depth going to 1 and back to 0. In "integer) TO x"
    // the parenthesis takes the depth to -1 and the text is refused. An empty list passes too and
    // ends up as "()".
    int depth = 0;
    bool quoted = false;
    for (char c : arguments) {
        if (quoted) {
            if (c == '"') quoted = false;  // a doubled quote closes and opens again
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '(') depth++;
        else if (c == ')' && --depth < 0) return false;
        else if (!(g_ascii_isalnum(c) || (c & 0x80) || c == '_' || c == ' ' || c == ',' || c == '.' || c == '[' || c == ']')) return false;
    }
    // A quote or parenthesis still open at the end would swallow the text that follows in the
    // statement.
    return !quoted && depth == 0;
}

// "TYPE name" after ON: the object quoted part by part (a title part may itself be quoted, see
// title_part). Tables and routines are titled database.schema.name (the database is the connection's and is dropped), a schema
// database.schema (the bare schema is named), other schema objects schema.name or name.
bool target_of(const std::string& type_with_name, std::string& out, GError** error) {
    // Only the first "=" separates type from title, so an object name may contain further ones.
    auto [type, title] = split_key(type_with_name);
    if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == t; }))
        return fail(error, "Unknown object type \"" + type + "\" for privileges.");
    if (trimmed(title).empty()) return fail(error, "A " + type + " privilege names no object.");
    auto parts = corvane::brennic::pg::split_title(title);
    std::string object;
    if (type == "DATABASE" || type == "TABLESPACE" || type == "LANGUAGE" || type == "FOREIGN DATA WRAPPER" || type == "FOREIGN SERVER") {
        // These objects have no schema, so the title is quoted whole and a dot in it stays part of
        // the name.
        object = sql::quote_ident(title);
    } else if (type == "LARGE OBJECT") {
        // A large object is identified by a number that stands unquoted in the statement, hence
        // the strict test.
        if (!whole_number(trimmed(title))) return fail(error, "The large object \"" + title + "\" is not a number.");
        object = trimmed(title);
    } else if (type == "SCHEMA") {
        // "shop.public" names the schema public; a title of one part is the schema itself.
        object = sql::quote_ident(parts.size() >= 2 ? join_from(parts, 1) : parts[0]);
    } else if (type == "FUNCTION" || type == "PROCEDURE") {
        // A routine named with its identity arguments is that one overload.
        std::string arguments;
        const bool overload = corvane::brennic::pg::split_routine_title(title, parts, arguments);
        // The argument list is copied into the statement without quoting, so it has to pass
        // plain_arguments first.
        if (overload && !plain_arguments(arguments))
            return fail(error, "The arguments of " + type + " \"" + title + "\" are not a list of types.");
        // "shop.public.total" becomes total in schema public, with the database left out. Two
        // parts are schema and name; a single part stays unqualified and is found through the
        // server's search path.
        if (parts.size() >= 3) object = sql::quote_qualified(parts[1], join_from(parts, 2));
        else if (parts.size() == 2) object = sql::quote_qualified(parts[0], parts[1]);
        else object = sql::quote_ident(parts[0]);
        if (overload) object += "(" + arguments + ")";
    } else if (type == "TABLE") {
        // Parts after the second are joined again, so "shop.public.a.b" is the table "a.b" in
        // schema public.
        if (parts.size() >= 3) object = sql::quote_qualified(parts[1], join_from(parts, 2));
        else if (parts.size() == 2) object = sql::quote_qualified(parts[0], parts[1]);
        else object = sql::quote_ident(parts[0]);
    } else {  // SEQUENCE, TYPE, DOMAIN
        // Titles of these types carry no database, so the first part is already the schema.
        object = parts.size() >= 2 ? sql::quote_qualified(parts[0], join_from(parts, 1)) : sql::quote_ident(parts[0]);
    }
    // Written only on success; a failed call leaves `out` as it was.
    out = type + " " + object;
    return true;
}

// The items of a privilege list, in order: privilege and grant option.
bool items_of(const std::string& value, std::vector<std::pair<std::string, bool>>& out, GError** error) {
    out.clear();
    size_t start = 0;
    // After a trailing comma `start` equals the size. The item is then empty and skipped, and
    // since no further comma is found the loop ends. An empty text likewise gives an empty list
    // and success.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string item = trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) {
            auto [privilege, grant] = split_key(item);
            privilege = trimmed(privilege);
            if (!known_privilege(privilege)) return fail(error, "Unknown privilege \"" + privilege + "\".");
            // "SELECT=true, INSERT" gives SELECT with the grant option and INSERT without: a
            // missing value, or one other than "true", means no option.
            out.emplace_back(privilege, trimmed(grant) == "true");
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// Needs no quoting, because items_of lets only known privilege words through.
std::string list_of(const std::vector<std::string>& privileges) {
    std::string out;
    for (auto& p : privileges) out += (out.empty() ? "" : ", ") + p;
    return out;
}

}  // namespace

bool grant_privileges(const std::string& role, const std::string& type_with_name, const std::string& privileges, Statements& out,
                      GError** error) {
    std::string target;
    std::vector<std::pair<std::string, bool>> items;
    // Everything is checked before the first statement is appended, so a refused call adds nothing
    // to `out`.
    if (!target_of(type_with_name, target, error) || !items_of(privileges, items, error)) return false;
    std::vector<std::string> plain, grant;
    // WITH GRANT OPTION applies to a whole statement, so "SELECT=true,INSERT=false" needs two: one
    // for INSERT and one for SELECT with the option.
    for (auto& [p, g] : items) (g ? grant : plain).push_back(p);
    const std::string who = sql::quote_ident(role);
    if (!plain.empty()) out.push_back("GRANT " + list_of(plain) + " ON " + target + " TO " + who);
    if (!grant.empty()) out.push_back("GRANT " + list_of(grant) + " ON " + target + " TO " + who + " WITH GRANT OPTION");
    return true;
}

bool revoke_privileges(const std::string& role, const std::string& type_with_name, const std::string& privileges, Statements& out,
                       GError** error) {
    std::string target;
    std::vector<std::pair<std::string, bool>> items;
    if (!target_of(type_with_name, target, error) || !items_of(privileges, items, error)) return false;
    std::vector<std::string> all;
    // The grant option is ignored here, since revoking a privilege takes its grant option along.
    for (auto& item : items) all.push_back(item.first);
    if (!all.empty()) out.push_back("REVOKE " + list_of(all) + " ON " + target + " FROM " + sql::quote_ident(role));
    return true;
}

// Issues only the differences. From "SELECT=true,INSERT=false,UPDATE=false" to
// "SELECT=false,INSERT=true,DELETE=false" it revokes UPDATE, revokes the grant option for SELECT,
// grants DELETE and grants INSERT again with the option. Equal lists give no statement.
bool update_privileges(const std::string& role, const std::string& type_with_name, const std::string& privileges_old,
                       const std::string& privileges_new, Statements& out, GError** error) {
    std::string target;
    std::vector<std::pair<std::string, bool>> olds, news;
    if (!target_of(type_with_name, target, error) || !items_of(privileges_old, olds, error) || !items_of(privileges_new, news, error))
        return false;
    // The maps serve only for lookup; the loops walk the lists themselves, so privileges appear in
    // the order they were written.
    std::map<std::string, bool> old_map(olds.begin(), olds.end()), new_map(news.begin(), news.end());
    std::vector<std::string> revoke, revoke_grant, upgrade, add_plain, add_grant;
    for (auto& [p, g] : olds) {
        auto it = new_map.find(p);
        if (it == new_map.end()) revoke.push_back(p);
        else if (g && !it->second) revoke_grant.push_back(p);
        else if (!g && it->second) upgrade.push_back(p);
    }
    for (auto& [p, g] : news)
        if (!old_map.count(p)) (g ? add_grant : add_plain).push_back(p);
    const std::string who = sql::quote_ident(role);
    if (!revoke.empty()) out.push_back("REVOKE " + list_of(revoke) + " ON " + target + " FROM " + who);
    // GRANT OPTION FOR takes away the right to pass the privilege on and leaves the privilege
    // itself.
    if (!revoke_grant.empty()) out.push_back("REVOKE GRANT OPTION FOR " + list_of(revoke_grant) + " ON " + target + " FROM " + who);
    if (!add_plain.empty()) out.push_back("GRANT " + list_of(add_plain) + " ON " + target + " TO " + who);
    if (!add_grant.empty()) out.push_back("GRANT " + list_of(add_grant) + " ON " + target + " TO " + who + " WITH GRANT OPTION");
    // Granting a held privilege again with the option adds the option, so no REVOKE is needed
    // first.
    if (!upgrade.empty()) out.push_back("GRANT " + list_of(upgrade) + " ON " + target + " TO " + who + " WITH GRANT OPTION");
    return true;
}

// Turns one role's entry of a server ACL into the list format that items_of reads. For "app", the
// text {postgres=arwd/postgres,app=r*w/postgres} gives the letters "r*w" and so
// "SELECT=true,UPDATE=false". A role without an entry gives an empty string.
std::string extract_and_translate_privilege(const std::string& acl, const std::string& role) {
    // The items of the ACL: split at the commas outside double quotes, braces dropped.
    std::vector<std::string> items;
    std::string current;
    bool quoted = false;
    for (char c : acl) {
        // The quotes stay in the item, as the grantee parser below needs them; a doubled quote
        // flips the flag twice and so changes nothing.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '{' || c == '}')) continue;
        if (!quoted && c == ',') {
            items.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last item has no comma after it. An empty ACL yields one empty item, which the loop
    // below passes over.
    items.push_back(current);
    std::string letters;
    for (const auto& item : items) {
        // The grantee: a name, or a quoted one with its quotes doubled; "" is PUBLIC.
        std::string grantee;
        size_t i = 0;
        if (!item.empty() && item[0] == '"') {
            for (i = 1; i < item.size(); i++) {
                if (item[i] == '"') {
                    // Two quotes inside a quoted name stand for one; a single quote ends the name
                    // and leaves `i` on the character after it.
                    if (i + 1 < item.size() && item[i + 1] == '"') { grantee += '"'; i++; continue; }
                    i++;
                    break;
                }
                grantee += item[i];
            }
        } else {
            while (i < item.size() && item[i] != '=') grantee += item[i++];
        }
        // The whole name has to match, so "app" does not pick up the entry of "app2".
        if (i >= item.size() || item[i] != '=' || grantee != role) continue;
        // The rights end at the slash; the role that granted them follows it and is not needed.
        size_t slash = item.find('/', i + 1);
        letters = item.substr(i + 1, slash == std::string::npos ? std::string::npos : slash - i - 1);
        break;
    }
    std::string out;
    for (const auto& row : kPrivilegeSimple) {
        size_t at = letters.find(row.letter);
        if (at == std::string::npos) continue;
        // A "*" directly after a letter marks the grant option for that privilege alone.
        bool grant = at + 1 < letters.size() && letters[at + 1] == '*';
        out += (out.empty() ? "" : ",") + std::string(row.privilege) + (grant ? "=true" : "=false");
    }
    return out;
}

// An empty old name means a role to be created, and the connection's builder supplies the
// statements. Otherwise ALTER and COMMENT statements are made for what differs. The password step
// follows in both cases.
bool info_statements(CorvaneBrennicContractsDatabaseIConnection* connection, Role* old_role, Role* new_role, bool user, bool masked,
                     Statements& out, GError** error) {
    const std::string old_name = name_of(old_role);
    const std::string name = name_of(new_role);
    if (trimmed(name).empty()) return fail(error, user ? "The user has no name." : "The role has no name.");
    const std::string qname = sql::quote_ident(name);
    if (old_name.empty()) {
        if (!connection) return fail(error, "A new role is created over a connection.");
        auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection));
        StrV list(user ? corvane_brennic_contracts_database_ibuildable_build_user(builder.get(), CORVANE_BRENNIC_META_MODEL_META_USER(new_role),
                                                                                  error)
                       : corvane_brennic_contracts_database_ibuildable_build_role(builder.get(), new_role, error));
        // A null list means that the builder failed; it was given `error` to report through.
        if (!list) return false;
        for (gchar** s = list.get(); *s; s++) out.emplace_back(*s);
    } else {
        // The rename comes first because the statements after it address the role as `qname`, its
        // new name.
        if (name != old_name) out.push_back("ALTER ROLE " + sql::quote_ident(old_name) + " RENAME TO " + qname);
        std::string options;
        struct Flag { const char* key; const char* on; const char* off; };
        const Flag flags[] = {{"SUPER_USER", "SUPERUSER", "NOSUPERUSER"}, {"CREATE_DATABASE", "CREATEDB", "NOCREATEDB"},
                              {"CREATE_ROLE", "CREATEROLE", "NOCREATEROLE"}, {"INHERIT", "INHERIT", "NOINHERIT"},
                              {"LOGIN", "LOGIN", "NOLOGIN"},                {"REPLICATION", "REPLICATION", "NOREPLICATION"},
                              {"BYPASS", "BYPASSRLS", "NOBYPASSRLS"}};
        // Only changed flags are named, in table order: taking away CREATE_DATABASE and turning on
        // LOGIN gives " NOCREATEDB LOGIN". Options the user did not touch are left as the server
        // has them.
        for (const auto& f : flags)
            if (flag(new_role, f.key) != flag(old_role, f.key)) options += std::string(" ") + (flag(new_role, f.key) ? f.on : f.off);
        // An empty limit means no change. The number goes into the statement unquoted, so it must
        // pass whole_number.
        if (std::string limit = trimmed(attr(new_role, "CONNECTION_LIMIT")); !limit.empty() && limit != trimmed(attr(old_role, "CONNECTION_LIMIT"))) {
            if (!whole_number(limit)) return fail(error, "The connection limit \"" + limit + "\" is not a whole number.");
            options += " CONNECTION LIMIT " + limit;
        }
        // A missing VALID_UNTIL key leaves the expiry alone. A key that is present but empty
        // clears it, unless there was no date before or it was already infinity.
        const std::string until = trimmed(attr(new_role, "VALID_UNTIL")), was = trimmed(attr(old_role, "VALID_UNTIL"));
        if (!until.empty() && until != was) {
            options += " VALID UNTIL " + sql::quote_literal(until);
        } else if (until.empty() && meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(new_role)), "VALID_UNTIL") &&
                   !was.empty() && g_ascii_strcasecmp(was.c_str(), "infinity") != 0) {
            // A cleared date: the server has no way back to "never set", and 'infinity' never expires.
            options += " VALID UNTIL 'infinity'";
        }
        if (!options.empty()) out.push_back("ALTER ROLE " + qname + " WITH" + options);
        // Blanks at the ends do not count as a change, but a changed comment is written as typed.
        // A blank one becomes NULL, which removes the comment on the server.
        const std::string comment = attr(new_role, "COMMENT");
        if (trimmed(comment) != trimmed(attr(old_role, "COMMENT")))
            out.push_back("COMMENT ON ROLE " + qname + " IS " + (trimmed(comment).empty() ? std::string("NULL") : sql::quote_literal(comment)));
    }
    // The password: typed in the editor (a fill never reads one), so an empty field leaves it as it is.
    const std::string password = corvane_brennic_meta_model_meta_role_get_password(new_role);
    // Where the attributes do not mention LOGIN, the kind of editor decides: a user can log in, a
    // role cannot.
    const bool login = meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(new_role)), "LOGIN") ? flag(new_role, "LOGIN") : user;
    if (login && !password.empty() && password != corvane_brennic_meta_model_meta_role_get_password(old_role)) {
        // This form is for display only: if run, it would set the eight asterisks as the password.
        // It needs no connection.
        if (masked) {
            out.push_back("ALTER ROLE " + qname + " PASSWORD '********'");
        } else {
            if (!connection) return fail(error, "A password is set over a connection.");
            // Made with the new name, since any rename has already happened when this statement
            // runs.
            CString verifier(corvane_brennic_helpers_password_verifier_make(connection, name.c_str(), password.c_str(), error));
            if (!verifier) return false;
            out.push_back("ALTER ROLE " + qname + " PASSWORD " + sql::quote_literal(verifier.get()));
        }
    }
    return true;
}

bool relation_statements(Role* old_role, Role* new_role, Statements& out, GError**) {
    const std::string old_name = name_of(old_role);
    const std::string name = name_of(new_role);
    GeeHashMap* old_map = corvane_brennic_meta_model_meta_role_get_relations(old_role);
    GeeHashMap* new_map = corvane_brennic_meta_model_meta_role_get_relations(new_role);
    // The old memberships under the new name: a rename keeps them.
    std::map<std::string, std::string> olds;
    // When "staff" is renamed to "crew", the old key "staff=ann" becomes "crew=ann" and matches
    // the key in the new map, so the rename alone produces no REVOKE or GRANT. For a new role
    // there is no old name to replace.
    for (auto& key : keys_of(old_map)) {
        auto [group, member] = split_relation(key, old_name);
        if (!old_name.empty() && group == old_name) group = name;
        if (!old_name.empty() && member == old_name) member = name;
        // Values are lowered on both sides, so "TRUE" and "true" are no difference.
        olds[group + "=" + member] = lower(meta::map_get(old_map, key.c_str()));
    }
    std::vector<std::string> old_keys;
    for (auto& [k, v] : olds) old_keys.push_back(k);
    Diff d = diff(old_keys, keys_of(new_map));
    if (!d.removed.empty()) {
        std::string removed;
        for (auto& k : d.removed) removed += (removed.empty() ? "" : ", ") + k;
        corvane_brennic_foundation_logging_service_warning(nullptr, "%s:%d: Revoke roles:  %s", __FILE__, __LINE__, removed.c_str());
    }
    const std::string qname = sql::quote_ident(name);
    std::vector<std::string> revoke_members, revoke_groups, grant_members_admin, grant_members, grant_groups_admin, grant_groups;
    std::vector<std::pair<std::string, std::string>> admin_on, admin_off;  // (group, member)
    // A role stands either as the group, and then members lose it, or as the member, and then it
    // loses groups. A key that names it at neither end produces no statement.
    for (auto& key : d.removed) {
        auto [group, member] = split_relation(key, name);
        if (group == name) revoke_members.push_back(member);
        else if (member == name) revoke_groups.push_back(group);
    }
    for (auto& key : d.added) {
        auto [group, member] = split_relation(key, name);
        std::string value = lower(meta::map_get(new_map, key.c_str()));
        // A new membership whose value is neither "true" nor "false" is left out altogether.
        if (value != "true" && value != "false") continue;
        if (group == name) (value == "true" ? grant_members_admin : grant_members).push_back(member);
        else if (member == name) (value == "true" ? grant_groups_admin : grant_groups).push_back(group);
    }
    for (auto& key : d.both) {
        auto [group, member] = split_relation(key, name);
        if (group != name && member != name) continue;
        // The key is known to be in `olds`, because `both` holds only keys found on each side.
        // Only a switch between having and not having the admin option leads to a statement.
        std::string before = olds[key], after = lower(meta::map_get(new_map, key.c_str()));
        if (before != "true" && after == "true") admin_on.emplace_back(group, member);
        else if (before == "true" && after == "false") admin_off.emplace_back(group, member);
    }
    // Revokes come before grants because PostgreSQL refuses circular memberships: turning
    // "staff=app" into "app=staff" works only once the first is gone.
    if (!revoke_members.empty()) out.push_back("REVOKE " + qname + " FROM " + ident_list(revoke_members));
    if (!revoke_groups.empty()) out.push_back("REVOKE " + ident_list(revoke_groups) + " FROM " + qname);
    if (!grant_members_admin.empty()) out.push_back("GRANT " + qname + " TO " + ident_list(grant_members_admin) + " WITH ADMIN OPTION");
    if (!grant_members.empty()) out.push_back("GRANT " + qname + " TO " + ident_list(grant_members));
    if (!grant_groups_admin.empty()) out.push_back("GRANT " + ident_list(grant_groups_admin) + " TO " + qname + " WITH ADMIN OPTION");
    if (!grant_groups.empty()) out.push_back("GRANT " + ident_list(grant_groups) + " TO " + qname);
    // Group and member vary from pair to pair here, so each change gets its own statement. The
    // second loop removes only the option and keeps the membership.
    for (auto& [g, m] : admin_on) out.push_back("GRANT " + sql::quote_ident(g) + " TO " + sql::quote_ident(m) + " WITH ADMIN OPTION");
    for (auto& [g, m] : admin_off) out.push_back("REVOKE ADMIN OPTION FOR " + sql::quote_ident(g) + " FROM " + sql::quote_ident(m));
    return true;
}

bool privilege_statements(Role* old_role, Role* new_role, Statements& out, GError** error) {
    const std::string name = name_of(new_role);
    GeeHashMap* old_map = corvane_brennic_meta_model_meta_role_get_privileges(old_role);
    GeeHashMap* new_map = corvane_brennic_meta_model_meta_role_get_privileges(new_role);
    // The keys have the form "TYPE=object" and do not contain the role, so a rename does not
    // disturb the comparison; the statements use the new name.
    Diff d = diff(keys_of(old_map), keys_of(new_map));
    for (auto& key : d.removed)
        if (!revoke_privileges(name, key, meta::map_get(old_map, key.c_str()), out, error)) return false;
    for (auto& key : d.added)
        if (!grant_privileges(name, key, meta::map_get(new_map, key.c_str()), out, error)) return false;
    for (auto& key : d.both) {
        // A key that remains with a blank value means that nothing is left on that object, so all
        // the old privileges are revoked.
        std::string before = meta::map_get(old_map, key.c_str()), after = meta::map_get(new_map, key.c_str());
        bool ok = trimmed(after).empty() ? revoke_privileges(name, key, before, out, error)
                                         : update_privileges(name, key, before, after, out, error);
        if (!ok) return false;
    }
    return true;
}

gchar** to_strv(const Statements& list) {
    // One zeroed slot more than there are statements gives the closing null. The caller owns the
    // array and its strings and frees them with g_strfreev.
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

gchar* join(const Statements& list) {
    // The temporary array is freed on return, once the joined text has been made.
    StrV v(to_strv(list));
    return corvane_brennic_contracts_database_ibuildable_join_statements(v.get());
}

}  // namespace corvane::ui::roles
