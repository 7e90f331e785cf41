// Selection work shared by the list and table row actions (internal to libquillet).
#pragma once

#include <gtk/gtk.h>
#include <vector>

namespace corvane::ui {

// The selected positions, ascending, read before anything changes.
inline std::vector<guint> selected_positions(GtkSelectionModel* model) {
    std::vector<guint> out;
    GtkBitset* set = gtk_selection_model_get_selection(model);
    GtkBitsetIter it;
    guint pos;
    for (bool ok = gtk_bitset_iter_init_first(&it, set, &pos); ok; ok = gtk_bitset_iter_next(&it, &pos))
        out.push_back(pos);
    gtk_bitset_unref(set);
    return out;
}

// Replaces the selection with exactly `positions` (one change for the whole list).
inline void select_exactly(GtkSelectionModel* model, const std::vector<guint>& positions) {
    guint n = g_list_model_get_n_items(G_LIST_MODEL(model));
    GtkBitset* selected = gtk_bitset_new_empty();
    for (guint p : positions)
        if (p < n) gtk_bitset_add(selected, p);
    GtkBitset* mask = gtk_bitset_new_range(0, n);
    gtk_selection_model_set_selection(model, selected, mask);
    gtk_bitset_unref(mask);
    gtk_bitset_unref(selected);
}

// The order of positions [first, first + count) after moving every selected row one step up
// (`up`) or down, row by row in the order the commands walk them; `order[i]` is the old position
// that lands at first + i. `positions` is ascending.
inline std::vector<guint> moved_order(const std::vector<guint>& positions, bool up, guint& first, guint& count) {
    first = up ? positions.front() - 1 : positions.front();
    guint last = up ? positions.back() : positions.back() + 1;
    count = last - first + 1;
    std::vector<guint> order(count);
    for (guint i = 0; i < count; i++) order[i] = first + i;
    if (up) {
        for (guint p : positions) std::swap(order[p - first], order[p - 1 - first]);
    } else {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            std::swap(order[*it - first], order[*it + 1 - first]);
    }
    return order;
}

void select_all(GtkSelectionModel* model);
void select_inverse(GtkSelectionModel* model, guint n_items);
void refresh_selection(GtkSelectionModel* model);

}  // namespace corvane::ui
