/*
 * Declares the final SQLite variant of the database proxy, which is created with its own
 * constructor and then used through the base class's build_classifier hook.
 */
#pragma once

#include "Interface/Repository/database_proxy.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_REPOSITORY_TYPE_SQ_LITE_PROXY (corvane_interface_repository_sq_lite_proxy_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceRepositorySQLiteProxy, corvane_interface_repository_sq_lite_proxy, CORVANE_INTERFACE_REPOSITORY,
                     SQ_LITE_PROXY, CorvaneInterfaceRepositoryDatabaseProxy)

// The schema folders of SQLite: the base folders only.
CorvaneInterfaceRepositorySQLiteProxy* corvane_interface_repository_sq_lite_proxy_new(void);

G_END_DECLS
