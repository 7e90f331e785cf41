/*
 * Declares the row commands a table view offers and the two accessors they work through. An
 * implementer that provides the table and its selection gets working commands from the defaults,
 * and can replace single slots where its view needs something else. Callers go through the public
 * functions, which skip a slot that is empty.
 */
#pragma once

#include <gtk/gtk.h>
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_ITABLE_ACTIONS (corvane_interface_contracts_itable_actions_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsITableActions, corvane_interface_contracts_itable_actions,
                    CORVANE_INTERFACE_CONTRACTS, ITABLE_ACTIONS, GObject)

// Row commands over a TableModel seen through a GtkMultiSelection. The implementer supplies the
// two accessors (read-only properties "model-table" and "model-selection"); every other slot has
// a default.
struct _CorvaneInterfaceContractsITableActionsInterface {
    // Must remain first, as GObject reads the start of this struct as a GTypeInterface.
    GTypeInterface parent_iface;
    // By default nothing moves when the first row is among the selected ones; `rows_move_down`
    // does the same for the last row.
    void (*rows_move_up)(CorvaneInterfaceContractsITableActions* self);
    void (*rows_move_down)(CorvaneInterfaceContractsITableActions* self);
    void (*rows_delete)(CorvaneInterfaceContractsITableActions* self);
    void (*rows_select_all)(CorvaneInterfaceContractsITableActions* self);
    void (*rows_select_inverse)(CorvaneInterfaceContractsITableActions* self);
    // The default refreshes the selection only and leaves the table's rows alone.
    void (*update_model_view)(CorvaneInterfaceContractsITableActions* self);
    // Borrowed.
    CorvaneProvidersContractsTableModel* (*get_model_table)(CorvaneInterfaceContractsITableActions* self);
    GtkMultiSelection* (*get_model_selection)(CorvaneInterfaceContractsITableActions* self);
};

void corvane_interface_contracts_itable_actions_rows_move_up(CorvaneInterfaceContractsITableActions* self);
void corvane_interface_contracts_itable_actions_rows_move_down(CorvaneInterfaceContractsITableActions* self);
void corvane_interface_contracts_itable_actions_rows_delete(CorvaneInterfaceContractsITableActions* self);
void corvane_interface_contracts_itable_actions_rows_select_all(CorvaneInterfaceContractsITableActions* self);
void corvane_interface_contracts_itable_actions_rows_select_inverse(CorvaneInterfaceContractsITableActions* self);
void corvane_interface_contracts_itable_actions_update_model_view(CorvaneInterfaceContractsITableActions* self);
// Returns NULL when the slot is empty. The caller gets no reference of its own and must not
// release the table.
CorvaneProvidersContractsTableModel* corvane_interface_contracts_itable_actions_get_model_table(
    CorvaneInterfaceContractsITableActions* self);
GtkMultiSelection* corvane_interface_contracts_itable_actions_get_model_selection(
    CorvaneInterfaceContractsITableActions* self);

G_END_DECLS
