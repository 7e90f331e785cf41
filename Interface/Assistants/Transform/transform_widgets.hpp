// Small pieces the transform assistant's pages share (C++ only).
#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include <string>

#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_shown.hpp"

namespace corvane::ui::transform {

using corvane::ui::assistant::when_shown;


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

// A text that changes whenever the choices a page was made from change: the values of the options
// map (all of them, or only those whose key starts with `prefix`), in key order, and the assistant's
// two connections.
std::string choices_of(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const char* prefix = nullptr);

// The database a side of the assistant reads or writes: the connection page's choice for that side,
// else the database the side's connection was opened on ("" when neither is known).
std::string side_database(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, bool target);

// A line naming both sides as the run uses them, "Source: south.public → Target: west.far" (a side
// without a chosen schema is named by its database alone). Made by `sides_label`, written again by
// `show_sides` whenever the page shows.
GtkWidget* sides_label();
void show_sides(GtkWidget* label, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);

}  // namespace corvane::ui::transform
