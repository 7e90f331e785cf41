#include "Interface/Business/connection_manager.hpp"

// No connection can be opened yet, so the manager holds none.
struct _CorvaneInterfaceBusinessConnectionManager {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessConnectionManager, corvane_interface_business_connection_manager, G_TYPE_OBJECT)

static void corvane_interface_business_connection_manager_class_init(CorvaneInterfaceBusinessConnectionManagerClass*) {}
static void corvane_interface_business_connection_manager_init(CorvaneInterfaceBusinessConnectionManager*) {}

CorvaneInterfaceBusinessConnectionManager* corvane_interface_business_connection_manager_get_singleton(void) {
    static CorvaneInterfaceBusinessConnectionManager* instance = nullptr;
    if (!instance)
        instance = CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(
            g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_CONNECTION_MANAGER, nullptr));
    return instance;
}

void corvane_interface_business_connection_manager_close(CorvaneInterfaceBusinessConnectionManager* self) {
    g_return_if_fail(self != NULL);
}
