#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/istatement.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_STATEMENT (corvane_brennic_supports_database_postgre_sql_statement_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLStatement, corvane_brennic_supports_database_postgre_sql_statement,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_STATEMENT, GObject)

// The PostgreSQL SQL text maker (IStatement). Stateless. Its literals (pack_value) and row statements
// (build_sql_insert/update/delete) are those of the database helper (Brennic/Helpers/database_helper.hpp).
CorvaneBrennicSupportsDatabasePostgreSQLStatement* corvane_brennic_supports_database_postgre_sql_statement_new(void);

G_END_DECLS
