#include "Interface/IntelliSense/data_host_manager.hpp"

// No metadata host or snippet set exists yet, so shutting down has nothing to write.
struct _CorvaneInterfaceIntelliSenseDataHostManager {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceIntelliSenseDataHostManager, corvane_interface_intelli_sense_data_host_manager,
                    G_TYPE_OBJECT)

static void corvane_interface_intelli_sense_data_host_manager_class_init(CorvaneInterfaceIntelliSenseDataHostManagerClass*) {}
static void corvane_interface_intelli_sense_data_host_manager_init(CorvaneInterfaceIntelliSenseDataHostManager*) {}

CorvaneInterfaceIntelliSenseDataHostManager* corvane_interface_intelli_sense_data_host_manager_get_singleton(void) {
    static CorvaneInterfaceIntelliSenseDataHostManager* instance = nullptr;
    if (!instance)
        instance = CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST_MANAGER(
            g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_HOST_MANAGER, nullptr));
    return instance;
}

void corvane_interface_intelli_sense_data_host_manager_shutdown(CorvaneInterfaceIntelliSenseDataHostManager* self) {
    g_return_if_fail(self != NULL);
}
