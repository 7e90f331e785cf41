/*
 * Gives table views ready-made row commands: moving, deleting and selecting rows, built on two
 * accessors that the implementer supplies. A public function dispatches to a slot, and the default
 * in that slot fetches the table and the selection through the public accessors, doing nothing
 * when one it needs is missing. Positions read from the selection are used directly as table
 * positions, so the selection must show the table's rows in the table's own order; a sorted or
 * filtered model in between would make the commands hit other rows.
 */
#include "Interface/Contracts/itable_actions.hpp"

#include "Common/ref.hpp"
#include "Interface/Contracts/row_selection.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsITableActions, corvane_interface_contracts_itable_actions, G_TYPE_OBJECT)

namespace {

using Table = CorvaneProvidersContractsTableModel;

// Moves the row at `from` to `to` through the table's own delete and insert.
void move_row(Table* table, guint from, guint to) {
    // The removed row is held here until it is back in the table. If nothing was removed, nothing
    // is inserted.
    auto row = corvane::adopt(corvane_providers_contracts_table_model_delete_at(table, gint(from)));
    g_return_if_fail(row);
    corvane_providers_contracts_table_model_insert(table, gint(to), row.get());
}

// Moving each selected row one step, row by row, comes to the same as moving the one unselected
// row next to each run of selected rows across that run: one delete and one insert per run.
void real_rows_move(CorvaneInterfaceContractsITableActions* self, bool up) {
    Table* table = corvane_interface_contracts_itable_actions_get_model_table(self);
    GtkMultiSelection* selection = corvane_interface_contracts_itable_actions_get_model_selection(self);
    if (!table || !selection) return;
    auto* model = GTK_SELECTION_MODEL(selection);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(table));
    // What follows relies on ascending positions: front is the lowest, back the highest, and
    // neighbours in the list form runs.
    std::vector<guint> positions = corvane::ui::selected_positions(model);
    if (positions.empty()) return;
    // A move is all or nothing: with rows 0 and 3 selected, moving up leaves row 3 in place too.
    if (up && positions.front() == 0) return;
    if (!up && positions.back() + 1 >= n) return;
    // Runs of consecutive positions, as [first, last].
    std::vector<std::pair<guint, guint>> runs;
    // Positions 1, 2 and 5 become the runs [1, 2] and [5, 5].
    for (guint p : positions) {
        if (!runs.empty() && runs.back().second + 1 == p) runs.back().second = p;
        else runs.emplace_back(p, p);
    }
    // The target counts positions after the removal. Moving B and C up in A B C D takes A out,
    // leaving B C D, and inserts it at 2: B C A D. Moving them down puts D at 1: A D B C. At least
    // one unselected row lies between two runs, so no move shifts the rows of another run.
    for (auto [first, last] : runs) {
        if (up) move_row(table, first - 1, last);
        else move_row(table, last + 1, first);
    }
    // Selected 1, 2 and 5 become 0, 1 and 4 after a move up. The edge checks above keep these
    // unsigned positions from wrapping below 0 or passing the last row.
    for (guint& p : positions) p = up ? p - 1 : p + 1;
    corvane::ui::select_exactly(model, positions);
}

// The slots take no direction, so each one gets its own small function around the shared move.
void real_rows_move_up(CorvaneInterfaceContractsITableActions* self) { real_rows_move(self, true); }
void real_rows_move_down(CorvaneInterfaceContractsITableActions* self) { real_rows_move(self, false); }

void real_rows_delete(CorvaneInterfaceContractsITableActions* self) {
    Table* table = corvane_interface_contracts_itable_actions_get_model_table(self);
    GtkMultiSelection* selection = corvane_interface_contracts_itable_actions_get_model_selection(self);
    if (!table || !selection) return;
    auto* model = GTK_SELECTION_MODEL(selection);
    // Read once, before the first removal. With 2 and 5 selected, removing 2 first would bring the
    // old row 6 to position 5, and that row would be deleted instead.
    std::vector<guint> positions = corvane::ui::selected_positions(model);
    if (positions.empty()) return;
    // From the highest position down, so the positions still to go stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        corvane::adopt(corvane_providers_contracts_table_model_delete_at(table, gint(*it)));
    gtk_selection_model_unselect_all(model);
}

void real_rows_select_all(CorvaneInterfaceContractsITableActions* self) {
    if (GtkMultiSelection* s = corvane_interface_contracts_itable_actions_get_model_selection(self))
        corvane::ui::select_all(GTK_SELECTION_MODEL(s));
}

void real_rows_select_inverse(CorvaneInterfaceContractsITableActions* self) {
    Table* table = corvane_interface_contracts_itable_actions_get_model_table(self);
    GtkMultiSelection* s = corvane_interface_contracts_itable_actions_get_model_selection(self);
    if (!table || !s) return;
    // The count comes from the table, not from the selection model.
    corvane::ui::select_inverse(GTK_SELECTION_MODEL(s), g_list_model_get_n_items(G_LIST_MODEL(table)));
}

void real_update_model_view(CorvaneInterfaceContractsITableActions* self) {
    if (GtkMultiSelection* s = corvane_interface_contracts_itable_actions_get_model_selection(self))
        corvane::ui::refresh_selection(GTK_SELECTION_MODEL(s));
}

}  // namespace

// Fills the default table that GObject copies for an implementer before its own interface setup
// runs, so an implementer can replace single slots and keep the rest. The two accessor slots stay
// empty here, and both properties must be overridden by the implementing class.
static void corvane_interface_contracts_itable_actions_default_init(CorvaneInterfaceContractsITableActionsInterface* iface) {
    g_object_interface_install_property(iface, g_param_spec_object("model-table", "model-table", "model-table",
        CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_interface_install_property(iface, g_param_spec_object("model-selection", "model-selection",
        "model-selection", GTK_TYPE_MULTI_SELECTION, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    iface->rows_move_up = real_rows_move_up;
    iface->rows_move_down = real_rows_move_down;
    iface->rows_delete = real_rows_delete;
    iface->rows_select_all = real_rows_select_all;
    iface->rows_select_inverse = real_rows_select_inverse;
    iface->update_model_view = real_update_model_view;
}

#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_ITABLE_ACTIONS_GET_IFACE(self)
// Expands to two statements and expects a variable named `self`, so it fits as a whole function
// body but not as the branch of an unbraced `if`.
#define DISPATCH(slot)                                  \
    g_return_if_fail(self != NULL);                     \
    if (auto fn = IFACE(self)->slot) fn(self)

void corvane_interface_contracts_itable_actions_rows_move_up(CorvaneInterfaceContractsITableActions* self) { DISPATCH(rows_move_up); }
void corvane_interface_contracts_itable_actions_rows_move_down(CorvaneInterfaceContractsITableActions* self) { DISPATCH(rows_move_down); }
void corvane_interface_contracts_itable_actions_rows_delete(CorvaneInterfaceContractsITableActions* self) { DISPATCH(rows_delete); }
void corvane_interface_contracts_itable_actions_rows_select_all(CorvaneInterfaceContractsITableActions* self) { DISPATCH(rows_select_all); }
void corvane_interface_contracts_itable_actions_rows_select_inverse(CorvaneInterfaceContractsITableActions* self) { DISPATCH(rows_select_inverse); }
void corvane_interface_contracts_itable_actions_update_model_view(CorvaneInterfaceContractsITableActions* self) { DISPATCH(update_model_view); }

CorvaneProvidersContractsTableModel* corvane_interface_contracts_itable_actions_get_model_table(
    CorvaneInterfaceContractsITableActions* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // An empty accessor gives NULL, which the defaults above take as nothing to work on.
    auto fn = IFACE(self)->get_model_table;
    return fn ? fn(self) : nullptr;
}
GtkMultiSelection* corvane_interface_contracts_itable_actions_get_model_selection(
    CorvaneInterfaceContractsITableActions* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto fn = IFACE(self)->get_model_selection;
    return fn ? fn(self) : nullptr;
}
