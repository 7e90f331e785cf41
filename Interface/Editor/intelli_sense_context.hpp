#pragma once

#include <gee.h>
#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EDITOR_TYPE_INTELLI_SENSE_CONTEXT (corvane_interface_editor_intelli_sense_context_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceEditorIntelliSenseContext, corvane_interface_editor_intelli_sense_context,
                     CORVANE_INTERFACE_EDITOR, INTELLI_SENSE_CONTEXT, GObject)

// The distinct words of an editor's text, in the order first met, and which of them continue a
// given beginning. The word list is safe for a parse on one thread and lookups on another.
CorvaneInterfaceEditorIntelliSenseContext* corvane_interface_editor_intelli_sense_context_new(GObject* view);

// Whether `ch` separates words: " .,;:?{}[]()+-=&|<>*\/", the digits, line feed, tab, ' and ".
gboolean corvane_interface_editor_intelli_sense_context_is_delimiter(gunichar ch);
// Adds the words of the view's buffer text.
void corvane_interface_editor_intelli_sense_context_parse_text_view(CorvaneInterfaceEditorIntelliSenseContext* self,
                                                                    GtkTextView* view);
// Empties the list, then parses the view.
void corvane_interface_editor_intelli_sense_context_rebuild_word_list(CorvaneInterfaceEditorIntelliSenseContext* self,
                                                                      GtkTextView* view);
// Stops a running parse before its next word (from any thread).
void corvane_interface_editor_intelli_sense_context_cancel_parsing(CorvaneInterfaceEditorIntelliSenseContext* self);
// Adds the beginning last passed to get_for_word as a word.
void corvane_interface_editor_intelli_sense_context_add_last_word(CorvaneInterfaceEditorIntelliSenseContext* self);
// The words longer than `text_to_find` that start with it (case-sensitive), as a new sorted set of
// strings (GeeTreeSet, byte order); TRUE when there is at least one.
gboolean corvane_interface_editor_intelli_sense_context_get_for_word(CorvaneInterfaceEditorIntelliSenseContext* self,
                                                                     const gchar* text_to_find, GeeTreeSet** result);

G_END_DECLS
