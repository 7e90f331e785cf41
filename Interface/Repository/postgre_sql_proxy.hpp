#pragma once

#include "Interface/Repository/database_proxy.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_POSTGRE_SQL_PROXY (corvane_interface_repository_postgre_sql_proxy_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositoryPostgreSQLProxy, corvane_interface_repository_postgre_sql_proxy, CORVANE_INTERFACE_REPOSITORY,
                     POSTGRE_SQL_PROXY, CorvaneInterfaceRepositoryDatabaseProxy)

// The schema folders of PostgreSQL: the base folders, then "Materialized views", "Functions" and "Procedures".
CorvaneInterfaceRepositoryPostgreSQLProxy* corvane_interface_repository_postgre_sql_proxy_new(void);

G_END_DECLS
