#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// A plain, editable, monospaced text area with undo. "changed" follows every change of its buffer.
#define CORVANE_INTERFACE_WIDGETS_TYPE_PLAIN_TEXT_VIEW (corvane_interface_widgets_plain_text_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsPlainTextView, corvane_interface_widgets_plain_text_view,
                     CORVANE_INTERFACE_WIDGETS, PLAIN_TEXT_VIEW, GtkBox)

GtkWidget* corvane_interface_widgets_plain_text_view_new(void);

GtkTextBuffer* corvane_interface_widgets_plain_text_view_get_buffer(CorvaneInterfaceWidgetsPlainTextView* self);
GtkTextView* corvane_interface_widgets_plain_text_view_get_view(CorvaneInterfaceWidgetsPlainTextView* self);
// The whole text without white space at either end; a new string.
gchar* corvane_interface_widgets_plain_text_view_get_text(CorvaneInterfaceWidgetsPlainTextView* self);
// Replaces the whole text (undoable).
void corvane_interface_widgets_plain_text_view_set_text(CorvaneInterfaceWidgetsPlainTextView* self,
                                                        const gchar* text);
// The selected text without white space at either end, or the whole text when nothing is
// selected; a new string.
gchar* corvane_interface_widgets_plain_text_view_get_selection(CorvaneInterfaceWidgetsPlainTextView* self);
void corvane_interface_widgets_plain_text_view_select_all(CorvaneInterfaceWidgetsPlainTextView* self);

G_END_DECLS
