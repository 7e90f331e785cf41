/*
 * Defines the GObject interface of a workbench and forwards its calls to the implementing class.
 * The five properties are read-only, and each has a matching getter; listing the workspaces and
 * trying to close go through functions alone. Every function first checks the instance with GUARD,
 * then looks up the slot with IFACE and returns a neutral value when the slot is empty.
 */
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIWorkbench, corvane_interface_contracts_ide_iworkbench, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_iworkbench_default_init(CorvaneInterfaceContractsIdeIWorkbenchInterface* iface) {
    // Without the writable flag, g_object_set refuses these properties; changes have to come from
    // the implementer, which also sends the notify signals.
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_interface_install_property(iface, g_param_spec_object("window", nullptr, nullptr, GTK_TYPE_WINDOW, ro));
    g_object_interface_install_property(iface, g_param_spec_object("starter", nullptr, nullptr, GTK_TYPE_WIDGET, ro));
    g_object_interface_install_property(iface, g_param_spec_object("tabs", nullptr, nullptr, GTK_TYPE_WIDGET, ro));
    g_object_interface_install_property(iface, g_param_spec_boolean("is-work-view", nullptr, nullptr, FALSE, ro));
    // The type macro comes from the workspace header, since the workbench header merely
    // forward-declares the struct.
    g_object_interface_install_property(iface, g_param_spec_object("workspace", nullptr, nullptr,
                                                                   CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE, ro));
}

// Reads the table through the instance's class, so it must come after GUARD has accepted the
// pointer.
#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH_GET_IFACE(self)
// Returns from the enclosing function with the neutral value, after logging a critical message,
// when self is null or of another type.
#define GUARD(self, neutral) g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(self), neutral)

// The length is zeroed before the check, so a caller reads 0 beside the null result even if the
// check fails or the slot is empty. A null length is allowed and is passed on, so the implementer
// must accept it too.
CorvaneInterfaceContractsIdeIWorkspace** corvane_interface_contracts_ide_iworkbench_get_workspaces(
    CorvaneInterfaceContractsIdeIWorkbench* self, gint* length) {
    if (length) *length = 0;
    GUARD(self, nullptr);
    return IFACE(self)->get_workspaces ? IFACE(self)->get_workspaces(self, length) : nullptr;
}
// An empty slot counts as a refusal to close.
gboolean corvane_interface_contracts_ide_iworkbench_try_close(CorvaneInterfaceContractsIdeIWorkbench* self) {
    GUARD(self, FALSE);
    return IFACE(self)->try_close ? IFACE(self)->try_close(self) : FALSE;
}
GtkWindow* corvane_interface_contracts_ide_iworkbench_get_window(CorvaneInterfaceContractsIdeIWorkbench* self) {
    GUARD(self, nullptr);
    return IFACE(self)->get_window ? IFACE(self)->get_window(self) : nullptr;
}
GtkWidget* corvane_interface_contracts_ide_iworkbench_get_starter(CorvaneInterfaceContractsIdeIWorkbench* self) {
    GUARD(self, nullptr);
    return IFACE(self)->get_starter ? IFACE(self)->get_starter(self) : nullptr;
}
GtkWidget* corvane_interface_contracts_ide_iworkbench_get_tabs(CorvaneInterfaceContractsIdeIWorkbench* self) {
    GUARD(self, nullptr);
    return IFACE(self)->get_tabs ? IFACE(self)->get_tabs(self) : nullptr;
}
gboolean corvane_interface_contracts_ide_iworkbench_get_is_work_view(CorvaneInterfaceContractsIdeIWorkbench* self) {
    GUARD(self, FALSE);
    return IFACE(self)->get_is_work_view ? IFACE(self)->get_is_work_view(self) : FALSE;
}
CorvaneInterfaceContractsIdeIWorkspace* corvane_interface_contracts_ide_iworkbench_get_workspace(
    CorvaneInterfaceContractsIdeIWorkbench* self) {
    GUARD(self, nullptr);
    return IFACE(self)->get_workspace ? IFACE(self)->get_workspace(self) : nullptr;
}
