/*
 * Defines a GObject interface for a panel with an icon, a title, a visible flag, an auto-hide flag
 * and a child widget, and forwards calls on it to the implementing class. The type is set up with
 * five properties, which an implementing class has to override. Each public function checks its
 * instance, fetches the function table of the instance's class and calls the matching slot, so no
 * state is kept here. A slot may be left empty: its getter then returns null or FALSE, and its
 * setter does nothing.
 */
#include "Interface/Contracts/iwork_panel.hpp"

// The G_TYPE_OBJECT prerequisite means that an implementing class must derive from GObject. The
// macro also generates the get_type function and arranges for default_init to run once for the
// type, not once per instance.
G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIWorkPanel, corvane_interface_contracts_ide_iwork_panel, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_iwork_panel_default_init(CorvaneInterfaceContractsIdeIWorkPanelInterface* iface) {
    // With explicit notify, GObject sends no notify signal of its own when g_object_set writes a
    // property, so the implementer has to call g_object_notify. The static strings flag stops the
    // names being copied, which requires them to outlive the type, as literals do.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // G_TYPE_ICON is itself an interface, so an object of any class that implements GIcon is
    // accepted.
    g_object_interface_install_property(iface, g_param_spec_object("icon", nullptr, nullptr, G_TYPE_ICON, rw));
    g_object_interface_install_property(iface, g_param_spec_string("title", nullptr, nullptr, "", rw));
    g_object_interface_install_property(iface, g_param_spec_boolean("visible", nullptr, nullptr, FALSE, rw));
    g_object_interface_install_property(iface, g_param_spec_boolean("auto-hide", nullptr, nullptr, FALSE, rw));
    g_object_interface_install_property(iface, g_param_spec_object("child", nullptr, nullptr, GTK_TYPE_WIDGET, rw));
}

// The slot's pointer is returned as it stands, with no reference added on the way.
GIcon* corvane_interface_contracts_ide_iwork_panel_get_icon(CorvaneInterfaceContractsIdeIWorkPanel* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    return iface->get_icon ? iface->get_icon(self) : nullptr;
}
// Calls the slot directly, not through g_object_set, so a notify signal has to come from the slot.
void corvane_interface_contracts_ide_iwork_panel_set_icon(CorvaneInterfaceContractsIdeIWorkPanel* self, GIcon* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    if (iface->set_icon) iface->set_icon(self, value);
}
// With an empty slot the result is null, not the default declared for the property.
const gchar* corvane_interface_contracts_ide_iwork_panel_get_title(CorvaneInterfaceContractsIdeIWorkPanel* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    return iface->get_title ? iface->get_title(self) : nullptr;
}
void corvane_interface_contracts_ide_iwork_panel_set_title(CorvaneInterfaceContractsIdeIWorkPanel* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    if (iface->set_title) iface->set_title(self, value);
}
// FALSE is also the answer for an empty slot or a failed instance check, so it does not prove that
// the panel was asked.
gboolean corvane_interface_contracts_ide_iwork_panel_get_visible(CorvaneInterfaceContractsIdeIWorkPanel* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self), FALSE);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    return iface->get_visible ? iface->get_visible(self) : FALSE;
}
void corvane_interface_contracts_ide_iwork_panel_set_visible(CorvaneInterfaceContractsIdeIWorkPanel* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    if (iface->set_visible) iface->set_visible(self, value);
}
gboolean corvane_interface_contracts_ide_iwork_panel_get_auto_hide(CorvaneInterfaceContractsIdeIWorkPanel* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self), FALSE);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    return iface->get_auto_hide ? iface->get_auto_hide(self) : FALSE;
}
void corvane_interface_contracts_ide_iwork_panel_set_auto_hide(CorvaneInterfaceContractsIdeIWorkPanel* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    if (iface->set_auto_hide) iface->set_auto_hide(self, value);
}
GtkWidget* corvane_interface_contracts_ide_iwork_panel_get_child(CorvaneInterfaceContractsIdeIWorkPanel* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    return iface->get_child ? iface->get_child(self) : nullptr;
}
// A null value reaches the slot unchanged, so the implementer decides what it means.
void corvane_interface_contracts_ide_iwork_panel_set_child(CorvaneInterfaceContractsIdeIWorkPanel* self, GtkWidget* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORK_PANEL(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORK_PANEL_GET_IFACE(self);
    if (iface->set_child) iface->set_child(self, value);
}
