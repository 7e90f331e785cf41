// What the data grid needs from outside its own folder, in one place (C++ only, internal): the
// clipboard every copy writes to and notes to the user.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

namespace corvane::quillet::grid {

// The clipboard copies and pastes use: the one of the main window's display.
GdkClipboard* main_clipboard();
// Puts `text` on the main clipboard as plain UTF-8 text.
void clipboard_set_text(const std::string& text);

// An error note for the user, parented to the window of `widget` (may be null).
void show_error(GtkWidget* widget, const char* text, const char* detail);

}  // namespace corvane::quillet::grid
