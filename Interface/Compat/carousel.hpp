#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

// adw_carousel_scroll_to that lands on `page` even when asked for before the carousel has laid
// the page out: libadwaita 1.2 takes a page's place from the last layout, so a scroll asked for
// between a window's map and its first layout, or just after a page was added, ends on the first
// page and stays there. Such a scroll waits for the layout that places the page. A later call
// replaces a scroll still waiting.
void corvane_interface_compat_carousel_scroll_to(AdwCarousel* carousel, GtkWidget* page, gboolean animate);

G_END_DECLS
