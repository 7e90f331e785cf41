#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// GTK 4.8's cairo renderer on X11 hands every frame to the X server through a shared-memory
// segment that cairo takes from a pool of its own; cairo drops a pool as soon as nothing in it is
// in use, so a frame that repaints a large part of a window after smaller ones gets a new segment,
// and every page of it is touched for the first time by this process and by the server (about a
// page fault per 4 KB on each side: 30 to 70 ms for a window of 1200x800 on a virtual machine).
//
// Once `widget` is realized, its display keeps a pool that holds a whole frame of its window (and
// grows with the window), so that large frames reuse pages already touched. With glibc, the heap
// also keeps a spare of three whole frames already in memory (GDK's own image for each frame comes
// from the heap), at the cost of that spare staying in memory. Nothing changes in what is drawn.
// Does nothing on other displays or with other renderers.
void corvane_interface_compat_keep_frame_buffers(GtkWidget* widget);

G_END_DECLS
