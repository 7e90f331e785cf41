// The row of a list or column view under the pointer (internal to libquillet).
#pragma once

#include <gtk/gtk.h>

namespace corvane::ui {

namespace detail {

// Counts the tree expanders in `widget` and below, stopping at two; the first one found goes to
// `first`.
inline int count_expanders(GtkWidget* widget, GtkWidget** first, int found = 0) {
    if (GTK_IS_TREE_EXPANDER(widget)) {
        if (found == 0) *first = widget;
        return found + 1;
    }
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c && found < 2; c = gtk_widget_get_next_sibling(c))
        found = count_expanders(c, first, found);
    return found;
}

}  // namespace detail

// The tree row shown at (x, y) of `view` (a list, grid or column view whose cells hold a
// GtkTreeExpander bound to their row), or NULL when the point is on no row. The row is the one of the
// nearest widget around the point that holds exactly one expander: the pointer may be on the
// expander, on what it holds, or on another cell of the same row. The row is lent by the view.
inline GtkTreeListRow* tree_row_at(GtkWidget* view, double x, double y) {
    if (!view) return nullptr;
    for (GtkWidget* w = gtk_widget_pick(view, x, y, GTK_PICK_DEFAULT); w && w != view; w = gtk_widget_get_parent(w)) {
        GtkWidget* expander = nullptr;
        int n = detail::count_expanders(w, &expander);
        if (n > 1) return nullptr;
        if (n == 1) return gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(expander));
    }
    return nullptr;
}

}  // namespace corvane::ui
