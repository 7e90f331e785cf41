#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_CONNECTION_MANAGER (corvane_interface_business_connection_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessConnectionManager, corvane_interface_business_connection_manager,
                     CORVANE_INTERFACE_BUSINESS, CONNECTION_MANAGER, GObject)

// The owner of every open connection; the process keeps the one instance (no new reference).
CorvaneInterfaceBusinessConnectionManager* corvane_interface_business_connection_manager_get_singleton(void);
// Closes and forgets every connection; safe to call again.
void corvane_interface_business_connection_manager_close(CorvaneInterfaceBusinessConnectionManager* self);

G_END_DECLS
