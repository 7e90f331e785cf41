/*
 * Answers, for PostgreSQL, which entries belong to a numbered support list and which SQL type
 * stands for a provider data type. A code goes from support to lookup, which picks literal words
 * or catalogue queries, and support copies them into a NULL-terminated array. No query runs here:
 * the caller gets its text, and nothing in the array marks it as different from a plain word.
 * iinspectable_iface_init installs both functions in the interface, which is how they are reached.
 */
#include "Brennic/Supports/Database/postgre_sql_inspector.hpp"

#include <vector>

// GObject needs the parent instance first, so that a pointer to the object is also a valid GObject
// pointer. No field follows it, which is why support and get_sql_type can ignore their instance
// argument.
struct _CorvaneBrennicSupportsDatabasePostgreSQLInspector {
    GObject parent_instance;
};

// Declared early because the expansion of G_DEFINE_TYPE_WITH_CODE names it, while its body has to
// come after the functions it installs.
static void iinspectable_iface_init(CorvaneBrennicContractsDatabaseIInspectableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLInspector, corvane_brennic_supports_database_postgre_sql_inspector,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IINSPECTABLE, iinspectable_iface_init))

static void corvane_brennic_supports_database_postgre_sql_inspector_class_init(CorvaneBrennicSupportsDatabasePostgreSQLInspectorClass*) {}
static void corvane_brennic_supports_database_postgre_sql_inspector_init(CorvaneBrennicSupportsDatabasePostgreSQLInspector*) {}

CorvaneBrennicSupportsDatabasePostgreSQLInspector* corvane_brennic_supports_database_postgre_sql_inspector_new(void) {
    // g_object_new returns a gpointer, which C++ does not convert to a typed pointer by itself.
    // The caller owns the new reference.
    return static_cast<CorvaneBrennicSupportsDatabasePostgreSQLInspector*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_INSPECTOR, nullptr));
}

namespace {

using List = std::vector<const char*>;

// Client-only encodings cannot be a database's encoding.
const char* kEncodings =
    "SELECT pg_catalog.pg_encoding_to_char(i) AS name FROM generate_series(0, 63) i "
    "WHERE pg_catalog.pg_encoding_to_char(i) <> '' AND pg_catalog.pg_encoding_to_char(i) NOT IN "
    "('SJIS', 'BIG5', 'GBK', 'UHC', 'GB18030', 'JOHAB') ORDER BY 1";
// A collencoding of -1 marks a collation that works with any encoding; others are kept only when
// they match the current database's. Grouping lists a name once even when several schemas hold it.
const char* kCollations =
    "SELECT c.collname FROM pg_catalog.pg_collation c WHERE c.collprovider IN ('c', 'd') AND c.collencoding IN "
    "(-1, (SELECT encoding FROM pg_catalog.pg_database WHERE datname = pg_catalog.current_database())) "
    "GROUP BY c.collname ORDER BY 1";
// The %s stands without quotes, so what replaces it must already be a complete SQL literal such as
// 'public'. support hands the text out with the placeholder still in it, as it does for the other
// queries that hold one.
const char* kCollationsOfSchema =
    "SELECT c.collname FROM pg_catalog.pg_collation c JOIN pg_catalog.pg_namespace n ON n.oid = c.collnamespace "
    "WHERE n.nspname = %s ORDER BY 1";
// quote_ident adds quotes only where a name needs them, so a result such as pg_catalog."C" can go
// into a statement as it stands.
const char* kCollationsQualified =
    "SELECT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.collname) FROM pg_catalog.pg_collation c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.collnamespace WHERE c.collencoding IN "
    "(-1, (SELECT encoding FROM pg_catalog.pg_database WHERE datname = pg_catalog.current_database())) ORDER BY 1";
// Tables and views have row types in pg_type too. The relkind test keeps only standalone composite
// types ('c'), while typrelid = 0 lets through types without a relation; typelem = 0 keeps out
// array types such as _int4.
const char* kTypesOfSchema =
    "SELECT t.typname FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace "
    "LEFT JOIN pg_catalog.pg_class c ON c.oid = t.typrelid WHERE n.nspname = %s AND t.typelem = 0 "
    "AND (t.typrelid = 0 OR c.relkind = 'c') ORDER BY 1";
// The server sees '\_%', where the backslash makes the underscore literal; without it the
// underscore would match any character and the filter would drop every non-empty name. Types of
// all schemas are merged by name.
const char* kParameterTypes =
    "SELECT t.typname FROM pg_catalog.pg_type t LEFT JOIN pg_catalog.pg_class c ON c.oid = t.typrelid "
    "WHERE t.typisdefined AND t.typname NOT LIKE '\\_%' AND (t.typrelid = 0 OR c.relkind = 'c') "
    "AND t.typname !~ '\\s' GROUP BY t.typname ORDER BY 1";
const char* kOpClasses =
    "SELECT DISTINCT o.opcname FROM pg_catalog.pg_opclass o ORDER BY 1";
// Visible means found through the search path, so these names work without a schema in front.
const char* kOpClassesVisible =
    "SELECT o.opcname FROM pg_catalog.pg_opclass o WHERE pg_catalog.pg_opclass_is_visible(o.oid) GROUP BY o.opcname ORDER BY 1";
const char* kOpClassesQualified =
    "SELECT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(o.opcname) FROM pg_catalog.pg_opclass o "
    "JOIN pg_catalog.pg_namespace n ON n.oid = o.opcnamespace GROUP BY 1 ORDER BY 1";
const char* kTriggerFunctions =
    "SELECT p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
    "WHERE n.nspname = %s AND p.prorettype = 'pg_catalog.trigger'::pg_catalog.regtype ORDER BY 1";
// Ordinary ('r') and partitioned ('p') tables only; views and foreign tables are not offered.
const char* kTablesOfSchema =
    "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = %s AND c.relkind IN ('r', 'p') ORDER BY 1";
// The doubled backslashes reach the server as single ones and make the underscores literal. The
// toast and temporary schemas are dropped, but pg_catalog and information_schema stay in the list.
const char* kSchemas =
    "SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname NOT LIKE 'pg\\_toast%' AND nspname NOT LIKE 'pg\\_temp\\_%' "
    "ORDER BY nspname";
const char* kRoles = "SELECT rolname FROM pg_catalog.pg_roles ORDER BY rolname";
const char* kTablespaces = "SELECT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname";

// The vector holds bare pointers, which works because the entries are string literals that live as
// long as the program. Where a case returns several queries, only their position tells them apart,
// so their order must be kept.
List lookup(guint code) {
    switch (code) {
    case 3: return {kEncodings};
    case 4: return {kCollations, kCollationsOfSchema, kCollationsQualified};
    case 5: return {"NULL", "CURRENT_TIMESTAMP", "CURRENT_DATE", "now()", "gen_random_uuid()", "true", "false", "0", "''"};
    // Entries starting with "##" are not types: each one heads the group of types after it, so a
    // consumer must not put it into SQL.
    case 7: return {"##Numeric", "smallint", "integer", "bigint", "numeric", "real", "double precision", "serial", "bigserial", "money",
                    "##Character", "varchar", "char", "text",
                    "##Date/Time", "date", "time", "timestamp", "timestamptz", "interval",
                    "##Other", "boolean", "bytea", "uuid", "json", "jsonb", "xml", "inet"};
    case 12: return {kTypesOfSchema, kParameterTypes};
    // Deferrability and initial timing combined in one entry; codes 74 and 75 offer the same
    // choice as two lists. "DEFERRABLE" from 74 and "INITIALLY DEFERRED" from 75 together make the
    // last entry here.
    case 14: return {"NOT DEFERRABLE", "DEFERRABLE", "DEFERRABLE INITIALLY IMMEDIATE", "DEFERRABLE INITIALLY DEFERRED"};
    case 16: return {"database", "schema", "table", "view", "materialized", "index", "trigger", "user", "role", "event", "sequence",
                     "tablespace", "cast", "language", "aggregate", "conversion", "domain", "operator", "type", "routine", "function",
                     "procedure", "server", "class"};
    case 17: return {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};
    case 18: return {"SIMPLE", "FULL"};
    case 19: return {"GENERATED ALWAYS", "GENERATED BY DEFAULT"};
    case 21: return {"ON", "OFF", "AUTO"};
    case 22: return {"ON", "OFF"};
    case 25: return {"btree", "hash", "gist", "spgist", "gin", "brin"};
    case 27: return {"UNIQUE"};
    case 35: return {kOpClasses, kOpClassesVisible, kOpClassesQualified};
    case 36: return {"ASC", "DESC"};
    case 37: return {"FIRST", "LAST"};
    case 45: return {"IN", "OUT", "INOUT", "VARIADIC"};
    case 46: return {kTriggerFunctions};
    case 47: return {"sql", "plpgsql", "c", "internal"};
    case 50: return {"INVOKER", "DEFINER"};
    case 53: return {"ALSO", "INSTEAD"};
    case 54: return {"ORIGIN", "REPLICA", "ALWAYS"};
    case 55: return {"SELECT", "INSERT", "UPDATE", "DELETE"};
    case 56: return {"AUTOINC", "CHECK", "FOREIGN", "INDEX", "OPTION", "PARTITION", "PRIMARY", "TRIGGER", "UNIQUE", "BLOB", "INSERT",
                     "LOCK_TARGET", "TRANSACTION", "CONTINUE", "CREATE_DATABASE", "CREATE_SCHEMA", "DROP_OBJECT", "LOCK_SOURCE"};
    case 57: return {"AUTOINC", "CHECK", "FOREIGN", "INDEX", "OPTION", "PARTITION", "PRIMARY", "TRIGGER", "UNIQUE", "FUNCTION", "VIEW",
                     "IDENTIFIER"};
    case 58: return {"DELETE", "INSERT", "UPDATE"};
    case 60: return {"PRESERVE ROWS", "DELETE ROWS", "DROP"};
    case 63: return {"TEMPORARY", "UNLOGGED"};
    case 64: return {kTablesOfSchema};
    case 65: return {kSchemas};
    case 66: return {kRoles};
    case 67: return {"RANGE", "LIST", "HASH"};
    case 70: return {kTablespaces};
    case 74: return {"NOT DEFERRABLE", "DEFERRABLE"};
    case 75: return {"INITIALLY IMMEDIATE", "INITIALLY DEFERRED"};
    case 79:
    case 80: return {"BEFORE", "AFTER"};
    case 81: return {"INSTEAD OF"};
    case 82: return {"ROW", "STATEMENT"};
    case 85: return {"TABLE", "VIEW", "MATERIALIZED VIEW", "FOREIGN TABLE", "PARTITIONED TABLE"};
    case 93: return {"LOCAL", "CASCADED"};
    default: return {};  // 91 (view algorithms) and unknown codes: empty
    }
}

// The array and its strings are copies that the caller frees, for which g_strfreev fits. An
// unknown code gives an array holding just the terminator, not NULL, with a count of 0. A NULL
// count is allowed.
gchar** support(CorvaneBrennicContractsDatabaseIInspectable*, guint code, gint* count) {
    List list = lookup(code);
    // The zeroed extra slot is never written by the loop and so serves as the terminating NULL.
    gchar** out = g_new0(gchar*, list.size() + 1);
    gint i = 0;
    for (const char* entry : list) out[i++] = g_strdup(entry);
    if (count) *count = i;
    return out;
}

// Each branch returns a fresh copy, so the caller can free the result without knowing which type
// was asked for.
gchar* get_sql_type(CorvaneBrennicContractsDatabaseIInspectable*, CorvaneProvidersContractsDataType type) {
    switch (type) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN: return g_strdup("boolean");
    // PostgreSQL has no one-byte integer, so the 8-bit types go to smallint. Unsigned types take
    // the next wider signed type that holds their maximum: 255 fits smallint, but 65535 is above
    // its 32767 and needs integer, and 4294967295 needs bigint.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8: return g_strdup("smallint");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16: return g_strdup("integer");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32: return g_strdup("bigint");
    // The largest unsigned 64-bit value, 18446744073709551615, is above bigint's
    // 9223372036854775807, so only numeric holds the full range.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL: return g_strdup("numeric");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY: return g_strdup("money");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT: return g_strdup("real");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE: return g_strdup("double precision");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE: return g_strdup("date");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME: return g_strdup("time");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME: return g_strdup("timestamp");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN: return g_strdup("interval");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP: return g_strdup("timestamptz");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING: return g_strdup("varchar");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING: return g_strdup("text");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML: return g_strdup("xml");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID: return g_strdup("uuid");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON: return g_strdup("jsonb");
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT: return g_strdup("bytea");
    // A type without a case of its own becomes text rather than an error, so a newly added data
    // type passes unnoticed until it gets a case.
    default: return g_strdup("text");
    }
}

}  // namespace

// Called by GObject when the interface is set up for this type. A new interface method needs its
// slot filled here as well.
static void iinspectable_iface_init(CorvaneBrennicContractsDatabaseIInspectableInterface* iface) {
    iface->support = support;
    iface->get_sql_type = get_sql_type;
}
