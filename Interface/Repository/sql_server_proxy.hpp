#pragma once

#include "Interface/Repository/database_proxy.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_SQL_SERVER_PROXY (corvane_interface_repository_sql_server_proxy_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositorySQLServerProxy, corvane_interface_repository_sql_server_proxy, CORVANE_INTERFACE_REPOSITORY,
                     SQL_SERVER_PROXY, CorvaneInterfaceRepositoryDatabaseProxy)

// The schema folders of SQL Server: the base folders, then "Functions" and "Procedures".
CorvaneInterfaceRepositorySQLServerProxy* corvane_interface_repository_sql_server_proxy_new(void);

G_END_DECLS
