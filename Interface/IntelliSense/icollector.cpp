/*
 * Defines the collector interface and its one dispatching call, which hands the host, connection
 * and database to the implementing class.
 */
#include "Interface/IntelliSense/icollector.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceIntelliSenseICollector, corvane_interface_intelli_sense_icollector, G_TYPE_OBJECT)

static void corvane_interface_intelli_sense_icollector_default_init(CorvaneInterfaceIntelliSenseICollectorInterface*) {}

void corvane_interface_intelli_sense_icollector_collect(CorvaneInterfaceIntelliSenseICollector* self,
                                                        CorvaneInterfaceIntelliSenseDataHost* data_host,
                                                        CorvaneBrennicContractsDatabaseIConnection* connection,
                                                        const gchar* database) {
    g_return_if_fail(self != NULL);
    auto* iface = CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR_GET_IFACE(self);
    // A class that leaves `collect` unset is skipped silently, and the host stays as it was. Only
    // `self` is checked here; the other arguments reach the implementation as given.
    if (iface->collect) iface->collect(self, data_host, connection, database);
}
