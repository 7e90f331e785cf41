#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_REVEALED_SELECTION (corvane_interface_objects_revealed_selection_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsRevealedSelection, corvane_interface_objects_revealed_selection,
                     CORVANE_INTERFACE_OBJECTS, REVEALED_SELECTION, GObject)

// What a table page's column view shows of the page's selection: the same rows and the same
// selection (selecting through it selects in the page's selection), except that after restart() a
// new list is shown step by step. A list view makes cell widgets for about 200 rows around what it
// shows (GTK 4.8), and a table of a thousand columns would make them all before its first frame;
// shown in steps, the first rows are painted first and the others follow in idle turns. The page's
// selection always holds every row: whatever reads or edits the rows uses it, never this model.
CorvaneInterfaceObjectsRevealedSelection* corvane_interface_objects_revealed_selection_new(GtkSelectionModel* selection);

// A new list is coming: every row shown goes, and the changes of the page's selection until
// end_replace() show nothing.
void corvane_interface_objects_revealed_selection_begin_replace(CorvaneInterfaceObjectsRevealedSelection* self);
// The new list is complete: its first rows are shown at once, the others step by step in idle turns.
void corvane_interface_objects_revealed_selection_end_replace(CorvaneInterfaceObjectsRevealedSelection* self);
// Shows at once every row up to `position` (G_MAXUINT: all rows).
void corvane_interface_objects_revealed_selection_show_through(CorvaneInterfaceObjectsRevealedSelection* self, guint position);
// Whether rows are still being shown step by step.
gboolean corvane_interface_objects_revealed_selection_get_pending(CorvaneInterfaceObjectsRevealedSelection* self);

G_END_DECLS
