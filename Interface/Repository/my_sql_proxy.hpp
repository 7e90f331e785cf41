#pragma once

#include "Interface/Repository/database_proxy.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_MY_SQL_PROXY (corvane_interface_repository_my_sql_proxy_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositoryMySQLProxy, corvane_interface_repository_my_sql_proxy, CORVANE_INTERFACE_REPOSITORY,
                     MY_SQL_PROXY, CorvaneInterfaceRepositoryDatabaseProxy)

// The schema folders of MySQL: the base folders, then "Functions" and "Procedures".
CorvaneInterfaceRepositoryMySQLProxy* corvane_interface_repository_my_sql_proxy_new(void);

G_END_DECLS
