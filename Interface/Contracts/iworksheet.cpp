/*
 * Defines the GObject interface of a worksheet that is bound to a connection and to database,
 * schema, object and extend strings, and that can be loaded and saved asynchronously. Calls are
 * forwarded to the slots of the implementing class, after a check of the instance; an empty slot
 * makes a void call do nothing and a getter return null or FALSE. Loading and saving each come as
 * a pair: a start function that takes a callback, and a finish function to which that callback
 * hands its result. The interface itself stores nothing, so the strings, the message and the dirty
 * flag live in the implementer.
 */
#include "Interface/Contracts/iworksheet.hpp"

// Implementing classes must derive from GObject, which the properties and the signal below rely
// on.
G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIWorksheet, corvane_interface_contracts_ide_iworksheet, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_iworksheet_default_init(CorvaneInterfaceContractsIdeIWorksheetInterface* iface) {
    // Explicit notify leaves it to the implementer to call g_object_notify after a write;
    // g_object_set alone does not announce the change.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // Used where the interface offers no setter: the connection is handed over in initialize,
    // while the message and the dirty flag are reported by the implementer.
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    // Declared as a plain GObject, so the interface does not depend on a connection type; code
    // that needs the concrete interface has to cast.
    g_object_interface_install_property(iface, g_param_spec_object("connection", nullptr, nullptr, G_TYPE_OBJECT, ro));
    // One writable string property is installed per name. The names are not copied because of the
    // static strings flag, so the entries must remain string literals and not become temporary
    // buffers.
    for (const char* name : {"database", "schema", "object", "extend"})
        g_object_interface_install_property(iface, g_param_spec_string(name, nullptr, nullptr, "", rw));
    g_object_interface_install_property(iface, g_param_spec_string("message", nullptr, nullptr, "", ro));
    g_object_interface_install_property(iface, g_param_spec_boolean("dirty", nullptr, nullptr, FALSE, ro));
    // The signal carries no arguments, and the class offset of 0 means there is no default handler
    // in the table. Its id is not kept, so implementers emit it by name, for example with
    // g_signal_emit_by_name. Handlers learn that something changed and have to read the properties
    // to find out what.
    g_signal_new("changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

// Passes the connection and the four strings on together and unchanged, null pointers included. No
// reference is taken and no string is copied here, so an implementer that keeps them beyond the
// call has to do that itself.
void corvane_interface_contracts_ide_iworksheet_initialize(CorvaneInterfaceContractsIdeIWorksheet* self, GObject* connection, const gchar* database, const gchar* schema, const gchar* object, const gchar* extend) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->initialize) iface->initialize(self, connection, database, schema, object, extend);
}
// Starts the load and returns; the outcome arrives through the callback. Calling it is the job of
// the slot, so an implementer that has nothing to load should still fill the slot and complete the
// operation.
void corvane_interface_contracts_ide_iworksheet_load(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->load) iface->load(self, callback, user_data);
}
// Meant to be called from the load callback with the result it received. There is no return value
// and no GError parameter, so a failure cannot be reported through this call. An implementer that
// fills load should fill this slot as well.
void corvane_interface_contracts_ide_iworksheet_load_finish(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->load_finish) iface->load_finish(self, result);
}
// Follows the same pattern as load. The dirty flag is not touched here; clearing it after a save
// is up to the implementer.
void corvane_interface_contracts_ide_iworksheet_save(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->save) iface->save(self, callback, user_data);
}
// Takes the result of a save, not of a load, since each finish slot receives just what its own
// start slot produced.
void corvane_interface_contracts_ide_iworksheet_save_finish(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->save_finish) iface->save_finish(self, result);
}
// The object is returned without an added reference, so a caller that keeps it has to take its
// own.
GObject* corvane_interface_contracts_ide_iworksheet_get_connection(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_connection ? iface->get_connection(self) : nullptr;
}
// The text is returned as the slot gives it and is not the caller's to free. Null is possible when
// the slot is empty, whatever default the property declares.
const gchar* corvane_interface_contracts_ide_iworksheet_get_database(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_database ? iface->get_database(self) : nullptr;
}
// Goes straight to the slot, so the slot has to send the notify signal itself if listeners are to
// hear of the change.
void corvane_interface_contracts_ide_iworksheet_set_database(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->set_database) iface->set_database(self, value);
}
const gchar* corvane_interface_contracts_ide_iworksheet_get_schema(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_schema ? iface->get_schema(self) : nullptr;
}
void corvane_interface_contracts_ide_iworksheet_set_schema(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->set_schema) iface->set_schema(self, value);
}
const gchar* corvane_interface_contracts_ide_iworksheet_get_object(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_object ? iface->get_object(self) : nullptr;
}
void corvane_interface_contracts_ide_iworksheet_set_object(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->set_object) iface->set_object(self, value);
}
const gchar* corvane_interface_contracts_ide_iworksheet_get_extend(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_extend ? iface->get_extend(self) : nullptr;
}
void corvane_interface_contracts_ide_iworksheet_set_extend(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    if (iface->set_extend) iface->set_extend(self, value);
}
// Has no setter counterpart, as the text can be set by the implementer alone.
const gchar* corvane_interface_contracts_ide_iworksheet_get_message(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_message ? iface->get_message(self) : nullptr;
}
// An empty slot reads as FALSE, so a worksheet that does not track changes counts as unmodified.
gboolean corvane_interface_contracts_ide_iworksheet_get_dirty(CorvaneInterfaceContractsIdeIWorksheet* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(self), FALSE);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET_GET_IFACE(self);
    return iface->get_dirty ? iface->get_dirty(self) : FALSE;
}
