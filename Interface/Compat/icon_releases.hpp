#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// GTK 4.8's icon theme loads an icon's image in a worker thread, and that thread's task holds a
// reference to the icon. When the task is the icon's last holder (the image that asked for it has
// gone meanwhile), the icon is released in the worker, and for a moment it is still listed in the
// theme's cache with no reference left: a lookup of the same icon in the main thread then takes the
// dying icon ("g_object_ref: assertion '!object_already_finalized' failed") and draws from freed
// memory. Pages that open and close while their icons load meet this.
//
// Once this has run, an icon whose last reference goes in another thread is handed to the main
// thread and released there, where every lookup of the program is made, so that a lookup never
// meets an icon being freed. Call it from the main thread; calls after the first do nothing.
void corvane_interface_compat_release_icons_in_main_thread(void);

G_END_DECLS
