/*
 * Supplies ready-made row operations to an object that exposes a GtkMultiSelection: move, delete,
 * select all, invert and redraw. Public functions dispatch through the interface's slots, which
 * start out filled with the defaults here, apart from get_model. The defaults fetch the selection
 * through get_model and do nothing when it is null. Move and delete also need a GListStore
 * directly under the selection; they read the selected positions, change the store with one
 * splice, then select again by the new positions.
 */
#include "Interface/Contracts/ilist_actions.hpp"

#include "Common/ref.hpp"
#include "Interface/Contracts/row_selection.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIListActions, corvane_interface_contracts_ilist_actions, G_TYPE_OBJECT)

namespace corvane::ui {

void select_all(GtkSelectionModel* model) { gtk_selection_model_select_all(model); }

// `n_items` must be the model's row count, because rows beyond it keep their state. An empty
// selection becomes a full one.
void select_inverse(GtkSelectionModel* model, guint n_items) {
    GtkBitset* current = gtk_selection_model_get_selection(model);
    bool none = gtk_bitset_is_empty(current);
    if (none) {
        gtk_bitset_unref(current);
        gtk_selection_model_select_all(model);
        return;
    }
    GtkBitset* mask = gtk_bitset_new_range(0, n_items);
    GtkBitset* inverse = gtk_bitset_copy(mask);
    gtk_bitset_subtract(inverse, current);
    // The mask names the rows to change and `inverse` those that end up selected. With 5 rows and
    // 1 and 3 selected, the mask is 0 to 4 and `inverse` is 0, 2, 4, so 1 and 3 are cleared.
    gtk_selection_model_set_selection(model, inverse, mask);
    gtk_bitset_unref(inverse);
    gtk_bitset_unref(mask);
    gtk_bitset_unref(current);
}

// The positions are saved first because selecting and unselecting everything wipes them.
void refresh_selection(GtkSelectionModel* model) {
    std::vector<guint> kept = selected_positions(model);
    // Every row's selection state changes once, so every view redraws its rows.
    gtk_selection_model_select_all(model);
    gtk_selection_model_unselect_all(model);
    GtkBitset* set = gtk_bitset_new_empty();
    for (guint p : kept) gtk_bitset_add(set, p);
    // The set can serve as its own mask: every other row has just been unselected.
    gtk_selection_model_set_selection(model, set, set);
    gtk_bitset_unref(set);
}

}  // namespace corvane::ui

namespace {

using corvane::Ref;

// Null when the selection wraps anything but a list store, such as a filter or sort model, whose
// positions need not match those of a store beneath it. The pointer is borrowed.
GListStore* store_of(GtkMultiSelection* selection) {
    GListModel* inner = gtk_multi_selection_get_model(selection);
    return G_IS_LIST_STORE(inner) ? G_LIST_STORE(inner) : nullptr;
}

// Puts the rows of [first, first + count) in `order` with one splice.
void apply_order(GListStore* store, guint first, guint count, const std::vector<guint>& order) {
    // `order` holds current store positions and must have exactly `count` entries, since the
    // splice reads that many pointers. The references held here keep the rows alive while the
    // splice takes them out and puts them back.
    std::vector<Ref<GObject>> items;
    items.reserve(count);
    for (guint old : order) items.push_back(corvane::adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), old))));
    std::vector<gpointer> raw;
    raw.reserve(count);
    for (auto& i : items) raw.push_back(i.get());
    g_list_store_splice(store, first, count, raw.data(), count);
}

void real_rows_move(CorvaneInterfaceContractsIListActions* self, bool up) {
    GtkMultiSelection* selection = corvane_interface_contracts_ilist_actions_get_model(self);
    if (!selection) return;
    auto* model = GTK_SELECTION_MODEL(selection);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(model));
    std::vector<guint> positions = corvane::ui::selected_positions(model);
    if (positions.empty()) return;
    // One selected row at the edge stops the whole move: with 0 and 3 selected, moving up changes
    // nothing. Both tests rely on `positions` being ascending.
    if (up && positions.front() == 0) return;
    if (!up && positions.back() + 1 >= n) return;
    GListStore* store = store_of(selection);
    g_return_if_fail(G_IS_LIST_STORE(store));
    guint first = 0, count = 0;
    std::vector<guint> order = corvane::ui::moved_order(positions, up, first, count);
    apply_order(store, first, count, order);
    // The selection follows the moved rows: 2 and 3 moved up become 1 and 2. The edge tests above
    // keep the results inside the list.
    for (guint& p : positions) p = up ? p - 1 : p + 1;
    corvane::ui::select_exactly(model, positions);
}

void real_rows_move_up(CorvaneInterfaceContractsIListActions* self) { real_rows_move(self, true); }
void real_rows_move_down(CorvaneInterfaceContractsIListActions* self) { real_rows_move(self, false); }

// Afterwards one row is selected: the one now at the first deleted position, or the new last row
// if the deletion reached the end.
void real_rows_delete(CorvaneInterfaceContractsIListActions* self) {
    GtkMultiSelection* selection = corvane_interface_contracts_ilist_actions_get_model(self);
    if (!selection) return;
    auto* model = GTK_SELECTION_MODEL(selection);
    std::vector<guint> positions = corvane::ui::selected_positions(model);
    if (positions.empty()) return;
    const guint m = positions.front();
    GListStore* store = store_of(selection);
    g_return_if_fail(G_IS_LIST_STORE(store));
    // One splice from the first selected row to the end keeps the work linear however many
    // rows are selected: the rows after it that stay are put back in order.
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(store));
    std::vector<Ref<GObject>> kept;
    // `next` advances through `positions` in step with `p`, which works only because the positions
    // are ascending.
    size_t next = 0;
    for (guint p = m; p < n; p++) {
        if (next < positions.size() && positions[next] == p) { next++; continue; }
        kept.push_back(corvane::adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), p))));
    }
    std::vector<gpointer> raw;
    raw.reserve(kept.size());
    for (auto& k : kept) raw.push_back(k.get());
    // With 6 rows and 1 and 3 selected, `m` is 1 and rows 2, 4 and 5 are kept: the splice removes
    // 5 rows and inserts 3, leaving 4.
    g_list_store_splice(store, m, n - m, raw.data(), guint(raw.size()));
    const guint left = g_list_model_get_n_items(G_LIST_MODEL(store));
    // TRUE clears any other selection. Deleting 4 and 5 of 6 rows leaves 4, so position 4 no
    // longer exists and 3 is selected. An emptied list ends with nothing selected.
    if (m < left) gtk_selection_model_select_item(model, m, TRUE);
    else if (m > 0) gtk_selection_model_select_item(model, m - 1, TRUE);
    else gtk_selection_model_unselect_all(model);
}

void real_rows_select_all(CorvaneInterfaceContractsIListActions* self) {
    if (GtkMultiSelection* s = corvane_interface_contracts_ilist_actions_get_model(self))
        corvane::ui::select_all(GTK_SELECTION_MODEL(s));
}

void real_rows_select_inverse(CorvaneInterfaceContractsIListActions* self) {
    if (GtkMultiSelection* s = corvane_interface_contracts_ilist_actions_get_model(self))
        corvane::ui::select_inverse(GTK_SELECTION_MODEL(s), g_list_model_get_n_items(G_LIST_MODEL(s)));
}

void real_update_model_view(CorvaneInterfaceContractsIListActions* self) {
    if (GtkMultiSelection* s = corvane_interface_contracts_ilist_actions_get_model(self))
        corvane::ui::refresh_selection(GTK_SELECTION_MODEL(s));
}

}  // namespace

// These defaults are in place before an implementing class sets up its own slots, so a class may
// replace any of them. It has to supply get_model, or the defaults do nothing.
static void corvane_interface_contracts_ilist_actions_default_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    g_object_interface_install_property(iface, g_param_spec_object("model", "model", "model",
        GTK_TYPE_MULTI_SELECTION, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    iface->rows_move_up = real_rows_move_up;
    iface->rows_move_down = real_rows_move_down;
    iface->rows_delete = real_rows_delete;
    iface->rows_select_all = real_rows_select_all;
    iface->rows_select_inverse = real_rows_select_inverse;
    iface->update_model_view = real_update_model_view;
}

#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS_GET_IFACE(self)
// Expands to more than one statement and expects a variable named `self`, so it belongs inside a
// braced function body.
#define DISPATCH(slot)                                  \
    g_return_if_fail(self != NULL);                     \
    if (auto fn = IFACE(self)->slot) fn(self)

void corvane_interface_contracts_ilist_actions_rows_move_up(CorvaneInterfaceContractsIListActions* self) { DISPATCH(rows_move_up); }
void corvane_interface_contracts_ilist_actions_rows_move_down(CorvaneInterfaceContractsIListActions* self) { DISPATCH(rows_move_down); }
void corvane_interface_contracts_ilist_actions_rows_delete(CorvaneInterfaceContractsIListActions* self) { DISPATCH(rows_delete); }
void corvane_interface_contracts_ilist_actions_rows_select_all(CorvaneInterfaceContractsIListActions* self) { DISPATCH(rows_select_all); }
void corvane_interface_contracts_ilist_actions_rows_select_inverse(CorvaneInterfaceContractsIListActions* self) { DISPATCH(rows_select_inverse); }
void corvane_interface_contracts_ilist_actions_update_model_view(CorvaneInterfaceContractsIListActions* self) { DISPATCH(update_model_view); }

// The defaults above never release the result, so an implementer should return a borrowed pointer.
GtkMultiSelection* corvane_interface_contracts_ilist_actions_get_model(CorvaneInterfaceContractsIListActions* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto fn = IFACE(self)->get_model;
    return fn ? fn(self) : nullptr;
}
