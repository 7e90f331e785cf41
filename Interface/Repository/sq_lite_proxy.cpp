/*
 * Supplies the schema folders for SQLite by overriding the base proxy's build_classifier hook and
 * handing the call straight back to the parent, so the store receives what the base class puts
 * there and nothing more.
 */
#include "Interface/Repository/sq_lite_proxy.hpp"

struct _CorvaneInterfaceRepositorySQLiteProxy {
    CorvaneInterfaceRepositoryDatabaseProxy parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceRepositorySQLiteProxy, corvane_interface_repository_sq_lite_proxy, CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY)

static void build_classifier(CorvaneInterfaceRepositoryDatabaseProxy* self, CorvaneBrennicMetaModelMetaSchema* schema, GListStore* store) {
    // Goes through the parent's class struct, since calling the hook through the object's own
    // class would land here again and recurse without end.
    CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_CLASS(corvane_interface_repository_sq_lite_proxy_parent_class)->build_classifier(self, schema, store);
}

static void corvane_interface_repository_sq_lite_proxy_class_init(CorvaneInterfaceRepositorySQLiteProxyClass* klass) {
    CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY_CLASS(klass)->build_classifier = build_classifier;
}

static void corvane_interface_repository_sq_lite_proxy_init(CorvaneInterfaceRepositorySQLiteProxy*) {}

CorvaneInterfaceRepositorySQLiteProxy* corvane_interface_repository_sq_lite_proxy_new(void) {
    return CORVANE_INTERFACE_REPOSITORY_SQ_LITE_PROXY(g_object_new(CORVANE_INTERFACE_REPOSITORY_TYPE_SQ_LITE_PROXY, nullptr));
}
