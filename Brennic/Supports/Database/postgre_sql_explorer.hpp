/*
 * Declares the GObject type behind the PostgreSQL object lists; callers create it with the
 * constructor function and then use it through the IExplorable interface.
 */
#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/iexplorable.hpp"

G_BEGIN_DECLS

typedef struct _CorvaneBrennicContractsDatabaseIConnection CorvaneBrennicContractsDatabaseIConnection;

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_EXPLORER (corvane_brennic_supports_database_postgre_sql_explorer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLExplorer, corvane_brennic_supports_database_postgre_sql_explorer,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_EXPLORER, GObject)

// The PostgreSQL object lists (IExplorable), read through `connection` (kept).
CorvaneBrennicSupportsDatabasePostgreSQLExplorer* corvane_brennic_supports_database_postgre_sql_explorer_new(
    CorvaneBrennicContractsDatabaseIConnection* connection);

G_END_DECLS
