#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_CELL (corvane_interface_objects_explorer_cell_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsExplorerCell, corvane_interface_objects_explorer_cell, CORVANE_INTERFACE_OBJECTS,
                     EXPLORER_CELL, GtkWidget)

// A cell of the object list's detail grid: an optional 16-pixel icon, then a text ellipsized at its
// end, left-aligned and centred vertically, drawn by this one widget (CSS name "label", so it takes
// the styles of the labels it replaces, and of its own classes: colour and font).
//
// The icon is looked up in its symbolic variant and takes the colour of the cell's parent (the text
// colour of the row, not the value kind's of the cell), as the program's windows ask of every icon
// ("-gtk-icon-style: symbolic"); an icon without one shows as drawn.
//
// A list view keeps some two hundred rows alive and makes their cells whenever it takes a new list:
// an icon, a box and a label per cell made that cost most of a new listing's first frame. This cell
// is one widget, and knows its height from its font (the same for every empty cell) without laying
// a text out.
GtkWidget* corvane_interface_objects_explorer_cell_new(void);

// The text shown (never NULL).
const gchar* corvane_interface_objects_explorer_cell_get_text(CorvaneInterfaceObjectsExplorerCell* self);
void corvane_interface_objects_explorer_cell_set_text(CorvaneInterfaceObjectsExplorerCell* self, const gchar* text);
// The name of the icon before the text, or NULL for none.
const gchar* corvane_interface_objects_explorer_cell_get_icon_name(CorvaneInterfaceObjectsExplorerCell* self);
void corvane_interface_objects_explorer_cell_set_icon_name(CorvaneInterfaceObjectsExplorerCell* self, const gchar* icon_name);

G_END_DECLS
