#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// libadwaita (1.2) lets a tab title that is longer than its tab run under the tab's end and fade
// out there, cut mid-word ("New que"). Once this is called, such a title ends in an ellipsis inside
// the room its tab leaves it (the close button's place kept free). Calling it again does nothing.
void corvane_interface_compat_tab_titles_ellipsize(void);

G_END_DECLS
