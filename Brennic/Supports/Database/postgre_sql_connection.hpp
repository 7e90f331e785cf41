#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_CONNECTION (corvane_brennic_supports_database_postgre_sql_connection_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLConnection, corvane_brennic_supports_database_postgre_sql_connection,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_CONNECTION, GObject)

// A new, unopened PostgreSQL connection (IConnection) over libdravon's PostgreSQL provider. Its calls
// run one after another on a worker thread of its own.
CorvaneBrennicContractsDatabaseIConnection* corvane_brennic_supports_database_postgre_sql_connection_new(void);

G_END_DECLS
