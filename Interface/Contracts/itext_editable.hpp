#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_ITEXT_EDITABLE (corvane_interface_contracts_itext_editable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsITextEditable, corvane_interface_contracts_itext_editable,
                    CORVANE_INTERFACE_CONTRACTS, ITEXT_EDITABLE, GObject)

// The text-field contract of composite widgets that are not a GtkEditable. Properties "text"
// and "editable"; the implementer emits "changed" whenever its text changes.
struct _CorvaneInterfaceContractsITextEditableInterface {
    GTypeInterface parent_iface;
    gchar* (*get_text)(CorvaneInterfaceContractsITextEditable* self);
    void (*set_text)(CorvaneInterfaceContractsITextEditable* self, const gchar* value);
    gboolean (*get_editable)(CorvaneInterfaceContractsITextEditable* self);
    void (*set_editable)(CorvaneInterfaceContractsITextEditable* self, gboolean value);
};

// A new string ("" when the implementer leaves the slot empty).
gchar* corvane_interface_contracts_itext_editable_get_text(CorvaneInterfaceContractsITextEditable* self);
void corvane_interface_contracts_itext_editable_set_text(CorvaneInterfaceContractsITextEditable* self,
                                                         const gchar* value);
gboolean corvane_interface_contracts_itext_editable_get_editable(CorvaneInterfaceContractsITextEditable* self);
void corvane_interface_contracts_itext_editable_set_editable(CorvaneInterfaceContractsITextEditable* self,
                                                             gboolean value);

G_END_DECLS
