#pragma once

#include <gio/gio.h>
#include "Interface/IntelliSense/code_unit.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_SNIPPET_SETTING (corvane_interface_intelli_sense_snippet_setting_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseSnippetSetting, corvane_interface_intelli_sense_snippet_setting,
                     CORVANE_INTERFACE_INTELLI_SENSE, SNIPPET_SETTING, GObject)

// The snippet categories, in this order (no terminating null; iterate with G_N_ELEMENTS).
extern const gchar* const CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES[7];

// One "snippets.json": its snippets held in a list store of CodeUnit. The collection is created for a
// folder; the file is seeded from the resource bundle when it is absent. Once loaded, the collection
// writes itself back (from the main loop) whenever the store or one of its snippets changes.
// A file that exists but could not be read is never written over: a save with nothing changed
// writes nothing, and the first save of a change moves it aside ("snippets.json.damaged") first.
CorvaneInterfaceIntelliSenseSnippetSetting* corvane_interface_intelli_sense_snippet_setting_new(const gchar* directory);
// Appends the snippets of `fullpath` (or of the collection's own path when it is NULL or empty).
gboolean corvane_interface_intelli_sense_snippet_setting_load(CorvaneInterfaceIntelliSenseSnippetSetting* self,
                                                              const gchar* fullpath);
gboolean corvane_interface_intelli_sense_snippet_setting_save(CorvaneInterfaceIntelliSenseSnippetSetting* self);
GListStore* corvane_interface_intelli_sense_snippet_setting_get_model(CorvaneInterfaceIntelliSenseSnippetSetting* self);
// The full path of the collection's file.
const gchar* corvane_interface_intelli_sense_snippet_setting_get_path(CorvaneInterfaceIntelliSenseSnippetSetting* self);
// Why the last load could not read the file (a new string), the first time it is asked after that
// load; NULL when the file was read or absent, and on later calls, so that the user is told once.
gchar* corvane_interface_intelli_sense_snippet_setting_take_problem(CorvaneInterfaceIntelliSenseSnippetSetting* self);

G_END_DECLS
