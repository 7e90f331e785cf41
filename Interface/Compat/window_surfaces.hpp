#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// GTK 4.8's window asks its surface for a new size from an idle the surface keeps (a window whose
// contents change size asks again, also once it is hidden). A window that goes away destroys its
// surface but neither takes that idle back nor leaves the surface's "compute-size" signal: when
// something else still holds the surface a moment longer (an event on its way, a dialog's own
// reference), the idle runs after the window is freed and the toolkit measures the freed window
// (warnings, then a crash; a closed file dialog did this now and then), or resizes a destroyed X
// window (an X error, which ends the program).
//
// Once this has run, a window that is unrealized first takes its surface's waiting idle back and
// leaves its "compute-size" signal. Call it from the main thread after GTK is initialised; calls
// after the first do nothing.
void corvane_interface_compat_part_windows_from_surfaces(void);

G_END_DECLS
