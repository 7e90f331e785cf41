/*
 * Lets composite widgets be read and written as a text field, by passing calls to the slots the
 * implementer filled in. An empty getter slot answers with an empty string or FALSE, and an empty
 * setter slot ignores the value.
 */
#include "Interface/Contracts/itext_editable.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsITextEditable, corvane_interface_contracts_itext_editable, G_TYPE_OBJECT)

static void corvane_interface_contracts_itext_editable_default_init(CorvaneInterfaceContractsITextEditableInterface* iface) {
    // Both properties are only declared here; the implementing class must override them and serve
    // reads and writes itself.
    g_object_interface_install_property(iface, g_param_spec_string("text", "text", "text", nullptr,
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(iface, g_param_spec_boolean("editable", "editable", "editable", FALSE,
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    // Nothing here emits it, not even the text setter below, so listeners depend on the
    // implementer for it.
    g_signal_new("changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                 G_TYPE_NONE, 0);
}

#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE_GET_IFACE(self)

gchar* corvane_interface_contracts_itext_editable_get_text(CorvaneInterfaceContractsITextEditable* self) {
    // A NULL object yields NULL, while an empty slot yields a new string that the caller frees.
    g_return_val_if_fail(self != NULL, nullptr);
    auto fn = IFACE(self)->get_text;
    return fn ? fn(self) : g_strdup("");
}
void corvane_interface_contracts_itext_editable_set_text(CorvaneInterfaceContractsITextEditable* self,
                                                         const gchar* value) {
    g_return_if_fail(self != NULL);
    if (auto fn = IFACE(self)->set_text) fn(self, value);
}
gboolean corvane_interface_contracts_itext_editable_get_editable(CorvaneInterfaceContractsITextEditable* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto fn = IFACE(self)->get_editable;
    return fn ? fn(self) : FALSE;
}
void corvane_interface_contracts_itext_editable_set_editable(CorvaneInterfaceContractsITextEditable* self,
                                                             gboolean value) {
    g_return_if_fail(self != NULL);
    if (auto fn = IFACE(self)->set_editable) fn(self, value);
}
