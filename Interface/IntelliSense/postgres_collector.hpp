#pragma once

#include <glib-object.h>
#include "Interface/IntelliSense/collector_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_POSTGRES_COLLECTOR (corvane_interface_intelli_sense_postgres_collector_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSensePostgresCollector, corvane_interface_intelli_sense_postgres_collector,
                     CORVANE_INTERFACE_INTELLI_SENSE, POSTGRES_COLLECTOR, CorvaneInterfaceIntelliSenseCollectorBase)

// The collector of PostgreSQL connections: key words from the vendor entry, functions, schemas,
// tables, views and columns from the server's catalogue. collect() opens a connection of its own to
// the profile of the given connection, so the user's statements never wait behind catalogue queries,
// and stops at the next row once the given connection closes. The catalogue is read with four
// statements whatever the size of the database; the only outside text, the database name, goes to
// the server as a parameter.
CorvaneInterfaceIntelliSensePostgresCollector* corvane_interface_intelli_sense_postgres_collector_new(
    CorvaneInterfaceIntelliSenseVendorSetting* vendor);
// With `reads_given`, the connection given to collect() is one opened for the collection alone
// (on the database to collect): the catalogue is read on it, no other connection is opened, and the
// caller closes it (which stops a running collection at its next row).
void corvane_interface_intelli_sense_postgres_collector_set_reads_given(CorvaneInterfaceIntelliSensePostgresCollector* self,
                                                                        gboolean reads_given);

G_END_DECLS
