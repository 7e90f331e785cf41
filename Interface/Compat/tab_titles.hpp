#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// libadwaita (1.2) lets a tab title that is longer than its tab run under the tab's end and fade
// out there, cut mid-word ("New que"), and a scrolled tab strip cuts the tabs at its edges, the
// title of the first one at its start. Once this is called, a title ends in an ellipsis inside what
// shows of its tab (the close button's place kept free, the strip's hidden parts left out), no
// title is cut at its start, and a strip that changes its width keeps its selected tab in view.
// Calling it again does nothing.
void corvane_interface_compat_tab_titles_ellipsize(void);

G_END_DECLS
