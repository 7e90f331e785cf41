/*
 * Declares a GObject interface for commands that act on the rows of a selectable list: move,
 * delete, change the selection, refresh the view. Each function below carries the name of one slot
 * in the interface table and takes the implementing object first. The commands return nothing and
 * have no error parameter, so a caller learns of their effect only through the model itself.
 */
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS (corvane_interface_contracts_ilist_actions_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIListActions, corvane_interface_contracts_ilist_actions,
                    CORVANE_INTERFACE_CONTRACTS, ILIST_ACTIONS, GObject)

// Row commands over a GtkMultiSelection whose model is a GListStore. The implementer supplies
// `get_model` (read-only property "model"); every other slot has a default.
struct _CorvaneInterfaceContractsIListActionsInterface {
    // Must stay the first member, because GObject reads the start of every interface table as a
    // GTypeInterface.
    GTypeInterface parent_iface;
    void (*rows_move_up)(CorvaneInterfaceContractsIListActions* self);
    void (*rows_move_down)(CorvaneInterfaceContractsIListActions* self);
    void (*rows_delete)(CorvaneInterfaceContractsIListActions* self);
    void (*rows_select_all)(CorvaneInterfaceContractsIListActions* self);
    void (*rows_select_inverse)(CorvaneInterfaceContractsIListActions* self);
    void (*update_model_view)(CorvaneInterfaceContractsIListActions* self);
    // Borrowed.
    GtkMultiSelection* (*get_model)(CorvaneInterfaceContractsIListActions* self);
};

void corvane_interface_contracts_ilist_actions_rows_move_up(CorvaneInterfaceContractsIListActions* self);
void corvane_interface_contracts_ilist_actions_rows_move_down(CorvaneInterfaceContractsIListActions* self);
void corvane_interface_contracts_ilist_actions_rows_delete(CorvaneInterfaceContractsIListActions* self);
void corvane_interface_contracts_ilist_actions_rows_select_all(CorvaneInterfaceContractsIListActions* self);
void corvane_interface_contracts_ilist_actions_rows_select_inverse(CorvaneInterfaceContractsIListActions* self);
void corvane_interface_contracts_ilist_actions_update_model_view(CorvaneInterfaceContractsIListActions* self);
// The caller gets no reference of its own and must take one to keep the selection beyond the
// implementer's use of it.
GtkMultiSelection* corvane_interface_contracts_ilist_actions_get_model(CorvaneInterfaceContractsIListActions* self);

G_END_DECLS
