#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// A one-line entry with a button beside it: an in-place cell editor (GtkCellEditable) and a text
// field of forms (ITextEditable: "text", "editable", "changed"). A click of the button is reported
// as "option-called"; the owner decides what it opens.
#define CORVANE_INTERFACE_WIDGETS_TYPE_ENTRY_BUTTON_BOX (corvane_interface_widgets_entry_button_box_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsEntryButtonBox, corvane_interface_widgets_entry_button_box,
                     CORVANE_INTERFACE_WIDGETS, ENTRY_BUTTON_BOX, GtkBox)

// Only the width and height of `size` are used; without it the box takes its natural size.
CorvaneInterfaceWidgetsEntryButtonBox* corvane_interface_widgets_entry_button_box_new(const GdkRectangle* size);

G_END_DECLS
