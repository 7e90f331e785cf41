#include "Interface/Contracts/iapplication.hpp"

// The application has no prerequisite: it is the root every other contract is reached from.
G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIApplication, corvane_interface_contracts_ide_iapplication, G_TYPE_INVALID)

static void corvane_interface_contracts_ide_iapplication_default_init(CorvaneInterfaceContractsIdeIApplicationInterface*) {}

CorvaneInterfaceContractsIdeIWorkbench* corvane_interface_contracts_ide_iapplication_get_workbench2(
    CorvaneInterfaceContractsIdeIApplication* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IAPPLICATION(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IAPPLICATION_GET_IFACE(self);
    return iface->get_workbench2 ? iface->get_workbench2(self) : nullptr;
}
