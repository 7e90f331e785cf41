#include "Interface/Compat/tab_titles.hpp"

#include <adwaita.h>
#include <algorithm>

namespace {

// The tab's title is an AdwFadingLabel (a libadwaita class of its own, not public) holding a
// GtkLabel: it gives the label its whole natural width and fades what its tab has no room for. Its
// realize and size_allocate are wrapped: the label ellipsizes, and a label wider than the room is
// given just the room, so that it ends in "…".
void (*base_realize)(GtkWidget*) = nullptr;
void (*base_allocate)(GtkWidget*, int, int, int) = nullptr;

GtkWidget* title_label(GtkWidget* fading) {
    GtkWidget* label = gtk_widget_get_first_child(fading);
    return label && GTK_IS_LABEL(label) ? label : nullptr;
}

// The width of the tab's close button, which is drawn over the title's end.
int close_button_width(GtkWidget* fading) {
    GtkWidget* tab = gtk_widget_get_parent(fading);
    for (GtkWidget* c = tab ? gtk_widget_get_first_child(tab) : nullptr; c; c = gtk_widget_get_next_sibling(c)) {
        if (!GTK_IS_BUTTON(c) || !gtk_widget_has_css_class(c, "tab-close-button") || !gtk_widget_get_visible(c)) continue;
        int natural = 0;
        gtk_widget_measure(c, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
        return natural;
    }
    return 0;
}

void title_realize(GtkWidget* fading) {
    base_realize(fading);
    if (GtkWidget* label = title_label(fading)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}

void title_allocate(GtkWidget* fading, int width, int height, int baseline) {
    GtkWidget* label = title_label(fading);
    if (!label || gtk_label_get_ellipsize(GTK_LABEL(label)) == PANGO_ELLIPSIZE_NONE) {
        base_allocate(fading, width, height, baseline);
        return;
    }
    int natural = 0;
    gtk_widget_measure(label, GTK_ORIENTATION_HORIZONTAL, height, nullptr, &natural, nullptr, nullptr);
    const int room = std::max(0, width - close_button_width(fading));
    if (natural <= room) {
        base_allocate(fading, width, height, baseline);
        return;
    }
    GskTransform* at = nullptr;
    if (gtk_widget_get_direction(fading) == GTK_TEXT_DIR_RTL) {
        graphene_point_t offset = GRAPHENE_POINT_INIT(float(width - room), 0.f);
        at = gsk_transform_translate(nullptr, &offset);
    }
    gtk_widget_allocate(label, room, height, baseline, at);
}

GType fading_label_type() {
    GType type = g_type_from_name("AdwFadingLabel");
    if (type) return type;
    // The class is registered with the first tab: one is made, and let go.
    AdwTabView* view = ADW_TAB_VIEW(g_object_ref_sink(adw_tab_view_new()));
    AdwTabBar* bar = ADW_TAB_BAR(g_object_ref_sink(adw_tab_bar_new()));
    adw_tab_bar_set_view(bar, view);
    adw_tab_view_append(view, gtk_label_new(nullptr));
    type = g_type_from_name("AdwFadingLabel");
    adw_tab_bar_set_view(bar, nullptr);
    g_object_unref(bar);
    g_object_unref(view);
    return type;
}

}  // namespace

void corvane_interface_compat_tab_titles_ellipsize(void) {
    static bool done = false;
    if (done) return;
    done = true;
    GType type = fading_label_type();
    if (!type || !g_type_is_a(type, GTK_TYPE_WIDGET)) return;
    // The class lives as long as the program.
    auto* klass = GTK_WIDGET_CLASS(g_type_class_ref(type));
    base_realize = klass->realize;
    base_allocate = klass->size_allocate;
    if (!base_realize || !base_allocate) return;
    klass->realize = title_realize;
    klass->size_allocate = title_allocate;
}
