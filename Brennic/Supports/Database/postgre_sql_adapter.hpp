#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/iadaptable.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_ADAPTER (corvane_brennic_supports_database_postgre_sql_adapter_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLAdapter, corvane_brennic_supports_database_postgre_sql_adapter,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_ADAPTER, GObject)

G_END_DECLS

#ifdef __cplusplus
#include "Brennic/Supports/Database/query_runner.hpp"
// The PostgreSQL catalogue filler (IAdaptable) over a query runner; the connection makes one for
// its `adapter` accessor.
CorvaneBrennicSupportsDatabasePostgreSQLAdapter* corvane_brennic_supports_database_postgre_sql_adapter_new_with_runner(
    corvane::brennic::pg::QueryRunner runner);

namespace corvane::brennic::pg {
// An index's definition as pg_get_indexdef(i.indexrelid) writes it, over pg_index `i`, the index's
// pg_class `ic`, the table's pg_class `tc` and pg_am `am`. The server's function walks every column
// name of the table for each index (a 1,600-column table: milliseconds per index), so an index of
// plain columns with their default operator classes and collations, and no predicate or storage
// parameters (nor NULLS NOT DISTINCT), is written here from the catalogue; any other goes to the function.
inline constexpr const char* kIndexDefinition =
    "CASE WHEN i.indexprs IS NULL AND i.indpred IS NULL AND ic.reloptions IS NULL "
    // NULLS NOT DISTINCT (PostgreSQL 15) is read where it exists.
    "AND coalesce(pg_catalog.to_jsonb(i) ->> 'indnullsnotdistinct', 'false') = 'false' AND NOT EXISTS ("
    "SELECT 1 FROM generate_series(0, i.indnkeyatts - 1) k "
    "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[k] "
    "LEFT JOIN pg_catalog.pg_opclass oc ON oc.oid = i.indclass[k] "
    "LEFT JOIN pg_catalog.pg_attribute ia ON ia.attrelid = i.indexrelid AND ia.attnum = k + 1 "
    "WHERE a.attname IS NULL OR oc.oid IS NULL OR NOT oc.opcdefault OR oc.opcintype <> a.atttypid "
    "OR (i.indcollation[k] <> 0 AND i.indcollation[k] <> a.attcollation) OR ia.attoptions IS NOT NULL) "
    "THEN 'CREATE ' || CASE WHEN i.indisunique THEN 'UNIQUE ' ELSE '' END || 'INDEX ' || pg_catalog.quote_ident(ic.relname) || ' ON ' "
    "|| CASE WHEN ic.relkind = 'I' THEN 'ONLY ' ELSE '' END "
    "|| (SELECT pg_catalog.quote_ident(tn.nspname) FROM pg_catalog.pg_namespace tn WHERE tn.oid = tc.relnamespace) || '.' "
    "|| pg_catalog.quote_ident(tc.relname) || ' USING ' || pg_catalog.quote_ident(am.amname) || ' (' "
    "|| (SELECT string_agg(pg_catalog.quote_ident(a.attname) || CASE WHEN k >= i.indnkeyatts "
    "OR NOT pg_catalog.pg_indexam_has_property(am.oid, 'can_order') THEN '' "
    "WHEN i.indoption[k] & 1 = 1 THEN ' DESC' || CASE WHEN i.indoption[k] & 2 = 0 THEN ' NULLS LAST' ELSE '' END "
    "WHEN i.indoption[k] & 2 = 2 THEN ' NULLS FIRST' ELSE '' END "
    "|| CASE WHEN k = i.indnkeyatts - 1 AND i.indnatts > i.indnkeyatts THEN ') INCLUDE (' "
    "WHEN k < i.indnatts - 1 THEN ', ' ELSE '' END, '' ORDER BY k) "
    "FROM generate_series(0, i.indnatts - 1) k JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[k]) "
    "|| ')' ELSE pg_catalog.pg_get_indexdef(i.indexrelid) END";
}  // namespace corvane::brennic::pg
#endif
