// What the data grid needs from outside its own folder, in one place (C++ only, internal): the
// clipboard every copy writes to and notes to the user.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::quillet::grid {

// The clipboard copies and pastes use: the one of the main window's display.
GdkClipboard* main_clipboard();
// Puts `text` on the main clipboard as plain UTF-8 text.
void clipboard_set_text(const std::string& text);
// The same with, beside the text, `rows` (when not empty) in the grid's own format of copied rows
// (exact_rows.hpp), which the grid's paste prefers; other programs read the text as before.
void clipboard_set_rows(const std::string& text, const std::string& rows);
// The rows of the grid's own format put on the clipboard last with `text`, when `text` is the plain text
// of that copy: a program that takes the clipboard over from this one (a clipboard manager keeping
// what was copied) may keep its plain text alone, and the paste of that text is still the rows copied.
std::optional<std::string> rows_copied_with(const std::string& text);
// Reads the grid's own format of copied rows from `clipboard` and calls `done` with its text, or with
// nothing when the clipboard holds none or it could not be read whole within exact::kMaxBytes.
void clipboard_read_rows(GdkClipboard* clipboard, std::function<void(std::optional<std::string>)> done);

// An error note for the user, parented to the window of `widget` (may be null).
void show_error(GtkWidget* widget, const char* text, const char* detail);

}  // namespace corvane::quillet::grid
