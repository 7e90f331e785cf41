// The cells of a list, freed a slice at a time. A list view makes the cells of up to some two hundred
// rows, however few show, and lets go of all of them at once when it leaves the window (its page
// closed): freeing cells of several widgets each, all in that one turn of the main loop, held the
// window for longer than a frame. A list's factory hands its cells over here as it tears them down
// instead; they are freed over the next turns of the main loop, a slice per turn. Main thread
// only.
#pragma once

#include <gtk/gtk.h>

namespace corvane::widgets {

// For a factory's "setup", once the cell is the child of `item`: the item keeps a hold on it, as
// the list takes the child away before it tells of the teardown.
void hold_cell(GtkListItem* item);

// For the factory's "teardown": keeps the cell held by `item` and frees it in a later turn, together
// with a reference on `owner` (may be NULL), the object that the cell's handlers point at, which
// therefore lives until the last of its cells is gone.
void release_cell_later(GtkListItem* item, GObject* owner);

// Frees at once every cell that waits (the program ending).
void release_cells_now();

// How many cells wait to be freed.
guint cells_waiting();

}  // namespace corvane::widgets
