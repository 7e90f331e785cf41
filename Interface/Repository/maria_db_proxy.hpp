#pragma once

#include "Interface/Repository/database_proxy.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_MARIA_DB_PROXY (corvane_interface_repository_maria_db_proxy_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositoryMariaDBProxy, corvane_interface_repository_maria_db_proxy, CORVANE_INTERFACE_REPOSITORY,
                     MARIA_DB_PROXY, CorvaneInterfaceRepositoryDatabaseProxy)

// The schema folders of MariaDB: the base folders, then "Events", "Functions" and "Procedures".
CorvaneInterfaceRepositoryMariaDBProxy* corvane_interface_repository_maria_db_proxy_new(void);

G_END_DECLS
