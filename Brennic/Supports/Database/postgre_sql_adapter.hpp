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
#endif
