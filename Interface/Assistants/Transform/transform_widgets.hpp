// Small pieces the transform assistant's pages share (C++ only).
#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <vector>

#include "Common/ref.hpp"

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

// Whether `page` still shows in the window of `assistant` (not when the window has gone or is going):
// what a job of the page ends with reaches the page only then.
bool in_window(GtkWidget* page, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);

// A line that says what the page is reading while it reads (a spinner and a text), hidden
// otherwise. `show_busy` with NULL hides it.
GtkWidget* busy_row();
void show_busy(GtkWidget* row, const char* text);

// An engine of the assistant's mode for the pages' comparisons and scripts, which run on worker
// threads: it reads an options map of its own, a copy of the window's that is brought up to date on
// the main loop before each job (`refresh`), so that nothing the user changes meanwhile reaches a
// worker. `busy` while a job runs on it: nothing else touches it then.
struct Engine {
    Ref<CorvaneBrennicTransformITransform> engine;
    Ref<GeeHashMap> options;
    std::string sides;  // the window's connections and sides when it was made
    bool busy = false;
};
using EngineRef = std::shared_ptr<Engine>;

// A new engine on the window's choices of now (NULL when the mode has none).
EngineRef new_engine(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// Brings the engine's options to the window's.
void refresh(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, Engine& engine);
// The engine that made the last comparison the pages show (for the script page), kept on the window.
// Each comparison kept changes the number `comparisons` gives: a page made from an earlier one is
// made again from it.
void keep_compared(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const EngineRef& engine);
guint comparisons(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// That engine, when it is free and still works on the window's connections and sides; else NULL.
EngineRef compared_engine(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);

// The script the deployment page shows, one statement per item as the synchroniser listed it, and
// the choices (choices_of) it was made from: kept on the window for the run, which sends exactly it.
void keep_shown_script(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, std::vector<std::string> statements,
                       std::string choices);
// That script, when it was made from `choices`; NULL when the page shows none for them.
const std::vector<std::string>* shown_script(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const std::string& choices);
// A number that changes each time the deployment page shows a script made anew (0 before the first).
guint shown_script_serial(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);

// A synchronisation ran (or found the databases changed since the comparison): what the pages
// compared is out of date. The kept comparison goes, and the number `databases_changed` gives
// changes, so each comparing page compares again the next time it shows.
void note_databases_changed(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
guint databases_changed(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);

}  // namespace corvane::ui::transform
