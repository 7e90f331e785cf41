/*
 * Declares a GObject interface with a single operation, which takes a data host to fill, an open
 * or closed connection to read through and the name of the database wanted.
 */
#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/IntelliSense/data_host.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_ICOLLECTOR (corvane_interface_intelli_sense_icollector_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceIntelliSenseICollector, corvane_interface_intelli_sense_icollector,
                    CORVANE_INTERFACE_INTELLI_SENSE, ICOLLECTOR, GObject)

// Fills a metadata host with what completion knows about a connection's database. Runs on a
// worker thread.
struct _CorvaneInterfaceIntelliSenseICollectorInterface {
    GTypeInterface parent_iface;
    // The slot has no result and no error argument, so a caller cannot tell from the call alone
    // whether the collection was complete, partial or empty.
    void (*collect)(CorvaneInterfaceIntelliSenseICollector* self, CorvaneInterfaceIntelliSenseDataHost* data_host,
                    CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database);
};

void corvane_interface_intelli_sense_icollector_collect(CorvaneInterfaceIntelliSenseICollector* self,
                                                        CorvaneInterfaceIntelliSenseDataHost* data_host,
                                                        CorvaneBrennicContractsDatabaseIConnection* connection,
                                                        const gchar* database);

G_END_DECLS
