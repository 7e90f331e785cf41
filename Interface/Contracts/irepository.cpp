/*
 * Forwards calls on a repository object to the slots of its interface, after checking that the
 * object implements it. An empty slot is allowed: a command then does nothing, and a query answers
 * NULL or FALSE. The functions keep no state and pass rows, names and the workspace on as they
 * came, so checking those arguments is left to the implementer.
 */
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkspace.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIRepository, corvane_interface_contracts_ide_irepository, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_irepository_default_init(CorvaneInterfaceContractsIdeIRepositoryInterface* iface) {
    // This only declares the property. An implementing class has to override it and answer reads
    // itself, as nothing here links it to the `get_connection` slot.
    g_object_interface_install_property(iface, g_param_spec_object("connection", nullptr, nullptr, G_TYPE_OBJECT,
                                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

void corvane_interface_contracts_ide_irepository_initialize(CorvaneInterfaceContractsIdeIRepository* self, CorvaneInterfaceContractsIdeIWorkspace* workspace, GObject* connection) {
    // The type check is also false for NULL, so a missing object ends here with a logged critical,
    // before its interface is looked up.
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    if (iface->initialize) iface->initialize(self, workspace, connection);
}
GtkTreeListRow* corvane_interface_contracts_ide_irepository_tree_list_locate(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* parent, const gchar* name, gboolean select) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    // The row comes back exactly as the slot returned it, with no reference added here. NULL can
    // mean a failed check, an empty slot or the implementer's own answer.
    return iface->tree_list_locate ? iface->tree_list_locate(self, parent, name, select) : nullptr;
}
void corvane_interface_contracts_ide_irepository_tree_list_refresh(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    if (iface->tree_list_refresh) iface->tree_list_refresh(self, row);
}
void corvane_interface_contracts_ide_irepository_tree_list_rename(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    if (iface->tree_list_rename) iface->tree_list_rename(self, row);
}
void corvane_interface_contracts_ide_irepository_tree_list_delete(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow* row) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    if (iface->tree_list_delete) iface->tree_list_delete(self, row);
}
gboolean corvane_interface_contracts_ide_irepository_tree_list_selected(CorvaneInterfaceContractsIdeIRepository* self, GtkTreeListRow** row) {
    // Cleared before the check, so that the caller's variable holds NULL rather than an old row
    // when the check fails or the slot is empty. `row` itself may be NULL here, and is handed on
    // to the slot as it is.
    if (row) *row = nullptr;
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self), FALSE);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    return iface->tree_list_selected ? iface->tree_list_selected(self, row) : FALSE;
}
GObject* corvane_interface_contracts_ide_irepository_get_connection(CorvaneInterfaceContractsIdeIRepository* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IREPOSITORY(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY_GET_IFACE(self);
    // NULL when the slot is empty, so a caller has to test the result before using it.
    return iface->get_connection ? iface->get_connection(self) : nullptr;
}
