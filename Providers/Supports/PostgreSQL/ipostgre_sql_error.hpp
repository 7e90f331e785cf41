#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The error domain of every PostgreSQL failure: the quark of "PostgreSQL".
#define CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_ERROR (g_quark_from_static_string("PostgreSQL"))

#define CORVANE_PROVIDERS_SUPPORTS_TYPE_IPOSTGRE_SQL_ERROR (corvane_providers_supports_ipostgre_sql_error_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersSupportsIPostgreSQLError, corvane_providers_supports_ipostgre_sql_error,
                    CORVANE_PROVIDERS_SUPPORTS, IPOSTGRE_SQL_ERROR, GObject)

// Turns libpq states into GLib errors; no virtual operations.
struct _CorvaneProvidersSupportsIPostgreSQLErrorInterface {
    GTypeInterface parent_iface;
};

// Code -1 with libpq's message, unless the connection is OK.
// Returns TRUE when no error was raised.
gboolean corvane_providers_supports_ipostgre_sql_error_raise_error_connection(
    CorvaneProvidersSupportsIPostgreSQLError* self, PGconn* conn, GError** error);
// Code -2 with the result's message (the server's words; a sentence of ours for a status that has
// none), unless the result succeeded (a missing result counts as a fatal error). libpq's status names
// are never in the message. Returns TRUE when no error was raised.
gboolean corvane_providers_supports_ipostgre_sql_error_raise_error_result(
    CorvaneProvidersSupportsIPostgreSQLError* self, PGresult* result, GError** error);

G_END_DECLS
