/*
 * Registers the workspace interface with GObject and forwards calls on a workspace to whichever
 * class implements it. The default init step describes the properties and signals; the functions
 * after it share one path: check the instance's type, fetch the interface table of its class, and
 * call the matching slot if it is filled. When the check fails or the slot is empty, void
 * functions simply return and the others hand back nullptr, FALSE or 0. No workspace state is kept
 * here, so values, ownership and async completion are decided by the implementation.
 */
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/irepository.hpp"

// Generates the get_type function, which registers the type on first use, and expects the
// default_init function below by this exact name. The G_TYPE_OBJECT prerequisite restricts
// implementers to GObject classes, which the properties need.
G_DEFINE_INTERFACE(CorvaneInterfaceContractsIdeIWorkspace, corvane_interface_contracts_ide_iworkspace, G_TYPE_OBJECT)

static void corvane_interface_contracts_ide_iworkspace_default_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface) {
    // Explicit notify means g_object_set does not emit notify for icon and title by itself; the
    // implementation has to call g_object_notify when the value changes, or bindings stay stale.
    // Static strings let GObject keep the name pointers without copying, which holds because the
    // names are literals.
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    // An implementing class has to provide the properties installed here, normally with
    // g_object_class_override_property, or GObject complains when the class is set up. The empty
    // default only describes the property: get_icon below returns nullptr when its slot is empty.
    g_object_interface_install_property(iface, g_param_spec_string("icon", nullptr, nullptr, "", rw));
    g_object_interface_install_property(iface, g_param_spec_string("title", nullptr, nullptr, "", rw));
    g_object_interface_install_property(iface, g_param_spec_boolean("is-work-view", nullptr, nullptr, FALSE, ro));
    g_object_interface_install_property(iface, g_param_spec_object("starter", nullptr, nullptr, GTK_TYPE_WIDGET, ro));
    // The value type is an interface, which g_param_spec_object accepts as long as that interface
    // requires GObject.
    g_object_interface_install_property(iface, g_param_spec_object("explorer", nullptr, nullptr,
                                                                   CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET, ro));
    g_object_interface_install_property(iface, g_param_spec_object("worksheet", nullptr, nullptr,
                                                                   CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET, ro));
    g_object_interface_install_property(iface, g_param_spec_object("repository", nullptr, nullptr,
                                                                   CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IREPOSITORY, ro));
    // Declared as plain GObject, so the property's type check does not enforce the real connection
    // type.
    g_object_interface_install_property(iface, g_param_spec_object("connection", nullptr, nullptr, G_TYPE_OBJECT, ro));
    // Class offset 0 means there is no default handler, and the null marshaller selects GLib's
    // generic one. A handler receives the emitter, then the workspace argument, then its user
    // data. The functions below emit neither this signal nor "titled"; that is up to the
    // implementation.
    g_signal_new("closed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                 G_TYPE_NONE, 1, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE);
    // The string is passed without static scope, so GLib copies it for the emission, and a handler
    // that keeps the title must take its own copy.
    g_signal_new("titled", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                 G_TYPE_NONE, 1, G_TYPE_STRING);
}

void corvane_interface_contracts_ide_iworkspace_save(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncReadyCallback callback, gpointer user_data) {
    // A null or foreign instance logs a critical and returns. The check vanishes when GLib is used
    // with G_DISABLE_CHECKS, so it guards against programming errors and is not a branch callers
    // may rely on.
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    // Looks up the table of the instance's own class, so a subclass that reimplements the
    // interface gets its own slot called.
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // The callback is handed on untouched, to be run by the implementation on completion; with an
    // empty slot nothing is started and it is not called.
    if (iface->save) iface->save(self, callback, user_data);
}
void corvane_interface_contracts_ide_iworkspace_save_finish(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->save_finish) iface->save_finish(self, result);
}
void corvane_interface_contracts_ide_iworkspace_try_close(CorvaneInterfaceContractsIdeIWorkspace* self, AdwTabPage* page) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // Returns no verdict, so the caller does not learn from this call whether the close went
    // ahead.
    if (iface->try_close) iface->try_close(self, page);
}
void corvane_interface_contracts_ide_iworkspace_show_worksheet(CorvaneInterfaceContractsIdeIWorkspace* self, CorvaneInterfaceContractsIdeIWorksheet* sheet) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->show_worksheet) iface->show_worksheet(self, sheet);
}
void corvane_interface_contracts_ide_iworkspace_close_worksheet(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* name) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->close_worksheet) iface->close_worksheet(self, name);
}
CorvaneInterfaceContractsIdeIWorksheet** corvane_interface_contracts_ide_iworkspace_find_worksheets(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* title, GType type, gint* length) {
    // Cleared before the instance check so that the early returns also leave a defined count. If
    // the caller's variable holds 7 and the slot is empty, it becomes 0 and the result is nullptr.
    // A null length is allowed here and passed on as null, so the implementation must accept it
    // too.
    if (length) *length = 0;
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->find_worksheets ? iface->find_worksheets(self, title, type, length) : nullptr;
}
CorvaneInterfaceContractsIdeIWorksheet** corvane_interface_contracts_ide_iworkspace_get_worksheets(CorvaneInterfaceContractsIdeIWorkspace* self, gint* length) {
    if (length) *length = 0;
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_worksheets ? iface->get_worksheets(self, length) : nullptr;
}
CorvaneInterfaceContractsIdeIWorkPanel** corvane_interface_contracts_ide_iworkspace_get_workpanels(CorvaneInterfaceContractsIdeIWorkspace* self, gint* length) {
    if (length) *length = 0;
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_workpanels ? iface->get_workpanels(self, length) : nullptr;
}
gboolean corvane_interface_contracts_ide_iworkspace_get_dirty(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), FALSE);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // An empty slot reads as not dirty, so an implementation that can hold unsaved work must fill
    // it.
    return iface->get_dirty ? iface->get_dirty(self) : FALSE;
}
void corvane_interface_contracts_ide_iworkspace_build_repository(CorvaneInterfaceContractsIdeIWorkspace* self, GObject* connection) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->build_repository) iface->build_repository(self, connection);
}
void corvane_interface_contracts_ide_iworkspace_load_layout(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->load_layout) iface->load_layout(self, callback, user_data);
}
gint corvane_interface_contracts_ide_iworkspace_load_layout_finish(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), 0);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // 0 also comes back for a failed check or an empty slot, so a caller cannot tell these apart
    // from an implementation that returned 0.
    return iface->load_layout_finish ? iface->load_layout_finish(self, result) : 0;
}
void corvane_interface_contracts_ide_iworkspace_save_layout(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->save_layout) iface->save_layout(self, callback, user_data);
}
void corvane_interface_contracts_ide_iworkspace_save_layout_finish(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->save_layout_finish) iface->save_layout_finish(self, result);
}
GtkWidget* corvane_interface_contracts_ide_iworkspace_get_frame(CorvaneInterfaceContractsIdeIWorkspace* self, gint area) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // The area number is not range-checked here; the implementation has to answer for an area
    // without a frame.
    return iface->get_frame ? iface->get_frame(self, area) : nullptr;
}
GListModel* corvane_interface_contracts_ide_iworkspace_get_snippets(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_snippets ? iface->get_snippets(self) : nullptr;
}
CorvaneInterfaceContractsIdeIWorksheet* corvane_interface_contracts_ide_iworkspace_build_page(CorvaneInterfaceContractsIdeIWorkspace* self, GType type, const gchar* title, const gchar* icon, const gchar* database, const gchar* schema, const gchar* object, const gchar* extend, gboolean reuse) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // Arguments go through unchanged, nulls and the reuse flag included, so the search for an open
    // page is the implementation's work. With an empty slot no page is made and the caller gets
    // nullptr.
    return iface->build_page ? iface->build_page(self, type, title, icon, database, schema, object, extend, reuse) : nullptr;
}
const gchar* corvane_interface_contracts_ide_iworkspace_get_icon(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_icon ? iface->get_icon(self) : nullptr;
}
void corvane_interface_contracts_ide_iworkspace_set_icon(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    if (iface->set_icon) iface->set_icon(self, value);
}
const gchar* corvane_interface_contracts_ide_iworkspace_get_title(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_title ? iface->get_title(self) : nullptr;
}
void corvane_interface_contracts_ide_iworkspace_set_title(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self));
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // Neither "titled" nor notify::title is emitted from here; the implementation has to do that
    // if listeners are to follow the change.
    if (iface->set_title) iface->set_title(self, value);
}
gboolean corvane_interface_contracts_ide_iworkspace_get_is_work_view(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), FALSE);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_is_work_view ? iface->get_is_work_view(self) : FALSE;
}
GtkWidget* corvane_interface_contracts_ide_iworkspace_get_starter(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_starter ? iface->get_starter(self) : nullptr;
}
CorvaneInterfaceContractsIdeIWorksheet* corvane_interface_contracts_ide_iworkspace_get_explorer(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_explorer ? iface->get_explorer(self) : nullptr;
}
CorvaneInterfaceContractsIdeIWorksheet* corvane_interface_contracts_ide_iworkspace_get_worksheet(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_worksheet ? iface->get_worksheet(self) : nullptr;
}
CorvaneInterfaceContractsIdeIRepository* corvane_interface_contracts_ide_iworkspace_get_repository(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    return iface->get_repository ? iface->get_repository(self) : nullptr;
}
GObject* corvane_interface_contracts_ide_iworkspace_get_connection(CorvaneInterfaceContractsIdeIWorkspace* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE_GET_IFACE(self);
    // No reference is added on the way through, so ownership of the result is whatever the
    // implementation's slot gives.
    return iface->get_connection ? iface->get_connection(self) : nullptr;
}
