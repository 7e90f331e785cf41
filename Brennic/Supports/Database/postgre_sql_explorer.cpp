/*
 * Lists the objects of a PostgreSQL database by querying the pg_catalog tables. A call arrives
 * through the IExplorable interface at load_objects, which has listing build one SELECT for the
 * requested kind and then runs it on the connection held in the private data. Each SELECT gives
 * its first column the alias name and sorts its rows, while the other columns differ by kind.
 * Kinds that live in a schema are filtered by it; the rest ignore the schema argument. The
 * connection is stored by the constructor function, so an explorer has to be created there before
 * anything can be loaded.
 */
#include "Brennic/Supports/Database/postgre_sql_explorer.hpp"
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

#include <string>

struct CorvaneBrennicSupportsDatabasePostgreSQLExplorerPrivate {
    corvane::Ref<CorvaneBrennicContractsDatabaseIConnection> connection;
};

struct _CorvaneBrennicSupportsDatabasePostgreSQLExplorer {
    GObject parent_instance;
};

// Declared ahead because the type definition below refers to it, while its body needs
// load_objects, which comes near the end.
static void iexplorable_iface_init(CorvaneBrennicContractsDatabaseIExplorableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDatabasePostgreSQLExplorer, corvane_brennic_supports_database_postgre_sql_explorer,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsDatabasePostgreSQLExplorer)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IEXPLORABLE, iexplorable_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsDatabasePostgreSQLExplorer, corvane_brennic_supports_database_postgre_sql_explorer)

static void explorer_finalize(GObject* obj) {
    // Destroys the C++ private data, and with it the connection Ref, before chaining up; GObject
    // requires the parent finalize to be called as well.
    corvane::priv_destroy(priv(CORVANE_BRENNIC_SUPPORTS_DATABASE_POSTGRE_SQL_EXPLORER(obj)));
    G_OBJECT_CLASS(corvane_brennic_supports_database_postgre_sql_explorer_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_database_postgre_sql_explorer_class_init(CorvaneBrennicSupportsDatabasePostgreSQLExplorerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = explorer_finalize;
}

static void corvane_brennic_supports_database_postgre_sql_explorer_init(CorvaneBrennicSupportsDatabasePostgreSQLExplorer* self) {
    // GObject provides the private block as zeroed bytes without running C++ constructors, so the
    // Ref is constructed here, before the constructor function assigns to it. Each construct is
    // paired with the destroy in explorer_finalize.
    corvane::priv_construct(priv(self));
}

CorvaneBrennicSupportsDatabasePostgreSQLExplorer* corvane_brennic_supports_database_postgre_sql_explorer_new(
    CorvaneBrennicContractsDatabaseIConnection* connection) {
    // A null connection logs a critical message and returns nullptr before any object is created.
    g_return_val_if_fail(connection != NULL, nullptr);
    auto* self = static_cast<CorvaneBrennicSupportsDatabasePostgreSQLExplorer*>(
        g_object_new(CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_EXPLORER, nullptr));
    // The connection is not a GObject property, so an instance made by calling g_object_new
    // directly would have none for load_objects to use.
    priv(self)->connection = corvane::retain(connection);
    return self;
}

namespace {

namespace sql = corvane::brennic::sql;

// The listing of one kind; "" for kinds without one.
std::string listing(CorvaneProvidersContractsDBObject kind, const std::string& schema, const std::string& extra) {
    // The schema is the one piece of caller text that goes into the SQL, and it passes through
    // quote_literal first. The extra argument is only compared with fixed words.
    const std::string nsp = sql::quote_literal(schema);
    // Starts with AND, so it must follow an existing condition; queries that have no other filter
    // say WHERE true for this reason.
    const std::string in_schema = " AND n.nspname = " + nsp;
    // Shared by everything stored in pg_class. The argument is pasted into the IN list as it is,
    // so it must hold quoted letters: 'r', 'p' gives relkind IN ('r', 'p'), which is ordinary and
    // partitioned tables.
    auto relations = [&](const char* kinds) {
        // The rows column is the planner's estimate, not a count. PostgreSQL stores a negative
        // value while the size is unknown, so -1 comes out as NULL and 1200 as 1200.
        return "SELECT c.relname AS name, pg_catalog.pg_get_userbyid(c.relowner) AS owner, "
               "CASE WHEN c.reltuples < 0 THEN NULL ELSE c.reltuples::bigint END AS rows, "
               "pg_catalog.obj_description(c.oid, 'pg_class') AS comment "
               "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN (" +
               std::string(kinds) + ")" + in_schema + " ORDER BY c.relname";
    };
    // Overloads share a name, so the arguments column tells them apart and the oid keeps their
    // order stable. The kind column has just two values, which means aggregates are shown as
    // FUNCTION.
    auto routines = [&](const char* kinds) {
        return "SELECT p.proname AS name, CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS kind, "
               "pg_catalog.pg_get_function_identity_arguments(p.oid) AS arguments, "
               "pg_catalog.pg_get_function_result(p.oid) AS returns, pg_catalog.obj_description(p.oid, 'pg_proc') AS comment "
               "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.prokind IN (" +
               std::string(kinds) + ")" + in_schema + " ORDER BY p.proname, p.oid";
    };
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
        // Databases are shared by the whole cluster, so there is no schema filter, and their
        // comments come from shobj_description instead of obj_description. Template databases are
        // left out.
        return "SELECT d.datname AS name, pg_catalog.pg_get_userbyid(d.datdba) AS owner, "
               "pg_catalog.pg_encoding_to_char(d.encoding) AS encoding, pg_catalog.shobj_description(d.oid, 'pg_database') AS comment "
               "FROM pg_catalog.pg_database d WHERE NOT d.datistemplate ORDER BY d.datname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA:
        // In LIKE a bare underscore matches any character, so it is escaped, and the backslash is
        // doubled for C++. pg_toast and pg_temp_3 are dropped, while pg_catalog and
        // information_schema stay in the list.
        return "SELECT n.nspname AS name, pg_catalog.pg_get_userbyid(n.nspowner) AS owner, "
               "pg_catalog.obj_description(n.oid, 'pg_namespace') AS comment FROM pg_catalog.pg_namespace n "
               "WHERE n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp\\_%' ORDER BY n.nspname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return relations("'r', 'p'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: return relations("'v'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: return relations("'m'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE: return relations("'S'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION: return routines("'f'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: return routines("'p'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE: return routines("'f', 'p'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_AGGREGATE: return routines("'a'");
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX:
        // The aliases table and unique are reserved words in SQL and must stay quoted. pg_class is
        // joined twice, once for the index itself and once for the table it belongs to.
        return "SELECT ic.relname AS name, tc.relname AS \"table\", am.amname AS method, i.indisunique AS \"unique\", "
               "pg_catalog.obj_description(ic.oid, 'pg_class') AS comment FROM pg_catalog.pg_index i "
               "JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid JOIN pg_catalog.pg_class tc ON tc.oid = i.indrelid "
               "JOIN pg_catalog.pg_am am ON am.oid = ic.relam JOIN pg_catalog.pg_namespace n ON n.oid = ic.relnamespace "
               "WHERE true" + in_schema + " ORDER BY ic.relname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER:
        // A trigger has no schema of its own, so the filter uses that of its table. Names are
        // unique only within one table, hence the second sort key. Internal triggers, such as
        // those behind foreign keys, are skipped.
        return "SELECT t.tgname AS name, c.relname AS \"table\", p.proname AS function, "
               "pg_catalog.obj_description(t.oid, 'pg_trigger') AS comment FROM pg_catalog.pg_trigger t "
               "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
               "JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid WHERE NOT t.tgisinternal" + in_schema + " ORDER BY t.tgname, c.relname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TYPE:
        // Each table also has a composite row type; the relkind test keeps only composites created
        // as types. Base types have typrelid 0 and no pg_class row, so an inner join would lose
        // them. The typelem test removes array types, and domains are left to their own kind.
        return "SELECT t.typname AS name, CASE t.typtype WHEN 'e' THEN 'ENUM' WHEN 'c' THEN 'COMPOSITE' WHEN 'r' THEN 'RANGE' "
               "WHEN 'm' THEN 'MULTIRANGE' ELSE 'BASE' END AS kind, pg_catalog.obj_description(t.oid, 'pg_type') AS comment "
               "FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace "
               "LEFT JOIN pg_catalog.pg_class c ON c.oid = t.typrelid WHERE t.typtype IN ('b', 'c', 'e', 'r', 'm') AND t.typelem = 0 "
               "AND (t.typrelid = 0 OR c.relkind = 'c')" + in_schema + " ORDER BY t.typname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DOMAIN:
        // Passing typtypmod keeps the length or precision: a domain over varchar(20) reads
        // character varying(20).
        return "SELECT t.typname AS name, pg_catalog.format_type(t.typbasetype, t.typtypmod) AS type, "
               "pg_catalog.obj_description(t.oid, 'pg_type') AS comment FROM pg_catalog.pg_type t "
               "JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace WHERE t.typtype = 'd'" + in_schema + " ORDER BY t.typname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROLE:
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER: {
        std::string where;
        // USER always means roles that can log in, whatever extra says. For ROLE, extra narrows
        // the list: login keeps login roles, database keeps non-login roles without the pg_
        // prefix, and application keeps all non-login roles. Any other value leaves the filter
        // empty and lists every role.
        if (kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_USER || extra == "login") where = " WHERE r.rolcanlogin";
        else if (extra == "database") where = " WHERE NOT r.rolcanlogin AND r.rolname !~ '^pg_'";
        else if (extra == "application") where = " WHERE NOT r.rolcanlogin";
        // Never the password hash: only the flags.
        return "SELECT r.rolname AS name, r.oid::text AS oid, r.rolcanlogin AS login, r.rolsuper AS super_user, "
               "r.rolcreatedb AS create_database, r.rolcreaterole AS create_role, r.rolvaliduntil AS valid_until, "
               "pg_catalog.shobj_description(r.oid, 'pg_authid') AS comment FROM pg_catalog.pg_roles r" + where + " ORDER BY r.rolname";
    }
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLESPACE:
        return "SELECT s.spcname AS name, pg_catalog.pg_get_userbyid(s.spcowner) AS owner, pg_catalog.pg_tablespace_location(s.oid) "
               "AS location FROM pg_catalog.pg_tablespace s ORDER BY s.spcname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_LANGUAGE:
        return "SELECT l.lanname AS name, l.lanpltrusted AS trusted FROM pg_catalog.pg_language l ORDER BY l.lanname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT:
        return "SELECT e.evtname AS name, e.evtevent AS event, p.proname AS function FROM pg_catalog.pg_event_trigger e "
               "JOIN pg_catalog.pg_proc p ON p.oid = e.evtfoid ORDER BY e.evtname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SERVER:
        return "SELECT s.srvname AS name, w.fdwname AS wrapper FROM pg_catalog.pg_foreign_server s "
               "JOIN pg_catalog.pg_foreign_data_wrapper w ON w.oid = s.srvfdw ORDER BY s.srvname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CONVERSION:
        return "SELECT c.conname AS name, pg_catalog.pg_encoding_to_char(c.conforencoding) AS \"from\", "
               "pg_catalog.pg_encoding_to_char(c.contoencoding) AS \"to\" FROM pg_catalog.pg_conversion c "
               "JOIN pg_catalog.pg_namespace n ON n.oid = c.connamespace WHERE true" + in_schema + " ORDER BY c.conname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_OPERATOR:
        // Operators can share a name, so the operand types identify them. A prefix operator has no
        // left operand, and format_type shows that as a dash.
        return "SELECT o.oprname AS name, pg_catalog.format_type(o.oprleft, NULL) AS \"left\", "
               "pg_catalog.format_type(o.oprright, NULL) AS \"right\" FROM pg_catalog.pg_operator o "
               "JOIN pg_catalog.pg_namespace n ON n.oid = o.oprnamespace WHERE true" + in_schema + " ORDER BY o.oprname";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CAST:
        // Casts have no name, so one is made from both types, such as integer AS text, and ORDER
        // BY 1 sorts on that computed column.
        return "SELECT pg_catalog.format_type(c.castsource, NULL) || ' AS ' || pg_catalog.format_type(c.casttarget, NULL) AS name, "
               "c.castcontext::text AS context FROM pg_catalog.pg_cast c WHERE c.oid >= 16384 ORDER BY 1";
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CLASS:
        return "SELECT o.opcname AS name, am.amname AS method FROM pg_catalog.pg_opclass o JOIN pg_catalog.pg_am am ON am.oid = o.opcmethod "
               "JOIN pg_catalog.pg_namespace n ON n.oid = o.opcnamespace WHERE true" + in_schema + " ORDER BY o.opcname";
    default:
        // The empty text tells load_objects that there is nothing to run. A new kind needs its own
        // case above, or it will list as empty.
        return "";
    }
}

CorvaneProvidersContractsTableModel* load_objects(CorvaneBrennicContractsDatabaseIExplorable* self, const gchar*, const gchar* schema,
                                                  CorvaneProvidersContractsDBObject kind, const gchar* extra, GError** error) {
    // Null strings are replaced first, because building a std::string from a null pointer is
    // undefined behaviour.
    std::string text = listing(kind, schema ? schema : "", extra ? extra : "");
    // An unsupported kind yields an empty model without touching the connection or setting error.
    if (text.empty()) return corvane_providers_contracts_table_model_new();
    auto& connection = priv(CORVANE_BRENNIC_SUPPORTS_DATABASE_POSTGRE_SQL_EXPLORER(self))->connection;
    // Query failures are reported through the caller's error, which is handed straight on.
    return corvane_brennic_contracts_database_iconnection_execute_as_model(connection.get(), text.c_str(), TRUE, error);
}

}  // namespace

static void iexplorable_iface_init(CorvaneBrennicContractsDatabaseIExplorableInterface* iface) {
    iface->load_objects = load_objects;
}
