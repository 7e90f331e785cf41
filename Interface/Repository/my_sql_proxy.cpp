/*
 * Extends the base proxy's schema folders with functions and procedures by overriding the
 * build_classifier slot and chaining up to the parent. It adds no state.
 */
#include "Interface/Repository/my_sql_proxy.hpp"

struct _CorvaneInterfaceRepositoryMySQLProxy {
    CorvaneInterfaceRepositoryDatabaseProxy parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceRepositoryMySQLProxy, corvane_interface_repository_my_sql_proxy, CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY)

static void build_classifier(CorvaneInterfaceRepositoryDatabaseProxy* self, CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store) {
    // The parent runs first because folders are appended in call order, giving Tables, Views,
    // Functions, Procedures. Leaving this call out would lose the first two.
    CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_CLASS(corvane_interface_repository_my_sql_proxy_parent_class)->build_classifier(self, schema, store);
    corvane::repository::append_folders(store, schema, {CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE});
}

static void corvane_interface_repository_my_sql_proxy_class_init(CorvaneInterfaceRepositoryMySQLProxyClass* klass) {
    // The slot is set on this subclass's copy of the class struct, so plain base proxies keep
    // their own version.
    CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_CLASS(klass)->build_classifier = build_classifier;
}

static void corvane_interface_repository_my_sql_proxy_init(CorvaneInterfaceRepositoryMySQLProxy*) {}

CorvaneInterfaceRepositoryMySQLProxy* corvane_interface_repository_my_sql_proxy_new(void) {
    return CORVANE_INTERFACE_REPOSITORY_MY_SQL_PROXY(g_object_new(CORVANE_INTERFACE_REPOSITORY_TYPE_MY_SQL_PROXY, nullptr));
}
