#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// A one-line entry with a button beside it: an in-place cell editor and a text field of forms.
// A click of the button is reported as "option-called"; the owner decides what it opens.
#define CORVANE_INTERFACE_WIDGETS_TYPE_ENTRY_BUTTON_BOX (corvane_interface_widgets_entry_button_box_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsEntryButtonBox, corvane_interface_widgets_entry_button_box,
                     CORVANE_INTERFACE_WIDGETS, ENTRY_BUTTON_BOX, GtkBox)

// Only the width and height of `size` are used; without it the box takes its natural size.
CorvaneInterfaceWidgetsEntryButtonBox* corvane_interface_widgets_entry_button_box_new(const GdkRectangle* size);

// The entry's text (a borrowed string) and whether it can be edited.
const gchar* corvane_interface_widgets_entry_button_box_get_text(CorvaneInterfaceWidgetsEntryButtonBox* self);
void corvane_interface_widgets_entry_button_box_set_text(CorvaneInterfaceWidgetsEntryButtonBox* self,
                                                         const gchar* value);
gboolean corvane_interface_widgets_entry_button_box_get_editable(CorvaneInterfaceWidgetsEntryButtonBox* self);
void corvane_interface_widgets_entry_button_box_set_editable(CorvaneInterfaceWidgetsEntryButtonBox* self,
                                                             gboolean value);

G_END_DECLS
