#include "Providers/Supports/PostgreSQL/ipostgre_sql_error.hpp"

#include <glib/gi18n-lib.h>
#include <libpq-fe.h>

namespace {

// What a failed result says: the server's (or libpq's) own message, or, for a status that comes
// without one, a sentence of ours. libpq's status names ("PGRES_FATAL_ERROR") say nothing to the
// user and are never part of the message; the status stays in the error's code where it is one.
const char* said(ExecStatusType status, PGresult* result) {
    const char* message = result ? PQresultErrorMessage(result) : "";
    if (message && *message) return message;
    switch (status) {
    case PGRES_EMPTY_QUERY: return _("The statement is empty.");
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
    case PGRES_COPY_BOTH: return _("A COPY to or from the client cannot run here.");
    case PGRES_BAD_RESPONSE: return _("The server's answer could not be understood.");
    case PGRES_FATAL_ERROR:
    case PGRES_NONFATAL_ERROR: return _("The server reported an error without a message.");
    default: return _("The statement did not complete.");
    }
}

}  // namespace

G_DEFINE_INTERFACE(CorvaneProvidersSupportsIPostgreSQLError, corvane_providers_supports_ipostgre_sql_error,
                   G_TYPE_OBJECT)

static void corvane_providers_supports_ipostgre_sql_error_default_init(
    CorvaneProvidersSupportsIPostgreSQLErrorInterface*) {}

gboolean corvane_providers_supports_ipostgre_sql_error_raise_error_connection(
    CorvaneProvidersSupportsIPostgreSQLError*, PGconn* conn, GError** error) {
    g_return_val_if_fail(conn != NULL, FALSE);
    if (PQstatus(conn) == CONNECTION_OK) return TRUE;
    // libpq's message names what failed; the status number says nothing more to the user.
    const char* message = PQerrorMessage(conn);
    g_set_error_literal(error, CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR, -1,
                        message && *message ? message : _("The connection to the server could not be made."));
    return FALSE;
}

gboolean corvane_providers_supports_ipostgre_sql_error_raise_error_result(CorvaneProvidersSupportsIPostgreSQLError*,
                                                                          PGresult* result, GError** error) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE) return TRUE;
    g_set_error_literal(error, CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR, -2, said(status, result));
    return FALSE;
}
