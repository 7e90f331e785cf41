#include "Interface/Compat/carousel.hpp"

namespace {

// A scroll waiting for its page's layout; owned by its tick callback. The carousel keeps the
// callback's id, so that a newer scroll can replace it.
struct PendingScroll {
    GtkWidget* page;  // checked to be still a page of the carousel before use
    gboolean animate;
    guint frames;  // frames seen since the carousel had a size
};

GQuark pending_quark() {
    static GQuark quark = g_quark_from_static_string("corvane-carousel-pending-scroll");
    return quark;
}

// A page the carousel has placed, and a layout that has placed every page: the carousel keeps
// its position within the pages' places as of its last layout, so a page added since (its place
// still 0) would cut a scroll to any page short, down to the first one.
bool laid_out(GtkWidget* carousel, GtkWidget* page) {
    if (gtk_widget_get_width(carousel) <= 0 || gtk_widget_get_width(page) <= 0) return false;
    int n = 0;
    g_autofree double* points = adw_swipeable_get_snap_points(ADW_SWIPEABLE(carousel), &n);
    if (n != int(adw_carousel_get_n_pages(ADW_CAROUSEL(carousel)))) return false;
    for (int i = 0; i < n; i++)
        if (points[i] != double(i)) return false;
    return true;
}

gboolean pending_tick(GtkWidget* carousel, GdkFrameClock*, gpointer data) {
    auto* pending = static_cast<PendingScroll*>(data);
    const bool is_page = gtk_widget_get_parent(pending->page) == carousel;
    if (gtk_widget_get_width(carousel) > 0) pending->frames++;
    // A page that stays without a size (hidden) is scrolled to after a few frames all the same.
    if (is_page && !laid_out(carousel, pending->page) && pending->frames < 10) return G_SOURCE_CONTINUE;
    g_object_set_qdata(G_OBJECT(carousel), pending_quark(), nullptr);
    if (is_page) adw_carousel_scroll_to(ADW_CAROUSEL(carousel), pending->page, pending->animate);
    return G_SOURCE_REMOVE;
}

}  // namespace

void corvane_interface_compat_carousel_scroll_to(AdwCarousel* carousel, GtkWidget* page, gboolean animate) {
    g_return_if_fail(ADW_IS_CAROUSEL(carousel));
    g_return_if_fail(GTK_IS_WIDGET(page) && gtk_widget_get_parent(page) == GTK_WIDGET(carousel));
    GtkWidget* widget = GTK_WIDGET(carousel);
    // A newer scroll replaces one still waiting.
    if (guint waiting = GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(carousel), pending_quark()))) {
        gtk_widget_remove_tick_callback(widget, waiting);
        g_object_set_qdata(G_OBJECT(carousel), pending_quark(), nullptr);
    }
    if (laid_out(widget, page)) {
        adw_carousel_scroll_to(carousel, page, animate);
        return;
    }
    auto* pending = g_new0(PendingScroll, 1);
    pending->page = page;
    pending->animate = animate;
    guint tick = gtk_widget_add_tick_callback(widget, pending_tick, pending, g_free);
    g_object_set_qdata(G_OBJECT(carousel), pending_quark(), GUINT_TO_POINTER(tick));
}
