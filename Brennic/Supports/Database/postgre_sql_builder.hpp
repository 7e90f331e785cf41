/*
 * Declares the final GObject class that the PostgreSQL connection creates anew for each builder
 * request and returns cast to IBuildable.
 */
#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/ibuildable.hpp"

// Gives the functions C linkage, so their symbol names stay unmangled under C++.
G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_BUILDER (corvane_brennic_supports_database_postgre_sql_builder_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLBuilder, corvane_brennic_supports_database_postgre_sql_builder,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_BUILDER, GObject)

// The PostgreSQL DDL builder (IBuildable). Stateless.
CorvaneBrennicSupportsDatabasePostgreSQLBuilder* corvane_brennic_supports_database_postgre_sql_builder_new(void);

G_END_DECLS
