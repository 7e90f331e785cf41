/*
 * Registers a GObject interface for forms that can load, save and report unsaved changes. Its
 * public functions look up the implementer's slot and call it. An unset slot turns load or save
 * into a no-op and makes the dirty state read as FALSE.
 */
#include "Interface/Contracts/iform_storage.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIFormStorage, corvane_interface_contracts_iform_storage, G_TYPE_OBJECT)

static void corvane_interface_contracts_iform_storage_default_init(CorvaneInterfaceContractsIFormStorageInterface* iface) {
    // GObject requires each implementing class to override this property and answer reads of it
    // itself.
    g_object_interface_install_property(iface, g_param_spec_boolean("dirty", "dirty", "dirty", FALSE,
        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    // No default handler is attached, so an emission reaches only connected handlers.
    g_signal_new("changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                 G_TYPE_NONE, 1, GTK_TYPE_WIDGET);
}

#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_IFORM_STORAGE_GET_IFACE(self)

void corvane_interface_contracts_iform_storage_load(CorvaneInterfaceContractsIFormStorage* self) {
    g_return_if_fail(self != NULL);
    if (auto fn = IFACE(self)->load) fn(self);
}
void corvane_interface_contracts_iform_storage_save(CorvaneInterfaceContractsIFormStorage* self) {
    g_return_if_fail(self != NULL);
    if (auto fn = IFACE(self)->save) fn(self);
}
gboolean corvane_interface_contracts_iform_storage_get_dirty(CorvaneInterfaceContractsIFormStorage* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto fn = IFACE(self)->get_dirty;
    return fn ? fn(self) : FALSE;
}
