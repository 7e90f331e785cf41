#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Providers/Contracts/value_object.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_STATEMENT (corvane_brennic_supports_database_postgre_sql_statement_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLStatement, corvane_brennic_supports_database_postgre_sql_statement,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_STATEMENT, GObject)

// The PostgreSQL SQL text maker (IStatement). Stateless.
CorvaneBrennicSupportsDatabasePostgreSQLStatement* corvane_brennic_supports_database_postgre_sql_statement_new(void);

// The SQL literal that gives the server back exactly `value`: every writer of values (the grid's SQL
// copies and saves, the WHERE of pre-edit values, exports, dumps, transfers) goes through it, never
// through a value's display text (to_string drops fractions of a second and zones). Dates and times
// are written in ISO form with a four-digit year, every fraction digit and the offset they hold;
// binary values as "\x" hexadecimal; spans as microseconds; other kinds as pack_value writes
// their text. NULL (or a SQL NULL value) gives "NULL". A new string.
//
// A cell still held as the server's text is lossless already: write it with pack_value (its column's
// kind and that text).
gchar* corvane_brennic_supports_database_postgre_sql_statement_value_literal(CorvaneProvidersContractsValueObject* value);

G_END_DECLS
