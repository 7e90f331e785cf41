/*
 * Lets callers fetch the grid widget of a page without knowing the page's class, either by the
 * function or by the property.
 */
#include "Interface/Contracts/idata_sheet.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIDataSheet, corvane_interface_contracts_ide_idata_sheet, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_idata_sheet_default_init(CorvaneInterfaceContractsIdeIDataSheetInterface* iface) {
    // Read-only and typed as a plain GtkWidget; the implementing class has to provide it, and
    // should return the same widget as its get_datagrid slot.
    g_object_interface_install_property(iface, g_param_spec_object("datagrid", nullptr, nullptr, GTK_TYPE_WIDGET,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

GtkWidget* corvane_interface_contracts_ide_idata_sheet_get_datagrid(CorvaneInterfaceContractsIdeIDataSheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IDATA_SHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IDATA_SHEET_GET_IFACE(self);
    return iface->get_datagrid ? iface->get_datagrid(self) : nullptr;
}
