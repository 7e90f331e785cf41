// The mouse wheel over a list of rows that hold combos: it scrolls the list. A combo of a row takes
// the wheel (to step through its choices) only once the user has put the caret into it, with a click
// or with Tab. Internal to libquillet; main thread only.
#pragma once

#include <gtk/gtk.h>

namespace corvane::widgets {

// Makes `combo` (a GtkComboBox, with or without entry) leave the wheel to the list it sits in while
// the caret is elsewhere.
void wheel_only_when_focused(GtkWidget* combo);

}  // namespace corvane::widgets
