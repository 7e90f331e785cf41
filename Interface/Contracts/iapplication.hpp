#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceContractsIdeIWorkbench CorvaneInterfaceContractsIdeIWorkbench;

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IAPPLICATION (corvane_interface_contracts_ide_iapplication_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIApplication, corvane_interface_contracts_ide_iapplication,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IAPPLICATION, GObject)

// The application as the rest of the shell sees it.
struct _CorvaneInterfaceContractsIdeIApplicationInterface {
    GTypeInterface parent_iface;
    CorvaneInterfaceContractsIdeIWorkbench* (*get_workbench2)(CorvaneInterfaceContractsIdeIApplication* self);
};

// The main window, not owned by the caller.
CorvaneInterfaceContractsIdeIWorkbench* corvane_interface_contracts_ide_iapplication_get_workbench2(
    CorvaneInterfaceContractsIdeIApplication* self);

G_END_DECLS
