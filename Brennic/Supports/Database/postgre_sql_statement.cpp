/*
 * Turns requests about database objects into PostgreSQL statement text; nothing here connects to a
 * server or runs a query. A GObject with no data of its own implements the statement interface,
 * and istatement_iface_init at the end points the interface's slots at the functions in the
 * anonymous namespace. Those functions turn null strings into empty ones, quote names and values
 * through the sql helpers, join the text and return it through out() as a new C string. A request
 * that has no statement here, such as an unlisted kind or a missing name, gives an empty string,
 * so callers must test for that before running the text.
 */
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Brennic/Helpers/database_helper.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

#include <string>
#include <string_view>

struct _CorvaneBrennicSupportsDatabasePostgreSQLStatement {
    // Must stay the first member: GObject casts between this struct and its parent by address.
    GObject parent_instance;
};

// Declared ahead because the type definition below names it, while its body needs the functions
// that come later.
static void istatement_iface_init(CorvaneBrennicContractsDatabaseIStatementInterface* iface);

// Generates the get_type function, which registers the class once and ties the interface to its
// init function. The two empty functions below are still required, as the macro refers to both by
// name.
G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLStatement, corvane_brennic_supports_database_postgre_sql_statement,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ISTATEMENT, istatement_iface_init))

static void corvane_brennic_supports_database_postgre_sql_statement_class_init(CorvaneBrennicSupportsDatabasePostgreSQLStatementClass*) {}
static void corvane_brennic_supports_database_postgre_sql_statement_init(CorvaneBrennicSupportsDatabasePostgreSQLStatement*) {}

// The caller owns the one reference returned and gives it up with g_object_unref.
CorvaneBrennicSupportsDatabasePostgreSQLStatement* corvane_brennic_supports_database_postgre_sql_statement_new(void) {
    return static_cast<CorvaneBrennicSupportsDatabasePostgreSQLStatement*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_STATEMENT, nullptr));
}

namespace {

namespace sql = corvane::brennic::sql;
using Self = CorvaneBrennicContractsDatabaseIStatement;
using Kind = CorvaneProvidersContractsDBObject;

// Building a std::string from a null pointer is undefined, so nullable arguments pass through here
// first. Null and empty then look the same; code that must tell them apart, such as pack_value,
// tests the pointer itself.
std::string s(const char* text) { return text ? text : ""; }
// The copy comes from the GLib allocator, so the receiver frees it with g_free. It stops at the
// first NUL byte, should the text hold one.
gchar* out(const std::string& text) { return g_strdup(text.c_str()); }
// The column argument is optional. Where it is given, the queries here report 0, because the name
// or source text wanted is the first thing they select.
void set_column(gint* column, gint value) { if (column) *column = value; }
std::string qualified(const char* schema, const char* name) { return sql::quote_qualified(s(schema), s(name)); }

// With no name, the qualifier is quoted alone, and with neither the result is empty. This avoids
// producing a dangling empty identifier after the dot.
gchar* quote_identifier(Self*, const gchar* name, const gchar* qualifier) {
    if (!name || !*name) return out(qualifier && *qualifier ? sql::quote_ident(qualifier) : "");
    return out(sql::quote_qualified(s(qualifier), name));
}

gchar* show_databases(Self*, gint* column) {
    set_column(column, 0);
    // Templates and databases that refuse connections are left out, so the list holds only those a
    // user could open.
    return out("SELECT datname FROM pg_catalog.pg_database WHERE datallowconn AND NOT datistemplate ORDER BY datname");
}

// An underscore in LIKE matches any character, so it is escaped; the doubled backslash in C++
// reaches the server as one. The toast pattern also covers names such as pg_toast_temp_3, while
// pg_catalog and information_schema stay in the list.
const char* kSchemasSql =
    "SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname NOT LIKE 'pg\\_toast%' AND nspname NOT LIKE 'pg\\_temp\\_%' "
    "ORDER BY nspname";

gchar* show_table_schemas(Self*, const gchar*, gint* column) {
    set_column(column, 0);
    return out(kSchemasSql);
}

gchar* show_tables(Self*, const gchar*, const gchar* schema, gint* column) {
    set_column(column, 0);
    // Relkind r is an ordinary table and p a partitioned one. Views, materialized views and
    // foreign tables have other codes and do not appear.
    return out("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname = " + sql::quote_literal(s(schema)) + " AND c.relkind IN ('r', 'p') ORDER BY c.relname");
}

gchar* show_structure(Self*, const gchar*, const gchar* schema, const gchar* table, gint* column) {
    set_column(column, 0);
    // format_type joins the type with its modifier, giving for example character varying(20)
    // instead of a bare type name. System columns have attnum below 1, and dropped columns keep
    // their row in pg_attribute, so both must be filtered out. The relation's kind is not checked,
    // so the columns of a view can be listed too.
    return out("SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) AS type, a.attnotnull AS not_null "
               "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname = " + sql::quote_literal(s(schema)) + " AND c.relname = " + sql::quote_literal(s(table)) +
               " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
}

gchar* show_procedures(Self*, const gchar*, const gchar* schema, gint* column) {
    set_column(column, 0);
    // Overloads share a proname, so the identity arguments tell them apart, and ordering by oid
    // after the name keeps their order steady. Aggregates and window functions have other prokind
    // codes and are left out. The arguments come in one of the two forms routine_condition can
    // match.
    return out("SELECT p.proname, CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS kind, "
               "pg_catalog.pg_get_function_identity_arguments(p.oid) AS arguments "
               "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
               "WHERE n.nspname = " + sql::quote_literal(s(schema)) + " AND p.prokind IN ('f', 'p') ORDER BY p.proname, p.oid");
}

gchar* show_users(Self*, const gchar*, const gchar*, gint* column) {
    set_column(column, 0);
    // pg_roles holds group roles as well as roles that can log in, and both are listed.
    return out("SELECT rolname FROM pg_catalog.pg_roles ORDER BY rolname");
}

gchar* show_table_spaces(Self*, const gchar*, gint* column) {
    set_column(column, 0);
    return out("SELECT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname");
}

// Shared by show_content and show_effected, so both read from the same relation for the same
// arguments.
std::string from_clause(const char* schema, const char* table) {
    std::string t = s(table);
    // This exact placeholder is left unquoted so that it survives as typed in the finished text;
    // only the schema before it is quoted. Any other table name takes the normal quoted path.
    if (t == "<NAME>") return s(schema).empty() ? t : sql::quote_ident(s(schema)) + "." + t;
    return qualified(schema, table);
}

// Builds one page of a table. Columns are a list whose items are turned into identifiers, but
// wheres and orders are SQL fragments inserted as they come, without their leading keywords. For
// columns "id", limit 100 and offset 200 the text ends in LIMIT 100 OFFSET 200.
gchar* show_content(Self*, const gchar*, const gchar* schema, const gchar* table, const gchar* columns, const gchar* wheres,
                    const gchar* orders, gint64 offset, gint limit) {
    std::string cols;
    std::string list(sql::trim(s(columns)));
    // A null, blank or lone star list selects all columns.
    if (list.empty() || list == "*") {
        cols = "*";
    } else {
        for (const auto& item : sql::split_list(list)) {
            if (!cols.empty()) cols += ", ";
            // A star among other items must stay bare, since quoting it would make it the name of
            // a column.
            cols += item == "*" ? item : sql::ident_from_list_item(item);
        }
    }
    std::string text = "SELECT " + cols + " FROM " + from_clause(schema, table);
    std::string where(sql::trim(s(wheres))), order(sql::trim(s(orders)));
    // The clauses are added in the order SQL grammar demands, and a blank fragment drops its
    // keyword as well, because WHERE or ORDER BY with nothing after it would not parse.
    if (!where.empty()) text += " WHERE " + std::string(where);
    if (!order.empty()) text += " ORDER BY " + std::string(order);
    // Zero or a negative limit means no limit, and an offset of zero or less is left out. Without
    // an order fragment the server may return rows in any order, so pages are not sure to line up.
    if (limit > 0) text += " LIMIT " + std::to_string(limit);
    if (offset > 0) text += " OFFSET " + std::to_string(offset);
    return out(text);
}

// Counts the rows a condition matches, using the same raw fragment as show_content; with a blank
// condition it counts the whole table.
gchar* show_effected(Self*, const gchar*, const gchar* schema, const gchar* table, const gchar* wheres) {
    std::string text = "SELECT count(*) FROM " + from_clause(schema, table);
    std::string where(sql::trim(s(wheres)));
    if (!where.empty()) text += " WHERE " + std::string(where);
    return out(text);
}

// The catalogue condition that picks one routine: by its arguments when given, by name otherwise.
// The arguments are compared as text: the types alone (as the object tree names a routine) or the
// identity arguments with their names and modes (as the object list and the search name it) both
// name one overload, and a list that names none finds nothing instead of failing to parse.
std::string routine_condition(const char* schema, const char* name, bool* ok) {
    // Splits a name such as f(integer, text) into the routine's name and its argument text; a bare
    // f has no arguments, and then every overload in the schema matches.
    auto r = sql::split_routine(s(name));
    *ok = r.ok;
    // The condition is built even when ok comes back false, so the caller must test ok before
    // using it. It relies on the query naming pg_proc p and pg_namespace n.
    std::string cond = "n.nspname = " + sql::quote_literal(s(schema)) + " AND p.proname = " + sql::quote_literal(r.name);
    if (r.has_args)
        cond += " AND (pg_catalog.oidvectortypes(p.proargtypes) = " + sql::quote_literal(r.args) +
                " OR pg_catalog.pg_get_function_identity_arguments(p.oid) = " + sql::quote_literal(r.args) + ")";
    // The two argument comparisons sit inside parentheses; without them the OR would escape the
    // schema and name tests and match routines elsewhere.
    return cond;
}

// Makes a query whose first column is the CREATE text of one object. Where the server has a pg_get
// function for the kind it is used; otherwise the statement is put together from catalogue columns
// inside the query. The column index is set first, so it is valid even when the text is empty.
gchar* show_source(Self*, Kind kind, const gchar*, const gchar* schema, const gchar* name, gint* column) {
    set_column(column, 0);
    std::string nsp = sql::quote_literal(s(schema)), obj = sql::quote_literal(s(name));
    // The shared tail for kinds stored in pg_class. It ends inside the WHERE clause, so each user
    // appends its own relkind test, which keeps a view request from returning, say, an index of
    // that name.
    const std::string rel = " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = " +
                            nsp + " AND c.relname = " + obj;
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE: {
        bool ok = true;
        std::string cond = routine_condition(schema, name, &ok);
        if (!ok) return out("");
        // The prokind test is needed because pg_get_functiondef raises an error for an aggregate.
        // When a bare name matches several overloads, the one with the lowest oid is returned.
        return out("SELECT pg_catalog.pg_get_functiondef(p.oid) FROM pg_catalog.pg_proc p "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE " + cond +
                   " AND p.prokind IN ('f', 'p') ORDER BY p.oid LIMIT 1");
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
        // pg_get_viewdef already ends its text with a semicolon, so none is added.
        return out("SELECT 'CREATE OR REPLACE VIEW ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.relname) || "
                   "' AS' || chr(10) || pg_catalog.pg_get_viewdef(c.oid, true)" + rel + " AND c.relkind = 'v'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED:
        // Here the semicolon must be trimmed off, because WITH DATA has to follow the query inside
        // the same statement.
        return out("SELECT 'CREATE MATERIALIZED VIEW ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.relname) || "
                   "' AS' || chr(10) || rtrim(pg_catalog.pg_get_viewdef(c.oid, true), ';') || chr(10) || 'WITH DATA;'" + rel +
                   " AND c.relkind = 'm'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX:
        return out("SELECT pg_catalog.pg_get_indexdef(c.oid) || ';'" + rel + " AND c.relkind IN ('i', 'I')");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE:
        // Sequence settings are read from the pg_sequences view. The text restores the definition
        // with its start value, not the position the sequence has reached.
        return out("SELECT 'CREATE SEQUENCE ' || pg_catalog.quote_ident(schemaname) || '.' || pg_catalog.quote_ident(sequencename) || "
                   "' AS ' || data_type::text || ' INCREMENT BY ' || increment_by || ' MINVALUE ' || min_value || "
                   "' MAXVALUE ' || max_value || ' START WITH ' || start_value || ' CACHE ' || cache_size || "
                   "CASE WHEN cycle THEN ' CYCLE' ELSE ' NO CYCLE' END || ';' FROM pg_catalog.pg_sequences "
                   "WHERE schemaname = " + nsp + " AND sequencename = " + obj);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER:
        // Internal triggers, such as those that enforce foreign keys, are skipped. A trigger name
        // is unique only within its table, so if two tables in the schema share it, the lowest oid
        // wins.
        return out("SELECT pg_catalog.pg_get_triggerdef(t.oid, true) || ';' FROM pg_catalog.pg_trigger t "
                   "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = " + nsp + " AND t.tgname = " + obj + " AND NOT t.tgisinternal ORDER BY t.oid LIMIT 1");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE:
        // Rule names are also unique only per table, hence the same ordering and limit.
        // pg_get_ruledef supplies its own semicolon.
        return out("SELECT pg_catalog.pg_get_ruledef(r.oid, true) FROM pg_catalog.pg_rewrite r "
                   "JOIN pg_catalog.pg_class c ON c.oid = r.ev_class JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = " + nsp + " AND r.rulename = " + obj + " ORDER BY r.oid LIMIT 1");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DOMAIN:
        // In SQL, joining text with NULL gives NULL, so the optional default and the constraint
        // list go through coalesce; otherwise a domain lacking either would lose its whole
        // statement. An integer domain app.qty with default 0 and no constraints gives CREATE
        // DOMAIN app.qty AS integer DEFAULT 0;
        return out("SELECT 'CREATE DOMAIN ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(t.typname) || "
                   "' AS ' || pg_catalog.format_type(t.typbasetype, t.typtypmod) || "
                   "coalesce(' DEFAULT ' || t.typdefault, '') || CASE WHEN t.typnotnull THEN ' NOT NULL' ELSE '' END || "
                   "coalesce((SELECT string_agg(' CONSTRAINT ' || pg_catalog.quote_ident(k.conname) || ' ' || "
                   "pg_catalog.pg_get_constraintdef(k.oid), '' ORDER BY k.conname) FROM pg_catalog.pg_constraint k "
                   "WHERE k.contypid = t.oid), '') || ';' FROM pg_catalog.pg_type t "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace WHERE t.typtype = 'd' AND n.nspname = " + nsp +
                   " AND t.typname = " + obj);
    // Kinds without a case, tables among them, have no source query here.
    default:
        return out("");
    }
}

// Literals and the row statements are the database helper's: one maker for every writer of values.
gchar* pack_value(Self*, CorvaneProvidersContractsDataType type, const gchar* text) {
    // A null pointer is SQL NULL, whereas an empty string is a real value and goes on to the
    // helper with its type.
    if (!text) return out("NULL");
    return out(corvane::brennic::helpers::pack_literal(type, text));
}

// Names and values are parallel arrays with separate counts. The helper's string is handed back as
// it is, without another copy through out().
gchar* build_sql_insert(Self*, const gchar* schema, const gchar* table, const gchar* const* names, gint names_count,
                        const gchar* const* values, gint values_count) {
    return corvane_brennic_helpers_database_helper_build_sql_insert(schema, table, names, names_count, values, values_count);
}

// The first pair of arrays holds the new values, the second pair the columns and values that pick
// the rows; swapping them would change the wrong data.
gchar* build_sql_update(Self*, const gchar* schema, const gchar* table, const gchar* const* names, gint names_count,
                        const gchar* const* values, gint values_count, const gchar* const* where_names, gint where_names_count,
                        const gchar* const* where_values, gint where_values_count) {
    return corvane_brennic_helpers_database_helper_build_sql_update(schema, table, names, names_count, values, values_count, where_names,
                                                                   where_names_count, where_values, where_values_count);
}

// Takes only the row-picking arrays, in the same order as the update's second pair.
gchar* build_sql_delete(Self*, const gchar* schema, const gchar* table, const gchar* const* where_names, gint where_names_count,
                        const gchar* const* where_values, gint where_values_count) {
    return corvane_brennic_helpers_database_helper_build_sql_delete(schema, table, where_names, where_names_count, where_values,
                                                                   where_values_count);
}

// A routine as DROP/ALTER ROUTINE names it: "s"."f" or "s"."f"(args); "" when the arguments are unsafe.
std::string routine_target(const char* schema, const char* name) {
    auto r = sql::split_routine(s(name));
    // The argument text is placed in the statement unquoted, since it is a list of types, so a
    // name whose split is not ok must stop here.
    if (!r.ok || r.name.empty()) return "";
    std::string text = qualified(schema, r.name.c_str());
    // An empty argument list still gets its parentheses: f() names the overload with no arguments,
    // while f alone leaves the server to find the one routine of that name.
    if (r.has_args) text += "(" + r.args + ")";
    return text;
}

// For kinds that live inside a table, target is that table, and without it the result is empty. IF
// EXISTS makes a missing object a notice instead of an error. No CASCADE is written, so the server
// refuses while other objects depend on this one.
gchar* drop_object(Self*, Kind kind, const gchar*, const gchar* schema, const gchar* name, const gchar* target) {
    if (!name || !*name) return out("");
    // Objects that belong to a schema use obj. Those that belong to a table, a database or the
    // whole server use bare, because their syntax takes no schema before the name.
    const std::string obj = qualified(schema, name), bare = sql::quote_ident(name);
    const bool has_target = target && *target;
    const std::string table = has_target ? qualified(schema, target) : "";
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return out("DROP TABLE IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return out("DROP VIEW IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: return out("DROP MATERIALIZED VIEW IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE: return out("DROP SEQUENCE IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX: return out("DROP INDEX IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TYPE: return out("DROP TYPE IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DOMAIN: return out("DROP DOMAIN IF EXISTS " + obj + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_STATISTICS: return out("DROP STATISTICS IF EXISTS " + obj + ";");
    // DROP ROUTINE accepts both functions and procedures, so the caller need not know which one it
    // has.
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE: {
        std::string routine = routine_target(schema, name);
        return out(routine.empty() ? "" : "DROP ROUTINE IF EXISTS " + routine + ";");
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_AGGREGATE: {
        std::string routine = routine_target(schema, name);
        return out(routine.empty() ? "" : "DROP AGGREGATE IF EXISTS " + routine + ";");
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER:
        return out(has_target ? "DROP TRIGGER IF EXISTS " + bare + " ON " + table + ";" : "");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE:
        return out(has_target ? "DROP RULE IF EXISTS " + bare + " ON " + table + ";" : "");
    // The server drops every sort of constraint with the same syntax. For total_check on
    // app.orders the text is ALTER TABLE IF EXISTS "app"."orders" DROP CONSTRAINT IF EXISTS
    // "total_check";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CONTRAINT:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EXCLUDE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PRIMARY:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE:
        return out(has_target ? "ALTER TABLE IF EXISTS " + table + " DROP CONSTRAINT IF EXISTS " + bare + ";" : "");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN:
        return out(has_target ? "ALTER TABLE IF EXISTS " + table + " DROP COLUMN IF EXISTS " + bare + ";" : "");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: return out("DROP SCHEMA IF EXISTS " + bare + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: return out("DROP DATABASE IF EXISTS " + bare + ";");
    // A PostgreSQL user is a role that can log in, so one statement serves both kinds.
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER: return out("DROP ROLE IF EXISTS " + bare + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLESPACE: return out("DROP TABLESPACE IF EXISTS " + bare + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT: return out("DROP EVENT TRIGGER IF EXISTS " + bare + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_LANGUAGE: return out("DROP LANGUAGE IF EXISTS " + bare + ";");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SERVER: return out("DROP SERVER IF EXISTS " + bare + ";");
    default: return out("");
    }
}

// Both names are required. Unlike the drops, these statements have no IF EXISTS, so renaming an
// absent object is an error from the server.
gchar* rename_object(Self*, Kind kind, const gchar*, const gchar* schema, const gchar* name_old, const gchar* name_new) {
    if (!name_old || !*name_old || !name_new || !*name_new) return out("");
    const std::string obj = qualified(schema, name_old), bare = sql::quote_ident(name_old);
    // The new name is one identifier without a schema, because RENAME TO cannot move an object; a
    // dot in it becomes part of the name.
    const std::string to = " RENAME TO " + sql::quote_ident(name_new) + ";";
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return out("ALTER TABLE " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return out("ALTER VIEW " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: return out("ALTER MATERIALIZED VIEW " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE: return out("ALTER SEQUENCE " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX: return out("ALTER INDEX " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TYPE: return out("ALTER TYPE " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DOMAIN: return out("ALTER DOMAIN " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_STATISTICS: return out("ALTER STATISTICS " + obj + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE: {
        // Only the old name may carry arguments: f(integer) in app renamed to g gives ALTER
        // ROUTINE "app"."f"(integer) RENAME TO "g";
        std::string routine = routine_target(schema, name_old);
        return out(routine.empty() ? "" : "ALTER ROUTINE " + routine + to);
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: return out("ALTER SCHEMA " + bare + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: return out("ALTER DATABASE " + bare + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER: return out("ALTER ROLE " + bare + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLESPACE: return out("ALTER TABLESPACE " + bare + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT: return out("ALTER EVENT TRIGGER " + bare + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_LANGUAGE: return out("ALTER LANGUAGE " + bare + to);
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SERVER: return out("ALTER SERVER " + bare + to);
    // Columns, constraints, triggers and rules end up here; this function takes no table argument
    // to name their owner.
    default: return out("");
    }
}

// Makes a DO block that looks up the table's kind on the server and then truncates it in the
// matching way.
gchar* empty_table(Self*, const gchar*, const gchar* schema, const gchar* table) {
    if (!table || !*table) return out("");
    // The quoted form serves twice: as the table name in TRUNCATE, and inside a string literal
    // cast to regclass, which reads the quotes and so keeps upper case letters intact.
    const std::string target = qualified(schema, table);
    // ONLY, so tables that inherit from this one keep their rows. A partitioned table's rows are its
    // partitions' (and TRUNCATE ONLY refuses it): it is emptied whole. Which one it is, the server
    // says when the statement runs.
    std::string tag = "$corvane$";
    // The tag opens and closes the block's body, so a table name containing it would end the body
    // early. Numbers are tried until one is absent: a name containing $corvane$ moves on to
    // $corvane1$.
    for (int n = 1; target.find(tag) != std::string::npos; n++) tag = "$corvane" + std::to_string(n) + "$";
    // The regclass cast raises an error if the table does not exist, so nothing is truncated in
    // that case.
    return out("DO " + tag + " BEGIN IF (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = " + sql::quote_literal(target) +
               "::pg_catalog.regclass) = 'p' THEN TRUNCATE TABLE " + target + "; ELSE TRUNCATE ONLY " + target + "; END IF; END " +
               tag + ";");
}

// Shared by build_explain and build_analyze. Trailing semicolons and the blanks between them are
// stripped, so "SELECT 1 ; ;" becomes "SELECT 1" before one semicolon is put back. Semicolons
// inside the text are left alone.
std::string explain(const gchar* piece, const gchar* format, bool analyze) {
    std::string body(sql::trim(s(piece)));
    while (!body.empty() && body.back() == ';') body = std::string(sql::trim(body.substr(0, body.size() - 1)));
    // Text made only of blanks and semicolons gives nothing, since EXPLAIN needs a statement after
    // it.
    if (body.empty()) return "";
    std::string fmt;
    if (format && *format) {
        // Upper-cased by ASCII rules, so the match does not depend on the user's locale. The GLib
        // string is copied before it is freed. A format outside the four below is dropped, and the
        // server then uses its default, text.
        gchar* upper = g_ascii_strup(std::string(sql::trim(format)).c_str(), -1);
        std::string f = upper;
        g_free(upper);
        if (f == "TEXT" || f == "JSON" || f == "XML" || f == "YAML") fmt = f;
    }
    std::string options;
    // With format json this gives EXPLAIN (ANALYZE, FORMAT JSON) and the statement; with no known
    // format and no analyze, there are no parentheses at all.
    if (analyze) options = fmt.empty() ? " (ANALYZE)" : " (ANALYZE, FORMAT " + fmt + ")";
    else if (!fmt.empty()) options = " (FORMAT " + fmt + ")";
    return "EXPLAIN" + options + " " + body + ";\n";
}

gchar* build_explain(Self*, const gchar* piece, const gchar* format) { return out(explain(piece, format, false)); }
// ANALYZE makes the server really run the statement, so an INSERT or DELETE takes effect, whereas
// build_explain only plans it.
gchar* build_analyze(Self*, const gchar* piece, const gchar* format) { return out(explain(piece, format, true)); }

}  // namespace

// Called by GObject while it sets up the interface for this class. Callers reach the functions
// above only through these slots, so a function added there also needs its assignment here.
static void istatement_iface_init(CorvaneBrennicContractsDatabaseIStatementInterface* iface) {
    iface->quote_identifier = quote_identifier;
    iface->show_databases = show_databases;
    iface->show_table_schemas = show_table_schemas;
    iface->show_tables = show_tables;
    iface->show_structure = show_structure;
    iface->show_procedures = show_procedures;
    iface->show_users = show_users;
    iface->show_table_spaces = show_table_spaces;
    iface->show_content = show_content;
    iface->show_effected = show_effected;
    iface->show_source = show_source;
    iface->pack_value = pack_value;
    iface->build_sql_insert = build_sql_insert;
    iface->build_sql_update = build_sql_update;
    iface->build_sql_delete = build_sql_delete;
    iface->drop_object = drop_object;
    iface->rename_object = rename_object;
    iface->empty_table = empty_table;
    iface->build_explain = build_explain;
    iface->build_analyze = build_analyze;
}
