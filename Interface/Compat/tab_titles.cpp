#include "Interface/Compat/tab_titles.hpp"

#include <adwaita.h>
#include <algorithm>

namespace {

// A tab (an AdwTab, a libadwaita class of its own, not public) shows its title in an AdwFadingLabel
// (another one) holding a GtkLabel: it gives the label its whole natural width and fades what has
// no room, and a tab's close button sits at its end, over a title long enough to reach it. The
// fading label's realize is wrapped so that the label ellipsizes, and the tab's size_allocate so
// that, once the tab has placed its children, a title longer than the room up to the close button
// is given just that room and ends in "…". A short title, centred clear of the button, stays whole.
void (*base_title_realize)(GtkWidget*) = nullptr;
void (*base_title_allocate)(GtkWidget*, int, int, int) = nullptr;
void (*base_tab_allocate)(GtkWidget*, int, int, int) = nullptr;
GType title_type = G_TYPE_INVALID;

GtkWidget* title_label(GtkWidget* fading) {
    GtkWidget* label = gtk_widget_get_first_child(fading);
    return label && GTK_IS_LABEL(label) ? label : nullptr;
}

void title_realize(GtkWidget* fading) {
    base_title_realize(fading);
    if (GtkWidget* label = title_label(fading)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}

// How much of the title's width the tab's close button leaves free (the title placed in its tab).
int room_beside_close_button(GtkWidget* tab, GtkWidget* fading) {
    const int width = gtk_widget_get_width(fading);
    for (GtkWidget* c = gtk_widget_get_first_child(tab); c; c = gtk_widget_get_next_sibling(c)) {
        if (!GTK_IS_BUTTON(c) || !gtk_widget_has_css_class(c, "tab-close-button") || !gtk_widget_get_visible(c)) continue;
        graphene_rect_t title, button;
        if (!gtk_widget_compute_bounds(fading, tab, &title) || !gtk_widget_compute_bounds(c, tab, &button)) return width;
        const float room = gtk_widget_get_direction(fading) == GTK_TEXT_DIR_RTL
                               ? title.origin.x + title.size.width - (button.origin.x + button.size.width)
                               : button.origin.x - title.origin.x;
        return std::clamp(int(room), 0, width);
    }
    return width;
}

void tab_allocate(GtkWidget* tab, int width, int height, int baseline) {
    base_tab_allocate(tab, width, height, baseline);
    for (GtkWidget* fading = gtk_widget_get_first_child(tab); fading; fading = gtk_widget_get_next_sibling(fading)) {
        if (!G_TYPE_CHECK_INSTANCE_TYPE(fading, title_type)) continue;
        GtkWidget* label = title_label(fading);
        if (!label || gtk_label_get_ellipsize(GTK_LABEL(label)) == PANGO_ELLIPSIZE_NONE) continue;
        const int w = gtk_widget_get_width(fading), h = gtk_widget_get_height(fading);
        int natural = 0;
        gtk_widget_measure(label, GTK_ORIENTATION_HORIZONTAL, h, nullptr, &natural, nullptr, nullptr);
        const int room = room_beside_close_button(tab, fading);
        if (natural <= room) {
            // The label as the title lays it out (it may have been given less room before).
            base_title_allocate(fading, w, h, -1);
            continue;
        }
        GskTransform* at = nullptr;
        if (gtk_widget_get_direction(fading) == GTK_TEXT_DIR_RTL) {
            graphene_point_t offset = GRAPHENE_POINT_INIT(float(w - room), 0.f);
            at = gsk_transform_translate(nullptr, &offset);
        }
        gtk_widget_allocate(label, room, h, -1, at);
    }
}

// The classes are registered with the first tab: one is made, and let go.
void register_tab_classes() {
    if (g_type_from_name("AdwTab") && g_type_from_name("AdwFadingLabel")) return;
    AdwTabView* view = ADW_TAB_VIEW(g_object_ref_sink(adw_tab_view_new()));
    AdwTabBar* bar = ADW_TAB_BAR(g_object_ref_sink(adw_tab_bar_new()));
    adw_tab_bar_set_view(bar, view);
    adw_tab_view_append(view, gtk_label_new(nullptr));
    adw_tab_bar_set_view(bar, nullptr);
    g_object_unref(bar);
    g_object_unref(view);
}

}  // namespace

void corvane_interface_compat_tab_titles_ellipsize(void) {
    static bool done = false;
    if (done) return;
    done = true;
    register_tab_classes();
    GType tab_type = g_type_from_name("AdwTab");
    title_type = g_type_from_name("AdwFadingLabel");
    if (!tab_type || !title_type || !g_type_is_a(tab_type, GTK_TYPE_WIDGET) || !g_type_is_a(title_type, GTK_TYPE_WIDGET)) return;
    // The classes live as long as the program.
    auto* title_class = GTK_WIDGET_CLASS(g_type_class_ref(title_type));
    auto* tab_class = GTK_WIDGET_CLASS(g_type_class_ref(tab_type));
    if (!title_class->realize || !title_class->size_allocate || !tab_class->size_allocate) return;
    base_title_realize = title_class->realize;
    base_title_allocate = title_class->size_allocate;
    base_tab_allocate = tab_class->size_allocate;
    title_class->realize = title_realize;
    tab_class->size_allocate = tab_allocate;
}
