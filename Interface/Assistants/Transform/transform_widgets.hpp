// Small pieces the transform assistant's pages share (C++ only).
#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include <string>

namespace corvane::ui::transform {

// A flat toolbar button: an icon over its label, with a tooltip.
GtkWidget* tool_button(const char* icon, const char* label, const char* tooltip);
// A toolbar (large icons, icon and label, spacing 5, CSS class "toolbar") aligned to the end.
GtkWidget* toolbar();
// The value of `key` in the options map ("" when absent), and whether it is there.
std::string get(GeeHashMap* options, const std::string& key);
bool has(GeeHashMap* options, const std::string& key);
void put(GeeHashMap* options, const std::string& key, const std::string& value);
void unset(GeeHashMap* options, const std::string& key);
// Whether any key holds "OPTION|RESULT|".
bool has_results(GeeHashMap* options);

}  // namespace corvane::ui::transform
