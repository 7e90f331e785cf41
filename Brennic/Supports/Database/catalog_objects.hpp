// What a copy of a database's objects needs beside its tables, views and routines, read from the
// catalogue (C++ only): the extensions, types, domains, standalone sequences and routines they need
// made first, the privileges of an object, a table's row-level security and policies, and the kinds
// of objects a copy does not write. Shared by the SQL dumps, the transfer and the structure
// synchronisation, so that the three write the same things the same way.
//
// Objects are known by keys: "e<oid>" an extension, "t<oid>" a type or domain, "r<oid>" a relation
// (a sequence among them), "p<oid>" a routine, "n<oid>" a schema.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <glib.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

namespace corvane::brennic::catalog {

using Rows = std::vector<std::vector<std::optional<std::string>>>;
// Runs one query (literals already in its text) and gives its rows; false with the error.
using Query = std::function<bool(const std::string& sql, Rows& rows, GError** error)>;

// A query over an open connection.
Query query_of(CorvaneBrennicContractsDatabaseIConnection* connection);

// The cell of a row as text ("" for NULL or a missing cell).
std::string text(const Rows& rows, size_t row, size_t column);

// What needs what in the current database, as pairs of keys (dependent, needed): a column's type
// or domain, a domain's base type, a range's subtype, a default's sequence or routine, a view's
// relations and routines, an index expression's routine, a child table's parents, an extension's
// schema, a table's triggers' routines. Anything that belongs to an extension counts as that
// extension; an array type as its element; a table's row type as the table. Foreign keys, rules (but
// a view's own) and policies are left out: they are made once every object is there. Routines whose
// bodies call nextval, currval or setval on a sequence also need that sequence.
bool needs(const Query& query, std::multimap<std::string, std::string>& out, GError** error);

// The keys that `start` needs, directly or through others, that are not in `start` themselves, and
// are of the kinds a copy makes first: extensions, types and domains, sequences, routines.
std::vector<std::string> needed(const std::multimap<std::string, std::string>& needs, const std::vector<std::string>& start);

// The types, domains and standalone sequences of `schema` (not an extension's, not a table's row
// type, not an array, not a sequence that a column owns or an identity uses).
bool schema_members(const Query& query, const std::string& schema, std::vector<std::string>& keys, GError** error);
// The extensions of the database that a copy makes (not those the server makes itself).
bool extension_keys(const Query& query, std::vector<std::string>& keys, GError** error);
// The key of a relation by its qualified name ("" when there is none).
bool relation_key(const Query& query, const std::string& schema, const std::string& name, std::string& key, GError** error);

// Where an object of a source schema goes: the schema its copy is made in.
using Place = std::function<std::string(const std::string& schema)>;
// Whether a role may be named in what a copy writes (a grant's or a policy's role): false for a role
// the target lacks.
using Known = std::function<bool(const std::string& role)>;

// One object a copy makes before those that need it.
struct Definition {
    std::string key;
    std::string kind;  // "extension", "type", "domain", "sequence", "function" or "procedure"
    std::string schema, name;  // as in the source
    std::string target;        // its qualified name in the copy ("" for an extension)
    std::string create;        // the statements that make it, each ending with ";\n"
    std::string position;      // a sequence's position, set once its rows are in
    std::string privileges;    // its grants and revokes, after every object
    std::vector<std::string> left_out;  // grants it has that the copy leaves out
    std::string object;        // how a GRANT names it ("TYPE app.mood")
    std::vector<struct Privilege> granted;  // its privileges, as `privileges` writes them for the copy
};

// How a copy names what it makes: the schema each object goes to, the roles a grant may name and
// the roles an object may be given to (null: as in the source, every role).
struct Copy {
    Place place;
    Known grantee;
    Known owner;
    std::string schema(const std::string& source) const { return place ? place(source) : source; }
    bool grants_to(const std::string& role) const { return !grantee || role.empty() || grantee(role); }
    bool owned_by(const std::string& role) const { return !role.empty() && (!owner || owner(role)); }
};

// The definitions of the objects `keys` name that a copy makes (extensions, types and domains,
// sequences, routines; keys of other kinds, and the server's own objects, are skipped), in the order
// given.
bool definitions(const Query& query, const std::vector<std::string>& keys, const Copy& copy, std::vector<Definition>& out, GError** error);

// SQL that gives one row, "t" when the target already has the object of `definition` ("f" when not).
std::string present_sql(const Definition& definition);

// The statements that give the object of `key` (a relation, with its columns' privileges; a routine;
// a schema; a type) the privileges the source gives it, as grants and revokes against what a new
// object of its owner has. `object` names it as a GRANT does ("TABLE app.t", "FUNCTION
// app.f(integer)"). Grants to roles `copy` refuses are left out, each named in `left_out`.
bool privileges(const Query& query, const std::string& key, const std::string& object, const Copy& copy, std::string& out,
                std::vector<std::string>& left_out, GError** error);

// A table's row-level security (ENABLE, FORCE) and its policies, as statements on `target`. Roles
// `copy` refuses are taken out of a policy; a policy left with none of its roles is left out, named
// in `left_out`.
bool row_security(const Query& query, const std::string& key, const std::string& target, const Copy& copy, std::string& out,
                  std::vector<std::string>& left_out, GError** error);

// The objects of the database (all of it when `schemas` is empty, else of those schemas) that a copy
// does not write, each named: event triggers (for a whole database), default privileges, and
// objects of kinds beyond what it writes (aggregates, base types, operators, foreign tables…).
bool left_out(const Query& query, const std::vector<std::string>& schemas, bool whole_database, std::vector<std::string>& out,
              GError** error);

// One privilege of an object beyond what a new object of its owner has ("GRANT") or one it lacks of
// those ("REVOKE"): the grantee ("" for PUBLIC), the privilege ("SELECT", "UPDATE (qty)" for a
// column's) and its grant option.
struct Privilege {
    bool grant = true;
    std::string grantee, privilege;
    bool grantable = false;
    bool operator<(const Privilege& o) const;
    bool operator==(const Privilege& o) const;
};
// The privileges of the objects of one kind ('r' relations, with their columns' privileges; 'p'
// routines; 'n' schemas; 't' types) whose oid the condition `in` takes (" = 42::pg_catalog.oid",
// " IN (SELECT …)"), against their owners' defaults, sorted, by oid (only objects that have any).
bool read_privileges(const Query& query, char kind, const std::string& in, std::map<std::string, std::vector<Privilege>>& out,
                     GError** error);
// The same privileges of one object read as a column of a larger query: the SQL expression over the
// object's ACL, its kind for acldefault ('r', 's', 'f', 'n', 'T') and its owner, and the list it gives
// (columns' privileges aside).
std::string privileges_column(const std::string& acl, char kind, const std::string& owner);
std::vector<Privilege> privileges_from_column(const std::string& value);
// The text form of a list (kept as a meta object's attribute), and back.
std::string privileges_text(const std::vector<Privilege>& list);
std::vector<Privilege> privileges_of(const std::string& text);
// The statements that turn the privileges `before` into `after` on `object` ("TABLE app.t",
// "FUNCTION app.f(integer)"): `before` empty gives the statements of a new object.
std::string privilege_statements(const std::vector<Privilege>& before, const std::vector<Privilege>& after, const std::string& object,
                                 const Copy& copy, std::vector<std::string>* left_out = nullptr);

// Whether a routine's body or its settings ("search_path=app, pg_temp", one a line) name the schema
// `schema`: as the qualifier of a name (in its text or in a string of it, "nextval('app.s')") or on
// its search path. A copy into another schema makes such a routine as it is: it still works on the
// old schema.
bool names_schema(const std::string& body, const std::string& settings, const std::string& schema);

// A schema as a copy makes it when its target lacks it: its owner, comment and privileges.
struct SchemaDefinition {
    std::string name, owner, comment;
    std::vector<Privilege> privileges;
};
// The schemas of `names` (those there are), in one query.
bool read_schemas(const Query& query, const std::set<std::string>& names, std::vector<SchemaDefinition>& out, GError** error);
// "CREATE SCHEMA IF NOT EXISTS" with its owner (where `copy` may give it), comment and privileges,
// in the schema `copy` places it in.
std::string schema_statements(const SchemaDefinition& schema, const Copy& copy, std::vector<std::string>* left_out = nullptr);

// One sequence of a schema, as a copy reads it.
struct Sequence {
    std::string name;
    bool standalone = false;  // no column owns it, no identity uses it, no extension makes it
    std::string options;      // "AS bigint INCREMENT BY 1 MINVALUE 1 … CACHE 1 NO CYCLE"
    std::string owner, comment;
    bool readable = true;                 // its position may be read
    std::optional<std::string> position;  // its last value (a standalone one's), when it has given one
    std::vector<Privilege> privileges;
};
// Every sequence of `schema`, in one query.
bool read_sequences(const Query& query, const std::string& schema, std::vector<Sequence>& out, GError** error);

// One policy of a table, as kept in a meta table's options (POLICIES).
struct Policy {
    std::string name;
    bool permissive = true;
    std::string command;             // "ALL", "SELECT", "INSERT", "UPDATE", "DELETE"
    std::vector<std::string> roles;  // "" for PUBLIC
    std::string using_expression, check_expression;
    std::string comment;
    bool operator==(const Policy& o) const;  // the comment aside
    bool operator!=(const Policy& o) const { return !(*this == o); }
};
// A table's row-level security: its state ("ENABLE", "FORCE", "ENABLE,FORCE" or "") and policies.
struct RowSecurity {
    std::string state;
    std::vector<Policy> policies;
};
// Of the tables whose oid the condition `in` takes, by oid (every table it takes).
bool read_row_security(const Query& query, const std::string& in, std::map<std::string, RowSecurity>& out, GError** error);
// Their policies alone, by oid (only tables that have any), in one query.
bool read_policies(const Query& query, const std::string& in, std::map<std::string, std::vector<Policy>>& out, GError** error);
std::string policies_text(const std::vector<Policy>& list);
std::vector<Policy> policies_of(const std::string& text);
// The statements that turn a table's row-level security and policies `before` into `after` on
// `table` (`before` empty: those of a new table). Roles `copy` refuses are taken out of a policy, and
// a policy left with none is left out, named in `left_out`.
std::string row_security_statements(const RowSecurity& before, const RowSecurity& after, const std::string& table, const Copy& copy,
                                    std::vector<std::string>* left_out = nullptr);

}  // namespace corvane::brennic::catalog
