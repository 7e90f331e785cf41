#pragma once

#include "Providers/Contracts/value_double.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_NUMERIC (corvane_providers_supports_postgre_sql_numeric_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersSupportsPostgreSQLNumeric, corvane_providers_supports_postgre_sql_numeric,
                     CORVANE_PROVIDERS_SUPPORTS, POSTGRE_SQL_NUMERIC, CorvaneProvidersContractsValueDouble)

// A numeric cell: a double like any other (kind double, INumeric), whose text form is the exact
// decimal text the server wrote, so no digit beyond a double's precision is lost. Once the number
// is changed through "itsvalue", the text follows the number again.
CorvaneProvidersSupportsPostgreSQLNumeric* corvane_providers_supports_postgre_sql_numeric_new(const gchar* text);

G_END_DECLS
