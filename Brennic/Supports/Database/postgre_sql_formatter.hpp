/*
 * Gives C and C++ callers a final GObject type with its cast and check macros and one constructor;
 * the instance struct stays opaque here, so users of the header handle it by pointer.
 */
#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/iformattable.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_FORMATTER (corvane_brennic_supports_database_postgre_sql_formatter_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLFormatter, corvane_brennic_supports_database_postgre_sql_formatter,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_FORMATTER, GObject)

// The PostgreSQL SQL layout (IFormattable). Stateless.
CorvaneBrennicSupportsDatabasePostgreSQLFormatter* corvane_brennic_supports_database_postgre_sql_formatter_new(void);

G_END_DECLS
