// Helpers shared by the tests that show widgets.
#pragma once

#include <gtk/gtk.h>

namespace corvane::test {

// The tests of a run share one X server. A popover that hides on outside clicks grabs the pointer
// and keyboard there: X grants one grab at a time, so another test's grab keeps it from opening or
// closes it at any moment, and the pointer crossing into its grab starts GTK's tooltip timer, which
// outlives a window the test then destroys. The popovers at and below `widget` close only when the
// test closes them.
inline void keep_popovers_open(GtkWidget* widget) {
    if (GTK_IS_POPOVER(widget)) gtk_popover_set_autohide(GTK_POPOVER(widget), FALSE);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        keep_popovers_open(child);
}

}  // namespace corvane::test
