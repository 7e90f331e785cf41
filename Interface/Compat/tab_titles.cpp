#include "Interface/Compat/tab_titles.hpp"

#include <adwaita.h>
#include <algorithm>
#include <cmath>

namespace {

// A tab (an AdwTab, a libadwaita class of its own, not public) shows its title in an AdwFadingLabel
// (another one) holding a GtkLabel: it gives the label its whole natural width and fades what has
// no room. A tab's close button sits at its end, and the tab clips its title short of the button by
// the title's end margin while the button shows. The tabs that do not fit a tab bar side by side
// sit in a tab box (AdwTabBox) inside a scrolled window, which cuts the tabs at its edges wherever
// the strip is scrolled to, and keeps its scroll offset when it narrows.
//
// The fading label's realize is wrapped so that the label ellipsizes; the tab's size_allocate and
// the tab box's are wrapped so that, once they have placed their children, a title that does not
// fit in what is shown of its place (up to the close button's clip, inside what the strip shows)
// is given just what is shown and ends in "…", and a strip that changed its width scrolls its
// selected tab back into view. A short title, centred clear of the button, stays whole.
void (*base_title_realize)(GtkWidget*) = nullptr;
void (*base_title_allocate)(GtkWidget*, int, int, int) = nullptr;
void (*base_tab_allocate)(GtkWidget*, int, int, int) = nullptr;
void (*base_box_allocate)(GtkWidget*, int, int, int) = nullptr;
GType tab_type = G_TYPE_INVALID;
GType title_type = G_TYPE_INVALID;
GType box_type = G_TYPE_INVALID;

// The room libadwaita keeps between tabs and at the strip's ends.
constexpr int kSpacing = 5;
constexpr char kStripWidth[] = "corvane-strip-width";

GtkWidget* title_label(GtkWidget* fading) {
    GtkWidget* label = gtk_widget_get_first_child(fading);
    return label && GTK_IS_LABEL(label) ? label : nullptr;
}

void title_realize(GtkWidget* fading) {
    base_title_realize(fading);
    if (GtkWidget* label = title_label(fading)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}

GtkWidget* shown_close_button(GtkWidget* tab) {
    for (GtkWidget* c = gtk_widget_get_first_child(tab); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_BUTTON(c) && gtk_widget_has_css_class(c, "tab-close-button") && gtk_widget_get_visible(c)) return c;
    return nullptr;
}

GtkWidget* strip_of(GtkWidget* tab) {
    for (GtkWidget* w = gtk_widget_get_parent(tab); w; w = gtk_widget_get_parent(w))
        if (G_TYPE_CHECK_INSTANCE_TYPE(w, box_type)) return w;
    return nullptr;
}

// What of the fading label `fading` of `tab` shows, in its own coordinates: what lies before the
// close button's clip and inside what the strip shows.
void shown_span(GtkWidget* tab, GtkWidget* fading, float& lo, float& hi) {
    const bool rtl = gtk_widget_get_direction(fading) == GTK_TEXT_DIR_RTL;
    lo = 0.f;
    hi = float(gtk_widget_get_width(fading));
    if (GtkWidget* button = shown_close_button(tab)) {
        graphene_rect_t at;
        if (gtk_widget_compute_bounds(button, fading, &at)) {
            // The tab clips the title this far from the button's far side while the button shows.
            const float clip = float(gtk_widget_get_margin_end(fading));
            if (rtl) lo = std::max(lo, at.origin.x + at.size.width + clip);
            else hi = std::min(hi, at.origin.x - clip);
        }
    }
    if (GtkWidget* strip = strip_of(tab)) {
        graphene_rect_t seen;
        if (gtk_widget_compute_bounds(strip, fading, &seen)) {
            lo = std::max(lo, seen.origin.x);
            hi = std::min(hi, seen.origin.x + seen.size.width);
        }
    }
}

// Shows or leaves out the title `fading` of `tab`. A title shown again is drawn anew: the tab's
// drawing kept from when it was left out has none.
void show_title(GtkWidget* tab, GtkWidget* fading, bool shown) {
    if (bool(gtk_widget_get_child_visible(fading)) == shown) return;
    gtk_widget_set_child_visible(fading, shown);
    gtk_widget_queue_draw(tab);
}

// Places the title of `tab` in what shows of it: whole where it fits, otherwise in what shows of it,
// ending in "…"; a place too narrow for even the "…" shows no title.
void fit_title(GtkWidget* tab) {
    for (GtkWidget* fading = gtk_widget_get_first_child(tab); fading; fading = gtk_widget_get_next_sibling(fading)) {
        if (!G_TYPE_CHECK_INSTANCE_TYPE(fading, title_type) || !gtk_widget_get_visible(fading)) continue;
        GtkWidget* label = title_label(fading);
        if (!label || gtk_label_get_ellipsize(GTK_LABEL(label)) == PANGO_ELLIPSIZE_NONE) continue;
        const int w = gtk_widget_get_width(fading), h = gtk_widget_get_height(fading);
        int least = 0, natural = 0;
        gtk_widget_measure(label, GTK_ORIENTATION_HORIZONTAL, h, &least, &natural, nullptr, nullptr);
        float lo = 0.f, hi = 0.f;
        shown_span(tab, fading, lo, hi);
        // Where the fading label puts the whole title (at its start, or centred when it has room).
        float align = 0.f;
        g_object_get(fading, "align", &align, nullptr);
        if (gtk_widget_get_direction(fading) == GTK_TEXT_DIR_RTL) align = 1.f - align;
        const float start = float(w - natural) * align;
        if (start >= lo - 0.5f && start + float(natural) <= hi + 0.5f) {
            show_title(tab, fading, true);
            base_title_allocate(fading, w, h, -1);
            continue;
        }
        if (float(natural) <= hi - lo + 0.5f) {
            // Whole, moved into what shows (a centred title that reaches the close button).
            show_title(tab, fading, true);
            float x = std::ceil(std::clamp(start, lo, std::max(lo, hi - float(natural))));
            if (x + float(natural) > hi) x = std::floor(hi - float(natural));
            graphene_point_t offset = GRAPHENE_POINT_INIT(x, 0.f);
            gtk_widget_allocate(label, natural, h, -1, gsk_transform_translate(nullptr, &offset));
            continue;
        }
        const float from = std::max(start, lo), to = std::min(start + float(natural), hi);
        const int room = int(to - from);
        if (room < least) {
            // The fading label itself is left out of the tab's drawing: it cannot draw a label
            // that draws nothing.
            show_title(tab, fading, false);
            continue;
        }
        show_title(tab, fading, true);
        graphene_point_t offset = GRAPHENE_POINT_INIT(std::ceil(from), 0.f);
        gtk_widget_allocate(label, room, h, -1, gsk_transform_translate(nullptr, &offset));
    }
}

void tab_allocate(GtkWidget* tab, int width, int height, int baseline) {
    base_tab_allocate(tab, width, height, baseline);
    fit_title(tab);
}

GtkWidget* tab_in(GtkWidget* child) {
    for (GtkWidget* c = gtk_widget_get_first_child(child); c; c = gtk_widget_get_next_sibling(c))
        if (G_TYPE_CHECK_INSTANCE_TYPE(c, tab_type)) return c;
    return nullptr;
}

// Scrolls `strip` so that its selected tab shows whole (or its start, when it is wider than the
// strip); true when it scrolled.
bool scroll_to_selected(GtkWidget* strip, int width) {
    GtkAdjustment* adjustment = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(strip));
    if (!adjustment) return false;
    for (GtkWidget* c = gtk_widget_get_first_child(strip); c; c = gtk_widget_get_next_sibling(c)) {
        GtkWidget* tab = tab_in(c);
        if (!tab || !(gtk_widget_get_state_flags(tab) & GTK_STATE_FLAG_SELECTED)) continue;
        gboolean dragging = FALSE;
        g_object_get(tab, "dragging", &dragging, nullptr);
        graphene_rect_t at;
        if (dragging || !gtk_widget_compute_bounds(tab, strip, &at)) return false;
        double shift = 0;
        if (at.origin.x < kSpacing || at.size.width + 2 * kSpacing > width) shift = at.origin.x - kSpacing;
        else if (at.origin.x + at.size.width > width - kSpacing) shift = at.origin.x + at.size.width + kSpacing - width;
        if (std::abs(shift) < 0.5) return false;
        const double value = gtk_adjustment_get_value(adjustment);
        const double upper = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
        const double to = std::clamp(value + shift, gtk_adjustment_get_lower(adjustment), std::max(upper, 0.0));
        if (std::abs(to - value) < 0.5) return false;
        gtk_adjustment_set_value(adjustment, to);
        return true;
    }
    return false;
}

void box_allocate(GtkWidget* strip, int width, int height, int baseline) {
    const int before = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(strip), kStripWidth));
    base_box_allocate(strip, width, height, baseline);
    g_object_set_data(G_OBJECT(strip), kStripWidth, GINT_TO_POINTER(width));
    gboolean pinned = FALSE;
    g_object_get(strip, "pinned", &pinned, nullptr);
    // A strip that narrowed (a side pane opened, the window shrank) keeps its scroll offset: the
    // selected tab is scrolled back into view, and the tabs placed again where it now scrolls to.
    if (!pinned && before > 0 && before != width && scroll_to_selected(strip, width))
        base_box_allocate(strip, width, height, baseline);
    // Tabs that only moved (the strip scrolled) are not allocated again: their titles are fitted here.
    for (GtkWidget* c = gtk_widget_get_first_child(strip); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* tab = tab_in(c)) fit_title(tab);
}

// The classes are registered with the first tab bar: one is made, and let go.
void register_tab_classes() {
    if (g_type_from_name("AdwTab") && g_type_from_name("AdwFadingLabel") && g_type_from_name("AdwTabBox")) return;
    AdwTabView* view = ADW_TAB_VIEW(g_object_ref_sink(adw_tab_view_new()));
    AdwTabBar* bar = ADW_TAB_BAR(g_object_ref_sink(adw_tab_bar_new()));
    adw_tab_bar_set_view(bar, view);
    adw_tab_view_append(view, gtk_label_new(nullptr));
    adw_tab_bar_set_view(bar, nullptr);
    g_object_unref(bar);
    g_object_unref(view);
}

bool is_widget_type(GType type) { return type && g_type_is_a(type, GTK_TYPE_WIDGET); }

}  // namespace

void corvane_interface_compat_tab_titles_ellipsize(void) {
    static bool done = false;
    if (done) return;
    done = true;
    register_tab_classes();
    tab_type = g_type_from_name("AdwTab");
    title_type = g_type_from_name("AdwFadingLabel");
    box_type = g_type_from_name("AdwTabBox");
    if (!is_widget_type(tab_type) || !is_widget_type(title_type) || !is_widget_type(box_type) ||
        !g_type_is_a(box_type, GTK_TYPE_SCROLLABLE))
        return;
    // The classes live as long as the program.
    auto* title_class = GTK_WIDGET_CLASS(g_type_class_ref(title_type));
    auto* tab_class = GTK_WIDGET_CLASS(g_type_class_ref(tab_type));
    auto* box_class = GTK_WIDGET_CLASS(g_type_class_ref(box_type));
    if (!title_class->realize || !title_class->size_allocate || !tab_class->size_allocate || !box_class->size_allocate) return;
    if (!g_object_class_find_property(G_OBJECT_CLASS(title_class), "align") ||
        !g_object_class_find_property(G_OBJECT_CLASS(tab_class), "dragging") ||
        !g_object_class_find_property(G_OBJECT_CLASS(box_class), "pinned"))
        return;
    base_title_realize = title_class->realize;
    base_title_allocate = title_class->size_allocate;
    base_tab_allocate = tab_class->size_allocate;
    base_box_allocate = box_class->size_allocate;
    title_class->realize = title_realize;
    tab_class->size_allocate = tab_allocate;
    box_class->size_allocate = box_allocate;
}
