#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IFORM_STORAGE (corvane_interface_contracts_iform_storage_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIFormStorage, corvane_interface_contracts_iform_storage,
                    CORVANE_INTERFACE_CONTRACTS, IFORM_STORAGE, GObject)

// A form that loads and saves itself and reports unsaved changes: read-only property "dirty",
// signal "changed" (the GtkWidget that changed).
struct _CorvaneInterfaceContractsIFormStorageInterface {
    GTypeInterface parent_iface;
    void (*load)(CorvaneInterfaceContractsIFormStorage* self);
    void (*save)(CorvaneInterfaceContractsIFormStorage* self);
    gboolean (*get_dirty)(CorvaneInterfaceContractsIFormStorage* self);
};

void corvane_interface_contracts_iform_storage_load(CorvaneInterfaceContractsIFormStorage* self);
void corvane_interface_contracts_iform_storage_save(CorvaneInterfaceContractsIFormStorage* self);
gboolean corvane_interface_contracts_iform_storage_get_dirty(CorvaneInterfaceContractsIFormStorage* self);

G_END_DECLS
