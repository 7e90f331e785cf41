/*
 * Supplies the schema folders for SQL Server: its build_classifier override lets the parent fill
 * the store first and then appends a folder for functions and one for procedures to the same
 * store.
 */
#include "Interface/Repository/sql_server_proxy.hpp"

struct _CorvaneInterfaceRepositorySQLServerProxy {
    CorvaneInterfaceRepositoryDatabaseProxy parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceRepositorySQLServerProxy, corvane_interface_repository_sql_server_proxy, CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY)

static void build_classifier(CorvaneInterfaceRepositoryDatabaseProxy* self, CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store) {
    CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_CLASS(corvane_interface_repository_sql_server_proxy_parent_class)->build_classifier(self, schema, store);
    // Comes after the parent call so that the base folders keep their place at the top; with the
    // two lines swapped, functions and procedures would be listed first.
    corvane::repository::append_folders(store, schema, {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE});
}

static void corvane_interface_repository_sql_server_proxy_class_init(CorvaneInterfaceRepositorySQLServerProxyClass* klass) {
    CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_CLASS(klass)->build_classifier = build_classifier;
}

static void corvane_interface_repository_sql_server_proxy_init(CorvaneInterfaceRepositorySQLServerProxy*) {}

CorvaneInterfaceRepositorySQLServerProxy* corvane_interface_repository_sql_server_proxy_new(void) {
    return CORVANE_INTERFACE_REPOSITORY_SQL_SERVER_PROXY(g_object_new(CORVANE_INTERFACE_REPOSITORY_TYPE_SQL_SERVER_PROXY, nullptr));
}
