/*
 * Draws a text, with an optional icon before it, straight from a Pango layout and a paintable
 * instead of child widgets. Both are caches made on demand: measuring or drawing creates the
 * layout, drawing looks up the icon, and the setters update or drop whatever no longer fits. The
 * layout's width follows the allocation, so a text too long for its room ends in an ellipsis.
 * Cells with no text can be measured without a layout, from a table of line heights shared by the
 * whole program.
 */
#include "Interface/Objects/Explorer/explorer_cell.hpp"

#include <pango/pangocairo.h>
#include <algorithm>
#include <string>
#include <unordered_map>
#include "Common/private.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceObjectsExplorerCell {
    GtkWidget parent_instance;
};

struct CorvaneInterfaceObjectsExplorerCellPrivate {
    std::string text;
    std::string icon;  // empty: no icon
    corvane::Ref<PangoLayout> layout;       // made when first needed
    corvane::Ref<GdkPaintable> paintable;   // the icon at `paintable_scale`, made when first drawn
    // The paintable is looked up again when this differs from the widget's scale factor.
    int paintable_scale = 0;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsExplorerCell, corvane_interface_objects_explorer_cell, GTK_TYPE_WIDGET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsExplorerCell, corvane_interface_objects_explorer_cell)

namespace {

using Self = CorvaneInterfaceObjectsExplorerCell;

constexpr int kIconSize = 16;  // a normal-sized icon
constexpr int kSpacing = 5;    // between the icon and the text

// The width taken before the text starts: 16 + 5 = 21 pixels with an icon, 0 without one.
// Measuring, the ellipsis limit and drawing all use it, so they agree on where the text begins.
int icon_part(Self* self) { return priv(self)->icon.empty() ? 0 : kIconSize + kSpacing; }

// The width the text may take in an allocation of `width`, or -1 (no limit) before one.
int text_width_in(Self* self, int width) { return width > 0 ? std::max(0, width - icon_part(self)) : -1; }

PangoLayout* layout_of(Self* self) {
    auto* p = priv(self);
    if (!p->layout) {
        p->layout = corvane::adopt(gtk_widget_create_pango_layout(GTK_WIDGET(self), p->text.c_str()));
        pango_layout_set_ellipsize(p->layout.get(), PANGO_ELLIPSIZE_END);
        // Before the first allocation the width is 0 and the layout gets no limit; size_allocate
        // sets it later. In a cell 100 pixels wide with an icon the text gets 79 pixels, which
        // Pango takes as 79 * 1024 = 80896 units.
        int width = text_width_in(self, gtk_widget_get_width(GTK_WIDGET(self)));
        pango_layout_set_width(p->layout.get(), width < 0 ? -1 : width * PANGO_SCALE);
    }
    return p->layout.get();
}

// The height of a line of no text in the font of `context` (as an empty label has): the same for every
// cell of a font, measured once.
int empty_height(PangoContext* context) {
    struct Key {
        // Borrowed from the context while looking up, but owned by the table once stored. Hash and
        // Equal compare descriptions by content, so a stored copy still matches the borrowed one.
        PangoFontDescription* font;
        // Part of the key because a font sized in points gives a different pixel height at another
        // resolution.
        double resolution;
    };
    struct Hash {
        size_t operator()(const Key& k) const { return pango_font_description_hash(k.font) ^ std::hash<double>()(k.resolution); }
    };
    struct Equal {
        bool operator()(const Key& a, const Key& b) const {
            return a.resolution == b.resolution && pango_font_description_equal(a.font, b.font);
        }
    };
    // Kept for the life of the program, fonts and all (never destroyed, so never a leak at exit).
    static auto& heights = *new std::unordered_map<Key, int, Hash, Equal>;
    const PangoFontDescription* font = pango_context_get_font_description(context);
    Key key{const_cast<PangoFontDescription*>(font), pango_cairo_context_get_resolution(context)};
    auto it = heights.find(key);
    if (it != heights.end()) return it->second;
    auto layout = corvane::adopt(pango_layout_new(context));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    // The context's description can change or be freed while the entry lives on, so the key must
    // hold its own copy. It is made only on a miss; hits cost no allocation.
    key.font = pango_font_description_copy(font);  // kept for the life of the program
    heights.emplace(key, height);
    return height;
}

int text_height(Self* self) {
    auto* p = priv(self);
    // An empty cell that has a layout from an earlier text measures that layout instead, as it is
    // already there.
    if (p->text.empty() && !p->layout) return empty_height(gtk_widget_get_pango_context(GTK_WIDGET(self)));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout_of(self), &width, &height);
    return height;
}

// The height is the taller of icon and text, and does not depend on the width since the text is
// cut short rather than wrapped at its limit. In width, the minimum is the icon part alone because
// the text can be ellipsized, while the natural size has room for the full text: with an icon and
// a text of 60 pixels, 21 and 81.
void measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int* minimum_baseline,
             int* natural_baseline) {
    auto* self = CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(widget);
    auto* p = priv(self);
    *minimum_baseline = *natural_baseline = -1;
    if (orientation == GTK_ORIENTATION_VERTICAL) {
        *minimum = *natural = std::max(p->icon.empty() ? 0 : kIconSize, text_height(self));
        return;
    }
    *minimum = icon_part(self);
    *natural = *minimum;
    if (p->text.empty()) return;
    PangoLayout* layout = layout_of(self);
    // The limit is lifted while measuring, or the natural width would be that of the text already
    // cut to the current allocation and the cell could not ask for more. It is put back because
    // drawing uses the same layout. Pango returns -1 for no limit, so that case is restored as
    // well.
    int limit = pango_layout_get_width(layout);
    pango_layout_set_width(layout, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    pango_layout_set_width(layout, limit);
    *natural += width;
}

void size_allocate(GtkWidget* widget, int width, int, int) {
    auto* self = CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(widget);
    // With no layout there is nothing to adjust: layout_of reads the allocated width when it makes
    // one.
    if (!priv(self)->layout) return;
    int limit = text_width_in(self, width);
    pango_layout_set_width(priv(self)->layout.get(), limit < 0 ? -1 : limit * PANGO_SCALE);
}

// Expects a non-empty icon name, which snapshot checks first. The lookup depends on name, scale
// and text direction: a new scale is noticed here, while a change of the other two clears the
// paintable.
GdkPaintable* paintable_of(Self* self) {
    auto* p = priv(self);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(self));
    if (!p->paintable || p->paintable_scale != scale) {
        GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(GTK_WIDGET(self)));
        p->paintable = corvane::adopt(GDK_PAINTABLE(gtk_icon_theme_lookup_icon(theme, p->icon.c_str(), nullptr, kIconSize, scale,
                                                                               gtk_widget_get_direction(GTK_WIDGET(self)),
                                                                               GTK_ICON_LOOKUP_FORCE_SYMBOLIC)));
        p->paintable_scale = scale;
    }
    return p->paintable.get();
}

void snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(widget);
    auto* p = priv(self);
    int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
    if (!p->icon.empty()) {
        gtk_snapshot_save(snapshot);
        // In a right-to-left cell 100 pixels wide the icon starts at 84, against the right edge.
        // In height it is centred: 24 pixels leave 4 above it.
        graphene_point_t at = GRAPHENE_POINT_INIT(float(rtl ? width - kIconSize : 0), float((height - kIconSize) / 2));
        gtk_snapshot_translate(snapshot, &at);
        GdkPaintable* paintable = paintable_of(self);
        if (GTK_IS_SYMBOLIC_PAINTABLE(paintable)) {
            // A symbolic icon takes the colour of the text around the cell (the cell's own is its value
            // kind's), and the style's colours of success, warning and error.
            GtkWidget* around = gtk_widget_get_parent(widget) ? gtk_widget_get_parent(widget) : widget;
            GtkStyleContext* style = gtk_widget_get_style_context(around);
            // GTK expects the order foreground, error, warning, success, so names[i] fills
            // colors[i + 1]. A fallback is used for a name the style does not define.
            GdkRGBA colors[4];
            gtk_style_context_get_color(style, &colors[0]);
            const char* names[] = {"error_color", "warning_color", "success_color"};
            const char* fallbacks[] = {"#cc0000", "#f57900", "#4e9a06"};
            for (int i = 0; i < 3; i++)
                if (!gtk_style_context_lookup_color(style, names[i], &colors[i + 1])) gdk_rgba_parse(&colors[i + 1], fallbacks[i]);
            gtk_symbolic_paintable_snapshot_symbolic(GTK_SYMBOLIC_PAINTABLE(paintable), snapshot, kIconSize, kIconSize, colors, 4);
        } else {
            gdk_paintable_snapshot(paintable, snapshot, kIconSize, kIconSize);
        }
        gtk_snapshot_restore(snapshot);
    }
    if (p->text.empty()) return;
    PangoLayout* layout = layout_of(self);
    int text_w = 0, text_h = 0;
    pango_layout_get_pixel_size(layout, &text_w, &text_h);
    int room = std::max(0, width - icon_part(self));
    // Left to right, the text starts after the icon part. Right to left, it ends where the icon
    // part begins: with width 100, an icon and a text of 30, room is 79 and x is 49, so the text
    // ends at 79 and the icon follows at 84.
    float x = float(rtl ? room - std::min(text_w, room) : icon_part(self));
    // A text taller than the cell starts at the top edge instead of above it.
    float y = float(std::max(0, height - text_h) / 2);
    GdkRGBA color;
    gtk_style_context_get_color(gtk_widget_get_style_context(widget), &color);
    gtk_snapshot_save(snapshot);
    graphene_point_t at = GRAPHENE_POINT_INIT(x, y);
    gtk_snapshot_translate(snapshot, &at);
    gtk_snapshot_append_layout(snapshot, layout, &color);
    gtk_snapshot_restore(snapshot);
}

// A redraw is enough: paintable_of then sees the new scale and looks the icon up again, and the
// sizes in logical pixels stay the same.
void scale_changed(GObject* object, GParamSpec*, gpointer) { gtk_widget_queue_draw(GTK_WIDGET(object)); }

void direction_changed(GtkWidget* widget, GtkTextDirection previous) {
    // The theme may have another image for the other direction, so the icon is looked up again at
    // the next draw.
    priv(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(widget))->paintable = {};
    GTK_WIDGET_CLASS(corvane_interface_objects_explorer_cell_parent_class)->direction_changed(widget, previous);
}

}  // namespace

static void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(object)));
    G_OBJECT_CLASS(corvane_interface_objects_explorer_cell_parent_class)->finalize(object);
}

static void corvane_interface_objects_explorer_cell_class_init(CorvaneInterfaceObjectsExplorerCellClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    wc->measure = measure;
    wc->size_allocate = size_allocate;
    wc->snapshot = snapshot;
    wc->direction_changed = direction_changed;
    // Makes the style rules written for labels apply to the cell, its font and colour included.
    gtk_widget_class_set_css_name(wc, "label");
    gtk_widget_class_set_accessible_role(wc, GTK_ACCESSIBLE_ROLE_LABEL);
}

static void corvane_interface_objects_explorer_cell_init(CorvaneInterfaceObjectsExplorerCell* self) {
    // Must come before any use of the private part, whose strings and references are C++ objects
    // that GObject does not construct.
    corvane::priv_construct(priv(self));
    g_signal_connect(self, "notify::scale-factor", G_CALLBACK(scale_changed), nullptr);
}

GtkWidget* corvane_interface_objects_explorer_cell_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_OBJECTS_TYPE_EXPLORER_CELL, nullptr));
}

const gchar* corvane_interface_objects_explorer_cell_get_text(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(self), "");
    return priv(self)->text.c_str();
}

void corvane_interface_objects_explorer_cell_set_text(Self* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(self));
    auto* p = priv(self);
    const char* now = text ? text : "";
    // An equal text returns before anything is touched, so setting the same value again costs no
    // new layout pass.
    if (p->text == now) return;
    p->text = now;
    // An existing layout keeps its width limit and only takes the new text; otherwise layout_of
    // reads the text when it makes one.
    if (p->layout) pango_layout_set_text(p->layout.get(), now, -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(self), GTK_ACCESSIBLE_PROPERTY_LABEL, now, -1);
    gtk_widget_queue_resize(GTK_WIDGET(self));
}

const gchar* corvane_interface_objects_explorer_cell_get_icon_name(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(self), nullptr);
    // No icon is reported as NULL, though it is stored as an empty string; the setter accepts
    // either. A returned name is valid until the icon changes.
    return priv(self)->icon.empty() ? nullptr : priv(self)->icon.c_str();
}

void corvane_interface_objects_explorer_cell_set_icon_name(Self* self, const gchar* icon_name) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_EXPLORER_CELL(self));
    auto* p = priv(self);
    const char* now = icon_name ? icon_name : "";
    if (p->icon == now) return;
    // Taken before the name is replaced, to tell gaining or losing an icon, which moves the text
    // by 21 pixels, from swapping one icon for another.
    bool had = !p->icon.empty();
    p->icon = now;
    p->paintable = {};
    // The room of the text changes with whether there is an icon; another icon only redraws.
    if (had != !p->icon.empty()) {
        p->layout = {};  // made again with the new room
        gtk_widget_queue_resize(GTK_WIDGET(self));
    } else {
        gtk_widget_queue_draw(GTK_WIDGET(self));
    }
}
