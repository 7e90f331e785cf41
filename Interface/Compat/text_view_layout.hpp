#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// GTK 4.8's text view measures the lines on screen after a change in an idle of its own, or when
// it is laid out. When a frame comes while that idle still waits and the view was not laid out in
// it (or a source view colours lines as it draws them, which can change how they measure), the
// view measures its lines while it is drawn, and the heights it finds move its scroll adjustments
// in the middle of drawing. The scroll bars, drawn after the text, were laid out for the old
// heights: GTK skips them for that frame and warns ("Trying to snapshot GtkGizmo … without a
// current allocation"), and a scroll bar that comes or goes asks a new size of everything around
// it in the middle of drawing too (the same warning for the buttons and panes drawn after it).
//
// Once this has run, after the first layout of a window in a frame its source views colour the
// lines they show, and a text view that would still measure lines while drawn is laid out once
// more in its place: it measures them there, and the scroll bars and the sizes around them follow
// in the frame's next turn of layout, before anything is drawn. Call it from the main thread after
// GTK is initialised; calls after the first do nothing.
void corvane_interface_compat_lay_out_text_changes(void);

G_END_DECLS
