// Incremental filtering that keeps going while the window keeps drawing.
#pragma once

typedef struct _GtkFilterListModel GtkFilterListModel;

namespace corvane::widgets {

// A filter list model that filters incrementally looks at its items a slice per idle turn, behind
// the window's frames: while the window draws frames slower than the screen's refresh (a caret's
// blink or any animation on a busy machine), those turns never come and the list stands still.
// Once this is called, a filtering of `model` that went no further for kSliceWaitMs takes its turns
// ahead of the frames (and beside input) to its end. Lasts as long as `model`; calling it again does
// nothing. (Turning the model's incremental filtering off to end it at once would leave its list
// unaware of the items found: GTK 4.8 tells no change then.)
void keep_filtering(GtkFilterListModel* model);

}  // namespace corvane::widgets
