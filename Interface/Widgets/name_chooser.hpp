#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// A chooser of one name among many (tables, roles, schemas, types, functions, columns): a button
// that shows the chosen name, or an entry that holds it, and a list that drops down from it with a
// search field on top. The list makes rows only for the names it shows, so a chooser of thousands
// of names opens at once, and what is typed into the search field keeps the names holding it (in
// any case, anywhere in the name). Enter, a click or a double click on a row picks it.
//
// The names are a list model of GtkStringObject; the choosers of a column share one. Filling or
// emptying the names never changes the chosen name, which may be one the list lacks (a stored
// value): the list is what the user picks from, the value is what the chooser holds.
//
// The chooser takes no mouse wheel: a wheel over it scrolls what it sits in and changes nothing.
//
// "changed" is emitted whenever the value changes (picked, typed into the entry, or set).
// "opening" is emitted just before the list drops down: a handler may give the chooser the names
// that fit the row it shows then.
#define CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER (corvane_interface_widgets_name_chooser_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsNameChooser, corvane_interface_widgets_name_chooser, CORVANE_INTERFACE_WIDGETS, NAME_CHOOSER,
                     GtkWidget)

// With `has_entry`, the value is the text of an entry that takes any text; without, a button shows
// the value and only a pick (or the program) changes it.
GtkWidget* corvane_interface_widgets_name_chooser_new(gboolean has_entry);

// The names offered (borrowed; never NULL: a chooser given none has an empty list of its own).
GListModel* corvane_interface_widgets_name_chooser_get_names(CorvaneInterfaceWidgetsNameChooser* self);
void corvane_interface_widgets_name_chooser_set_names(CorvaneInterfaceWidgetsNameChooser* self, GListModel* names);

// The chosen name, "" when none (never NULL).
const gchar* corvane_interface_widgets_name_chooser_get_value(CorvaneInterfaceWidgetsNameChooser* self);
void corvane_interface_widgets_name_chooser_set_value(CorvaneInterfaceWidgetsNameChooser* self, const gchar* value);

// Whether the value is changing by a pick from the list right now (TRUE during the "changed" it
// makes): a name picked may be written otherwise than one typed.
gboolean corvane_interface_widgets_name_chooser_is_picking(CorvaneInterfaceWidgetsNameChooser* self);

gboolean corvane_interface_widgets_name_chooser_get_has_entry(CorvaneInterfaceWidgetsNameChooser* self);
// The entry of a chooser with one (borrowed), else NULL.
GtkEditable* corvane_interface_widgets_name_chooser_get_entry(CorvaneInterfaceWidgetsNameChooser* self);

// Drops the list down (as the arrow does) and takes it up again.
void corvane_interface_widgets_name_chooser_popup(CorvaneInterfaceWidgetsNameChooser* self);
void corvane_interface_widgets_name_chooser_popdown(CorvaneInterfaceWidgetsNameChooser* self);
gboolean corvane_interface_widgets_name_chooser_is_open(CorvaneInterfaceWidgetsNameChooser* self);
// The search field of the list, and the names the list shows for what it holds (borrowed; NULL
// before the list first dropped down).
GtkEditable* corvane_interface_widgets_name_chooser_get_search(CorvaneInterfaceWidgetsNameChooser* self);
GListModel* corvane_interface_widgets_name_chooser_get_shown(CorvaneInterfaceWidgetsNameChooser* self);

G_END_DECLS
