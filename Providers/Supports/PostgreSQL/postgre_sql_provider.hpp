#pragma once

#include <glib-object.h>
#include "Providers/Contracts/iprovider.hpp"
#include "Providers/Supports/PostgreSQL/ipostgre_sql_error.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_PROVIDER (corvane_providers_supports_postgre_sql_provider_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersSupportsPostgreSQLProvider, corvane_providers_supports_postgre_sql_provider,
                     CORVANE_PROVIDERS_SUPPORTS, POSTGRE_SQL_PROVIDER, GObject)

// The libpq driver: at most one connection, every libpq call on it serialised by one recursive lock,
// so a provider may be shared between threads. Failures are errors of the "PostgreSQL" domain.
CorvaneProvidersSupportsPostgreSQLProvider* corvane_providers_supports_postgre_sql_provider_new(void);

G_END_DECLS
