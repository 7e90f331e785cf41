#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_HOST_MANAGER (corvane_interface_intelli_sense_data_host_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseDataHostManager, corvane_interface_intelli_sense_data_host_manager,
                     CORVANE_INTERFACE_INTELLI_SENSE, DATA_HOST_MANAGER, GObject)

// The registry of completion metadata hosts and snippet sets; the process keeps the one instance.
CorvaneInterfaceIntelliSenseDataHostManager* corvane_interface_intelli_sense_data_host_manager_get_singleton(void);
// Stops the metadata hosts and writes every snippet set.
void corvane_interface_intelli_sense_data_host_manager_shutdown(CorvaneInterfaceIntelliSenseDataHostManager* self);

G_END_DECLS
