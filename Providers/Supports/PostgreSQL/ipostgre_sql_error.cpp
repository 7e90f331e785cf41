#include "Providers/Supports/PostgreSQL/ipostgre_sql_error.hpp"

#include <libpq-fe.h>

G_DEFINE_INTERFACE(CorvaneProvidersSupportsIPostgreSQLError, corvane_providers_supports_ipostgre_sql_error,
                   G_TYPE_OBJECT)

static void corvane_providers_supports_ipostgre_sql_error_default_init(
    CorvaneProvidersSupportsIPostgreSQLErrorInterface*) {}

gboolean corvane_providers_supports_ipostgre_sql_error_raise_error_connection(
    CorvaneProvidersSupportsIPostgreSQLError*, PGconn* conn, GError** error) {
    g_return_val_if_fail(conn != NULL, FALSE);
    const ConnStatusType status = PQstatus(conn);
    if (status == CONNECTION_OK) return TRUE;
    g_set_error(error, CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR, -1, "%d : %s", static_cast<int>(status),
                PQerrorMessage(conn));
    return FALSE;
}

gboolean corvane_providers_supports_ipostgre_sql_error_raise_error_result(CorvaneProvidersSupportsIPostgreSQLError*,
                                                                          PGresult* result, GError** error) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE) return TRUE;
    g_set_error(error, CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR, -2, "%s : %s", PQresStatus(status),
                result ? PQresultErrorMessage(result) : "");
    return FALSE;
}
