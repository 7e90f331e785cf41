/*
 * Declares a final GObject type with C linkage and its constructor; beyond the generated type
 * functions it adds none of its own, so the lists are reached through the interface's calls.
 */
#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/iinspectable.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATABASE_TYPE_POSTGRE_SQL_INSPECTOR (corvane_brennic_supports_database_postgre_sql_inspector_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDatabasePostgreSQLInspector, corvane_brennic_supports_database_postgre_sql_inspector,
                     CORVANE_BRENNIC_SUPPORTS_DATABASE, POSTGRE_SQL_INSPECTOR, GObject)

// The PostgreSQL support lists (IInspectable). Stateless.
CorvaneBrennicSupportsDatabasePostgreSQLInspector* corvane_brennic_supports_database_postgre_sql_inspector_new(void);

G_END_DECLS
