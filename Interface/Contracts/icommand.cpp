/*
 * Dispatches calls on a command to the object that implements it. Each public function checks the
 * instance type, looks up the interface table and calls the matching slot. An empty slot is
 * tolerated: setters and run do nothing, and getters return null. The title, subtitle and icon are
 * also declared as properties, whose storage is left to the implementing class.
 */
#include "Interface/Contracts/icommand.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeICommand, corvane_interface_contracts_ide_icommand, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_icommand_default_init(CorvaneInterfaceContractsIdeICommandInterface* iface) {
    // Explicit notify leaves the "notify" signal to the implementing class, which has to emit it
    // when a value changes.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // An interface only declares properties; each implementing class has to provide all three,
    // normally with g_object_class_override_property.
    g_object_interface_install_property(iface, g_param_spec_object("icon", nullptr, nullptr, G_TYPE_ICON, rw));
    g_object_interface_install_property(iface, g_param_spec_string("title", nullptr, nullptr, "", rw));
    g_object_interface_install_property(iface, g_param_spec_string("subtitle", nullptr, nullptr, "", rw));
}

void corvane_interface_contracts_ide_icommand_run(CorvaneInterfaceContractsIdeICommand* self, GObject* argument, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    // The callback and its data are passed on untouched, so it is the slot that must arrange the
    // call back; with no slot, nothing is started and the callback is not called.
    if (iface->run) iface->run(self, argument, callback, user_data);
}
void corvane_interface_contracts_ide_icommand_run_finish(CorvaneInterfaceContractsIdeICommand* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    // Takes the result that the callback received. There is no return value or GError here, so a
    // caller learns nothing about failure from this call.
    if (iface->run_finish) iface->run_finish(self, result);
}
GIcon* corvane_interface_contracts_ide_icommand_get_icon(CorvaneInterfaceContractsIdeICommand* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    return iface->get_icon ? iface->get_icon(self) : nullptr;
}
void corvane_interface_contracts_ide_icommand_set_icon(CorvaneInterfaceContractsIdeICommand* self, GIcon* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    if (iface->set_icon) iface->set_icon(self, value);
}
const gchar* corvane_interface_contracts_ide_icommand_get_title(CorvaneInterfaceContractsIdeICommand* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    // Null here means that the slot is empty, which differs from the "" that the property declares
    // as its default.
    return iface->get_title ? iface->get_title(self) : nullptr;
}
void corvane_interface_contracts_ide_icommand_set_title(CorvaneInterfaceContractsIdeICommand* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    if (iface->set_title) iface->set_title(self, value);
}
const gchar* corvane_interface_contracts_ide_icommand_get_subtitle(CorvaneInterfaceContractsIdeICommand* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    return iface->get_subtitle ? iface->get_subtitle(self) : nullptr;
}
void corvane_interface_contracts_ide_icommand_set_subtitle(CorvaneInterfaceContractsIdeICommand* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_ICOMMAND(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_ICOMMAND_GET_IFACE(self);
    if (iface->set_subtitle) iface->set_subtitle(self, value);
}
