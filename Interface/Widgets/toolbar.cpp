#include "Interface/Widgets/toolbar.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Widgets/widget_services.hpp"

using corvane::Ref;

GType corvane_interface_widgets_toolbar_style_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        static const GEnumValue values[] = {
            {CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT, "CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT", "text"},
            {CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON, "CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON", "icon"},
            {CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH, "CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH", "both"},
            {0, nullptr, nullptr},
        };
        GType t = g_enum_register_static(g_intern_static_string("CorvaneInterfaceWidgetsToolbarStyle"), values);
        g_once_init_leave(&type_id, t);
    }
    return type_id;
}

struct _CorvaneInterfaceWidgetsToolbar {
    GtkBox parent_instance;
};

struct CorvaneInterfaceWidgetsToolbarPrivate {
    Ref<GSimpleActionGroup> actions;
    GtkWidget* popover = nullptr;  // a child of the toolbar
    // What was written last. A builder sets properties before it adds the buttons, so these are
    // applied again once the builder is done with the toolbar.
    std::optional<GtkIconSize> written_size;
    std::optional<CorvaneInterfaceWidgetsToolbarStyle> written_style;
    // The buttons that do not fit a narrow toolbar wait in the menu of this button, at its end.
    GtkWidget* overflow = nullptr;  // a child of the toolbar
    GtkWidget* overflow_items = nullptr;  // the box in its popover
    // Labels hidden for want of room (marked on the label); they come back when there is room again.
    bool shed = false;
    bool shed_wanted = false;
    guint shed_source = 0;
    int shed_full = 0;  // the width the buttons took with their labels when these were hidden
    std::vector<GtkWidget*> shed_items;  // the children shown then (compared, never followed)
    // A menu button of the menu, shown in place of the overflow button while its own menu is open.
    GtkWidget* peek = nullptr;
    gulong peek_closed = 0;
    GtkWidget* peek_popover = nullptr;
};

namespace {
enum { PROP_0, PROP_SIZE, PROP_STYLE, N_PROPS };
GParamSpec* props[N_PROPS];
GtkBuildableIface* parent_buildable = nullptr;
void buildable_init(GtkBuildableIface* iface);
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceWidgetsToolbar, corvane_interface_widgets_toolbar, GTK_TYPE_BOX,
                              G_ADD_PRIVATE(CorvaneInterfaceWidgetsToolbar)
                              G_IMPLEMENT_INTERFACE(GTK_TYPE_BUILDABLE, buildable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsToolbar, corvane_interface_widgets_toolbar)

namespace {

// The overflow button is the toolbar's own: it is none of the buttons the toolbar looks after.
bool is_overflow(GtkWidget* w) {
    GtkWidget* parent = gtk_widget_get_parent(w);
    return parent && CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(parent) && priv(CORVANE_INTERFACE_WIDGETS_TOOLBAR(parent))->overflow == w;
}

bool is_button_child(GtkWidget* w) {
    return (GTK_IS_BUTTON(w) || GTK_IS_MENU_BUTTON(w) || ADW_IS_SPLIT_BUTTON(w)) && !is_overflow(w);
}

// The box a toolbar button holds (icon first, label last), or null.
GtkWidget* content_box(GtkWidget* button) {
    GtkWidget* child = nullptr;
    if (GTK_IS_BUTTON(button)) child = gtk_button_get_child(GTK_BUTTON(button));
    else if (GTK_IS_MENU_BUTTON(button)) child = gtk_menu_button_get_child(GTK_MENU_BUTTON(button));
    else if (ADW_IS_SPLIT_BUTTON(button)) child = adw_split_button_get_child(ADW_SPLIT_BUTTON(button));
    return child && GTK_IS_BOX(child) ? child : nullptr;
}

GtkWidget* first_button(CorvaneInterfaceWidgetsToolbar* self) {
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(self)); c; c = gtk_widget_get_next_sibling(c))
        if (is_button_child(c)) return c;
    return nullptr;
}

template <typename Fn> void each_content_box(CorvaneInterfaceWidgetsToolbar* self, Fn&& fn) {
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(self)); c; c = gtk_widget_get_next_sibling(c)) {
        if (!is_button_child(c)) continue;
        if (GtkWidget* box = content_box(c)) fn(box);
    }
}

void apply_size(CorvaneInterfaceWidgetsToolbar* self, GtkIconSize size) {
    each_content_box(self, [&](GtkWidget* box) {
        GtkWidget* first = gtk_widget_get_first_child(box);
        if (first && GTK_IS_IMAGE(first)) gtk_image_set_icon_size(GTK_IMAGE(first), size);
    });
}

// A label hidden for want of room carries this mark: the toolbar shows it again when there is room.
constexpr const char* kShed = "corvane-toolbar-shed";
bool is_shed(GtkWidget* label) { return g_object_get_data(G_OBJECT(label), kShed) != nullptr; }
void mark_shed(GtkWidget* label, bool shed) { g_object_set_data(G_OBJECT(label), kShed, shed ? GINT_TO_POINTER(1) : nullptr); }
// Whether a label is shown, or would be with room enough.
bool label_shown(GtkWidget* label) { return gtk_widget_get_visible(label) || is_shed(label); }

void apply_style(CorvaneInterfaceWidgetsToolbar* self, CorvaneInterfaceWidgetsToolbarStyle style) {
    bool shed = priv(self)->shed;
    each_content_box(self, [&](GtkWidget* box) {
        GtkWidget* icon = gtk_widget_get_first_child(box);
        GtkWidget* label = gtk_widget_get_last_child(box);
        if (!icon) return;
        mark_shed(label, false);
        switch (style) {
        case CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT:
            gtk_widget_set_visible(icon, FALSE);
            gtk_widget_set_visible(label, TRUE);
            break;
        case CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON:
            // Hide first: in a box of one child that child is icon and label at once, and stays shown.
            gtk_widget_set_visible(label, FALSE);
            gtk_widget_set_visible(icon, TRUE);
            break;
        default:
            gtk_widget_set_visible(icon, TRUE);
            gtk_widget_set_visible(label, !shed || label == icon);
            mark_shed(label, shed && label != icon);
            break;
        }
    });
}

// Hides the labels beside shown icons for want of room (each keeps a mark), or shows the marked
// ones again.
void set_shed(CorvaneInterfaceWidgetsToolbar* self, bool shed) {
    priv(self)->shed = shed;
    each_content_box(self, [&](GtkWidget* box) {
        GtkWidget* icon = gtk_widget_get_first_child(box);
        GtkWidget* label = gtk_widget_get_last_child(box);
        if (!icon || icon == label) return;
        if (shed && gtk_widget_get_visible(icon) && gtk_widget_get_visible(label)) {
            mark_shed(label, true);
            gtk_widget_set_visible(label, FALSE);
        } else if (!shed && is_shed(label)) {
            mark_shed(label, false);
            gtk_widget_set_visible(label, TRUE);
        }
    });
}

void set_action_state(CorvaneInterfaceWidgetsToolbar* self, const char* name, bool state) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(priv(self)->actions.get()), name);
    g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(state));
}

void large_icon_activated(GSimpleAction*, GVariant*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(data);
    bool large = corvane_interface_widgets_toolbar_get_size(self) == GTK_ICON_SIZE_LARGE;
    corvane_interface_widgets_toolbar_set_size(self, large ? GTK_ICON_SIZE_NORMAL : GTK_ICON_SIZE_LARGE);
    set_action_state(self, "large-icon", corvane_interface_widgets_toolbar_get_size(self) == GTK_ICON_SIZE_LARGE);
}

void show_label_activated(GSimpleAction*, GVariant*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(data);
    bool icon_only = corvane_interface_widgets_toolbar_get_style(self) == CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON;
    corvane_interface_widgets_toolbar_set_style(self, icon_only ? CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH
                                                                : CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    set_action_state(self, "show-label",
                     corvane_interface_widgets_toolbar_get_style(self) != CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
}

// The gesture listens to the secondary button only.
void context_pressed(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(data);
    set_action_state(self, "large-icon", corvane_interface_widgets_toolbar_get_size(self) == GTK_ICON_SIZE_LARGE);
    set_action_state(self, "show-label",
                     corvane_interface_widgets_toolbar_get_style(self) != CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    GdkRectangle rect{int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(priv(self)->popover), &rect);
    gtk_popover_popup(GTK_POPOVER(priv(self)->popover));
}

// ---- A toolbar narrower than its buttons ----------------------------------------------------------
//
// A horizontal toolbar asks for no more width than its overflow button: it never widens the window.
// Given less room than its buttons take, it first hides their labels (icons only), then moves the
// buttons that still do not fit, from the end, into the menu of its overflow button ("More"), where
// each one does what the button does. Its natural width stays the width of every button with its
// label, so a parent with room to spare gives it that.

constexpr int kRoomToSpare = 6;  // labels come back only with this much room beyond their width
constexpr int kPeekFrames = 30;  // frames a menu button of the menu may take to be placed

GtkLayoutManagerClass* box_layout_class = nullptr;
GType toolbar_layout_get_type();

// What a box layout places: shown children, popovers aside.
bool laid_out(GtkWidget* w) { return gtk_widget_get_visible(w) && !GTK_IS_NATIVE(w); }

int width_of(GtkWidget* w, int* minimum = nullptr) {
    int min = 0, nat = 0;
    gtk_widget_measure(w, GTK_ORIENTATION_HORIZONTAL, -1, &min, &nat, nullptr, nullptr);
    if (minimum) *minimum = min;
    return nat;
}

// Whether the toolbar fits itself into its width (a horizontal one does; a vertical one is a plain box).
bool fitting(CorvaneInterfaceWidgetsToolbar* self) {
    auto* p = priv(self);
    return p->overflow && gtk_widget_get_visible(p->overflow);
}

// The width the labels hidden for want of room would take again.
int shed_width(CorvaneInterfaceWidgetsToolbar* self) {
    int extra = 0;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(self)); c; c = gtk_widget_get_next_sibling(c)) {
        if (!is_button_child(c) || !laid_out(c)) continue;
        GtkWidget* box = content_box(c);
        GtkWidget* label = box ? gtk_widget_get_last_child(box) : nullptr;
        if (!label || !GTK_IS_LABEL(label) || !is_shed(label)) continue;
        auto layout = corvane::adopt(gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label))));
        int text = 0;
        pango_layout_get_pixel_size(layout.get(), &text, nullptr);
        if (gtk_orientable_get_orientation(GTK_ORIENTABLE(box)) == GTK_ORIENTATION_HORIZONTAL)
            extra += text + gtk_box_get_spacing(GTK_BOX(box));
        else
            extra += std::max(0, text - width_of(box));  // a label under its icon
    }
    return extra;
}

// Whether a label beside a shown icon is still shown while labels are hidden for want of room (a
// button added since).
bool label_left_to_shed(CorvaneInterfaceWidgetsToolbar* self) {
    bool found = false;
    each_content_box(self, [&](GtkWidget* box) {
        GtkWidget* icon = gtk_widget_get_first_child(box);
        GtkWidget* label = gtk_widget_get_last_child(box);
        if (icon && icon != label && gtk_widget_get_visible(icon) && gtk_widget_get_visible(label)) found = true;
    });
    return found;
}

struct Item {
    GtkWidget* widget;
    int min, nat;
    bool expand;
};

// The toolbar's children in a row, but its overflow button.
struct Row {
    std::vector<Item> items;
    int spacing = 0;  // the box's spacing with the stylesheet's border-spacing, as the box layout counts it
    int minimum = 0;  // every item at its minimum width
    int natural = 0;  // every item at its natural width
};

Row row_of(CorvaneInterfaceWidgetsToolbar* self, GtkLayoutManager* manager) {
    Row row;
    GtkWidget* overflow = priv(self)->overflow;
    int sum = 0, count = 0;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(self)); c; c = gtk_widget_get_next_sibling(c)) {
        if (!laid_out(c)) continue;
        int min = 0, nat = width_of(c, &min);
        sum += nat;
        count++;
        if (c != overflow) row.items.push_back({c, min, nat, bool(gtk_widget_compute_expand(c, GTK_ORIENTATION_HORIZONTAL))});
    }
    if (count > 1) {
        // The box layout writes every result it is given a place for.
        int min = 0, total = 0, min_baseline = -1, nat_baseline = -1;
        box_layout_class->measure(manager, GTK_WIDGET(self), GTK_ORIENTATION_HORIZONTAL, -1, &min, &total, &min_baseline, &nat_baseline);
        row.spacing = std::max(0, (total - sum) / (count - 1));
    }
    for (const Item& item : row.items) {
        row.minimum += item.min;
        row.natural += item.nat;
    }
    if (row.items.size() > 1) {
        row.minimum += row.spacing * int(row.items.size() - 1);
        row.natural += row.spacing * int(row.items.size() - 1);
    }
    return row;
}

// The children shown now, in order: the layout children as they are laid out.
std::vector<GtkWidget*> signature(const Row& row) {
    std::vector<GtkWidget*> out;
    for (const Item& item : row.items) out.push_back(item.widget);
    return out;
}

void layout_measure(GtkLayoutManager* manager, GtkWidget* widget, GtkOrientation orientation, int for_size,
                    int* minimum, int* natural, int* minimum_baseline, int* natural_baseline) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(widget);
    if (!fitting(self)) {
        box_layout_class->measure(manager, widget, orientation, for_size, minimum, natural, minimum_baseline, natural_baseline);
        return;
    }
    if (orientation == GTK_ORIENTATION_VERTICAL) {
        // The buttons' heights do not depend on the width they get.
        box_layout_class->measure(manager, widget, orientation, -1, minimum, natural, minimum_baseline, natural_baseline);
        return;
    }
    Row row = row_of(self, manager);
    int overflow_min = 0;
    width_of(priv(self)->overflow, &overflow_min);
    *minimum = row.items.empty() ? 0 : std::min(row.minimum, overflow_min);
    *natural = std::max(*minimum, row.natural + shed_width(self));
    *minimum_baseline = *natural_baseline = -1;
}

gboolean shed_now(gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(data);
    auto* p = priv(self);
    p->shed_source = 0;
    set_shed(self, p->shed_wanted);
    return G_SOURCE_REMOVE;
}

// Labels are hidden or shown from the main loop: a layout pass changes no child's size request.
void want_shed(CorvaneInterfaceWidgetsToolbar* self, bool shed) {
    auto* p = priv(self);
    p->shed_wanted = shed;
    if (!p->shed_source) p->shed_source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, shed_now, self, nullptr);
}

void place(GtkWidget* child, bool rtl, int width, int x, int w, int height, int baseline) {
    GtkAllocation at{rtl ? width - x - w : x, 0, w, height};
    gtk_widget_size_allocate(child, &at, baseline);
}

// A separator or an empty spacer has no use at the end of the shown buttons.
bool filler(GtkWidget* w) {
    return GTK_IS_SEPARATOR(w) || (GTK_IS_LABEL(w) && !*gtk_label_get_text(GTK_LABEL(w)));
}

void layout_allocate(GtkLayoutManager* manager, GtkWidget* widget, int width, int height, int baseline) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(widget);
    auto* p = priv(self);
    if (!fitting(self)) {
        box_layout_class->allocate(manager, widget, width, height, baseline);
        return;
    }
    Row row = row_of(self, manager);

    // Labels: hidden while the buttons need more room than there is, shown again once they fit.
    int full = row.natural + shed_width(self);
    if (p->shed && p->shed_items == signature(row)) full = std::max(full, p->shed_full);
    bool shed = p->shed ? full + kRoomToSpare > width : full > width;
    if (shed && !p->shed) {
        p->shed_full = full;
        p->shed_items = signature(row);
    }
    if (shed != p->shed || (shed && label_left_to_shed(self))) want_shed(self, shed);

    // Buttons: those that do not fit, from the end, give their place to the overflow button (or to
    // the menu button of the menu whose menu is open).
    GtkWidget* end = p->peek ? p->peek : p->overflow;
    const size_t n = row.items.size();
    std::vector<bool> shown(n, true);
    bool overflowing = p->peek || row.minimum > width;
    int room = width;
    if (overflowing) {
        room = std::max(0, width - width_of(end) - row.spacing);
        int used = 0, count = 0;
        size_t k = 0;
        for (; k < n; k++) {
            if (row.items[k].widget == p->peek) {
                shown[k] = false;
                continue;
            }
            int need = used + (count ? row.spacing : 0) + row.items[k].min;
            if (need > room) break;
            used = need;
            count++;
        }
        for (; k < n; k++) shown[k] = false;
        for (size_t j = n; j-- > 0;) {
            if (!shown[j]) continue;
            if (!filler(row.items[j].widget)) break;
            shown[j] = false;
        }
    }

    // Each shown child gets its minimum width, the room left brings them towards their natural
    // width, and what remains goes to those that expand.
    std::vector<GtkRequestedSize> sizes;
    int expanding = 0;
    for (size_t i = 0; i < n; i++) {
        if (!shown[i]) continue;
        sizes.push_back({row.items[i].widget, row.items[i].min, row.items[i].nat});
        if (row.items[i].expand) expanding++;
    }
    int extra = room;
    for (const auto& s : sizes) extra -= s.minimum_size;
    if (sizes.size() > 1) extra -= row.spacing * int(sizes.size() - 1);
    extra = gtk_distribute_natural_allocation(std::max(0, extra), guint(sizes.size()), sizes.data());
    if (expanding && !overflowing) {
        int share = extra / expanding, rest = extra % expanding;
        for (size_t i = 0, s = 0; i < n; i++) {
            if (!shown[i]) continue;
            if (row.items[i].expand) {
                sizes[s].minimum_size += share + (--expanding == 0 ? rest : 0);
            }
            s++;
        }
    }

    bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
    int x = 0;
    for (size_t i = 0, s = 0; i < n; i++) {
        GtkWidget* child = row.items[i].widget;
        if (child == p->peek && overflowing) continue;
        gtk_widget_set_child_visible(child, shown[i]);
        if (!shown[i]) continue;
        place(child, rtl, width, x, sizes[s].minimum_size, height, baseline);
        x += sizes[s].minimum_size + row.spacing;
        s++;
    }
    gtk_widget_set_child_visible(p->overflow, overflowing && end == p->overflow);
    if (overflowing) {
        gtk_widget_set_child_visible(end, TRUE);
        int w = std::min(width, width_of(end));
        place(end, rtl, width, width - w, w, height, baseline);
    }
}

void toolbar_layout_class_init(gpointer klass, gpointer) {
    box_layout_class = GTK_LAYOUT_MANAGER_CLASS(g_type_class_peek_parent(klass));
    GTK_LAYOUT_MANAGER_CLASS(klass)->measure = layout_measure;
    GTK_LAYOUT_MANAGER_CLASS(klass)->allocate = layout_allocate;
}

// The toolbar's layout: a box layout (the box's own calls keep working on it) that fits the
// buttons into the width when the toolbar is horizontal. Where the toolkit does not let the box
// layout be derived from, the toolbar is a plain box.
GType toolbar_layout_get_type() {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        GType type = GTK_TYPE_BOX_LAYOUT;
#if GLIB_CHECK_VERSION(2, 70, 0)
        if (!g_type_test_flags(GTK_TYPE_BOX_LAYOUT, G_TYPE_FLAG_FINAL))
#endif
        {
            GTypeQuery query;
            g_type_query(GTK_TYPE_BOX_LAYOUT, &query);
            GTypeInfo info{};
            info.class_size = guint16(query.class_size);
            info.class_init = toolbar_layout_class_init;
            info.instance_size = guint16(query.instance_size);
            type = g_type_register_static(GTK_TYPE_BOX_LAYOUT, "CorvaneInterfaceWidgetsToolbarLayout", &info, GTypeFlags(0));
        }
        g_once_init_leave(&type_id, type);
    }
    return type_id;
}

// ---- The overflow menu -----------------------------------------------------------------------------

GtkPopover* menu_of(GtkWidget* button) {
    if (GTK_IS_MENU_BUTTON(button)) return gtk_menu_button_get_popover(GTK_MENU_BUTTON(button));
    if (ADW_IS_SPLIT_BUTTON(button)) return adw_split_button_get_popover(ADW_SPLIT_BUTTON(button));
    return nullptr;
}

void end_peek(CorvaneInterfaceWidgetsToolbar* self) {
    auto* p = priv(self);
    if (p->peek_popover && p->peek_closed) g_signal_handler_disconnect(p->peek_popover, p->peek_closed);
    p->peek_popover = nullptr;
    p->peek_closed = 0;
    if (!p->peek) return;
    p->peek = nullptr;
    gtk_widget_queue_allocate(GTK_WIDGET(self));
}

void peek_closed(GtkPopover*, gpointer self) {
    // The menu's own action (a toggle it holds) runs first.
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
        end_peek(CORVANE_INTERFACE_WIDGETS_TOOLBAR(data));
        g_object_unref(data);
        return G_SOURCE_REMOVE;
    }, g_object_ref(self), nullptr);
}

// Opens the menu of the menu button that stands in for the overflow button once it is placed.
gboolean peek_tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(widget);
    auto* p = priv(self);
    int* frames = static_cast<int*>(data);
    if (!p->peek) return G_SOURCE_REMOVE;
    if (!gtk_widget_get_mapped(p->peek) || gtk_widget_get_width(p->peek) <= 0) {
        if (++*frames < kPeekFrames) return G_SOURCE_CONTINUE;
        end_peek(self);
        return G_SOURCE_REMOVE;
    }
    GtkPopover* popover = menu_of(p->peek);
    if (!popover) {
        end_peek(self);
        return G_SOURCE_REMOVE;
    }
    p->peek_popover = GTK_WIDGET(popover);
    p->peek_closed = g_signal_connect(popover, "closed", G_CALLBACK(peek_closed), self);
    // The button takes the keyboard, as a click would have given it, and its menu opens.
    gtk_widget_grab_focus(p->peek);
    if (GTK_IS_MENU_BUTTON(p->peek)) gtk_menu_button_popup(GTK_MENU_BUTTON(p->peek));
    else adw_split_button_popup(ADW_SPLIT_BUTTON(p->peek));
    return G_SOURCE_REMOVE;
}

void start_peek(CorvaneInterfaceWidgetsToolbar* self, GtkWidget* button) {
    end_peek(self);
    priv(self)->peek = button;
    gtk_widget_queue_allocate(GTK_WIDGET(self));
    gtk_widget_add_tick_callback(GTK_WIDGET(self), peek_tick, new int(0), [](gpointer d) { delete static_cast<int*>(d); });
}

// Does what a click on the button does: its own handlers and its action run.
void click_button(GtkWidget* button) {
    if (ADW_IS_SPLIT_BUTTON(button)) {
        // The split button's main part is a plain button inside it.
        for (GtkWidget* c = gtk_widget_get_first_child(button); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_BUTTON(c)) {
                g_signal_emit_by_name(c, "clicked");
                return;
            }
        return;
    }
    if (GTK_IS_BUTTON(button)) g_signal_emit_by_name(button, "clicked");
}

struct Looks {
    std::string icon, text;
};

// The icon and the words of a toolbar button, as the menu shows them.
Looks looks_of(GtkWidget* button) {
    Looks looks;
    if (GtkWidget* box = content_box(button)) {
        GtkWidget* icon = gtk_widget_get_first_child(box);
        GtkWidget* label = gtk_widget_get_last_child(box);
        if (icon && GTK_IS_IMAGE(icon) && gtk_image_get_storage_type(GTK_IMAGE(icon)) == GTK_IMAGE_ICON_NAME)
            looks.icon = corvane::str_or(gtk_image_get_icon_name(GTK_IMAGE(icon)));
        if (label && GTK_IS_LABEL(label)) looks.text = gtk_label_get_text(GTK_LABEL(label));
    } else if (GTK_IS_MENU_BUTTON(button)) {
        looks.icon = corvane::str_or(gtk_menu_button_get_icon_name(GTK_MENU_BUTTON(button)));
        looks.text = corvane::str_or(gtk_menu_button_get_label(GTK_MENU_BUTTON(button)));
    } else if (GTK_IS_BUTTON(button)) {
        looks.icon = corvane::str_or(gtk_button_get_icon_name(GTK_BUTTON(button)));
        looks.text = corvane::str_or(gtk_button_get_label(GTK_BUTTON(button)));
        if (gtk_button_get_use_underline(GTK_BUTTON(button))) {
            corvane::CString plain(g_strdup(looks.text.c_str()));
            std::string out;
            for (const char* c = plain.get(); *c; c++) {
                if (*c == '_' && c[1]) c++;
                out += *c;
            }
            looks.text = out;
        }
    }
    if (looks.text.empty()) looks.text = corvane::str_or(gtk_widget_get_tooltip_text(button));
    return looks;
}

GtkWidget* item_content(const Looks& looks, bool menu) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* image = gtk_image_new_from_icon_name(looks.icon.empty() ? nullptr : looks.icon.c_str());
    gtk_box_append(GTK_BOX(box), image);
    GtkWidget* label = gtk_label_new(looks.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_append(GTK_BOX(box), label);
    if (menu) gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name("pan-down-symbolic"));
    return box;
}

// An entry of the overflow menu standing for `button`: it shows the button's icon and words, is
// sensitive and (for a toggle) active when the button is, and does what the button does; a menu
// button's entry opens the button's own menu.
GtkWidget* menu_item(CorvaneInterfaceWidgetsToolbar* self, GtkWidget* button) {
    Looks looks = looks_of(button);
    const bool menu = GTK_IS_MENU_BUTTON(button);
    GtkWidget* item = GTK_IS_TOGGLE_BUTTON(button) ? gtk_toggle_button_new() : gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(item), item_content(looks, menu));
    gtk_widget_add_css_class(item, "flat");
    if (const char* tip = gtk_widget_get_tooltip_text(button)) gtk_widget_set_tooltip_text(item, tip);
    g_object_bind_property(button, "sensitive", item, "sensitive", G_BINDING_SYNC_CREATE);
    if (GTK_IS_TOGGLE_BUTTON(button)) g_object_bind_property(button, "active", item, "active", G_BINDING_SYNC_CREATE);
    g_object_set_data(G_OBJECT(item), "corvane-toolbar-button", button);
    auto* p = priv(self);
    corvane::on(item, "clicked", [self, button, menu, p](GtkButton*) {
        gtk_menu_button_popdown(GTK_MENU_BUTTON(p->overflow));
        if (menu) start_peek(self, button);
        else click_button(button);
    }, G_CONNECT_AFTER);
    if (!ADW_IS_SPLIT_BUTTON(button)) return item;
    // A split button's menu has an entry of its own beside.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(item, TRUE);
    gtk_box_append(GTK_BOX(row), item);
    GtkWidget* arrow = gtk_button_new_from_icon_name("pan-down-symbolic");
    gtk_widget_add_css_class(arrow, "flat");
    gtk_widget_set_tooltip_text(arrow, _("More choices"));
    g_object_bind_property(button, "sensitive", arrow, "sensitive", G_BINDING_SYNC_CREATE);
    corvane::on(arrow, "clicked", [self, button, p](GtkButton*) {
        gtk_menu_button_popdown(GTK_MENU_BUTTON(p->overflow));
        start_peek(self, button);
    });
    gtk_box_append(GTK_BOX(row), arrow);
    return row;
}

// The overflow menu lists the buttons that have no place in the toolbar now, in their order.
void fill_overflow(GtkMenuButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(data);
    auto* p = priv(self);
    while (GtkWidget* c = gtk_widget_get_first_child(p->overflow_items)) gtk_box_remove(GTK_BOX(p->overflow_items), c);
    bool any = false, separate = false;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(self)); c; c = gtk_widget_get_next_sibling(c)) {
        if (c == p->overflow || !laid_out(c) || gtk_widget_get_child_visible(c)) continue;
        if (GTK_IS_SEPARATOR(c)) {
            separate = any;
            continue;
        }
        if (!is_button_child(c)) continue;
        if (separate) gtk_box_append(GTK_BOX(p->overflow_items), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
        separate = false;
        gtk_box_append(GTK_BOX(p->overflow_items), menu_item(self, c));
        any = true;
    }
}

// A vertical toolbar is a plain box; every child takes its place again.
void orientation_changed(GObject* object, GParamSpec*, gpointer) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(object);
    auto* p = priv(self);
    bool horizontal = gtk_orientable_get_orientation(GTK_ORIENTABLE(self)) == GTK_ORIENTATION_HORIZONTAL &&
                      toolbar_layout_get_type() != GTK_TYPE_BOX_LAYOUT;
    gtk_widget_set_visible(p->overflow, horizontal);
    if (horizontal) return;
    end_peek(self);
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(self)); c; c = gtk_widget_get_next_sibling(c))
        if (!GTK_IS_NATIVE(c)) gtk_widget_set_child_visible(c, TRUE);
}

void parser_finished(GtkBuildable* buildable, GtkBuilder* builder) {
    if (parent_buildable->parser_finished) parent_buildable->parser_finished(buildable, builder);
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(buildable);
    auto* p = priv(self);
    if (p->written_size) apply_size(self, *p->written_size);
    if (p->written_style) apply_style(self, *p->written_style);
}

void buildable_init(GtkBuildableIface* iface) {
    parent_buildable = static_cast<GtkBuildableIface*>(g_type_interface_peek_parent(iface));
    iface->parser_finished = parser_finished;
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(obj);
    switch (id) {
    case PROP_SIZE: g_value_set_enum(value, corvane_interface_widgets_toolbar_get_size(self)); break;
    case PROP_STYLE: g_value_set_enum(value, corvane_interface_widgets_toolbar_get_style(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(obj);
    switch (id) {
    case PROP_SIZE: corvane_interface_widgets_toolbar_set_size(self, GtkIconSize(g_value_get_enum(value))); break;
    case PROP_STYLE:
        corvane_interface_widgets_toolbar_set_style(self, CorvaneInterfaceWidgetsToolbarStyle(g_value_get_enum(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(obj);
    auto* p = priv(self);
    corvane::remove_source(p->shed_source);
    end_peek(self);
    if (p->popover) {
        gtk_widget_unparent(p->popover);
        p->popover = nullptr;
    }
    G_OBJECT_CLASS(corvane_interface_widgets_toolbar_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_TOOLBAR(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_toolbar_parent_class)->finalize(obj);
}

void constructed(GObject* obj) {
    G_OBJECT_CLASS(corvane_interface_widgets_toolbar_parent_class)->constructed(obj);
    auto* self = CORVANE_INTERFACE_WIDGETS_TOOLBAR(obj);
    auto* p = priv(self);

    p->actions = corvane::adopt(g_simple_action_group_new());
    const GActionEntry entries[] = {
        {"large-icon", large_icon_activated, nullptr, "true", nullptr, {}},
        {"show-label", show_label_activated, nullptr, "true", nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(p->actions.get()), entries, G_N_ELEMENTS(entries), self);
    gtk_widget_insert_action_group(GTK_WIDGET(self), "Toolbar", G_ACTION_GROUP(p->actions.get()));

    auto menu = corvane::adopt(g_menu_new());
    g_menu_append(menu.get(), _("_Large icons"), "Toolbar.large-icon");
    g_menu_append(menu.get(), _("_Show label"), "Toolbar.show-label");
    p->popover = gtk_popover_menu_new_from_model(G_MENU_MODEL(menu.get()));
    gtk_popover_set_has_arrow(GTK_POPOVER(p->popover), FALSE);
    gtk_box_append(GTK_BOX(self), p->popover);

    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_SECONDARY);
    g_signal_connect(click, "pressed", G_CALLBACK(context_pressed), self);
    gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(click));

    p->overflow = gtk_menu_button_new();
    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(p->overflow), "view-more-symbolic");
    gtk_widget_set_tooltip_text(p->overflow, _("More"));
    gtk_widget_add_css_class(p->overflow, "flat");
    GtkWidget* popover = gtk_popover_new();
    p->overflow_items = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_popover_set_child(GTK_POPOVER(popover), p->overflow_items);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(p->overflow), popover);
    gtk_menu_button_set_create_popup_func(GTK_MENU_BUTTON(p->overflow), fill_overflow, self, nullptr);
    gtk_box_append(GTK_BOX(self), p->overflow);
    gtk_widget_set_child_visible(p->overflow, FALSE);
    g_signal_connect(self, "notify::orientation", G_CALLBACK(orientation_changed), nullptr);
    orientation_changed(obj, nullptr, nullptr);
}

}  // namespace

static void corvane_interface_widgets_toolbar_class_init(CorvaneInterfaceWidgetsToolbarClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->constructed = constructed;
    oc->dispose = dispose;
    oc->finalize = finalize;
    gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), toolbar_layout_get_type());
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_SIZE] = g_param_spec_enum("size", nullptr, nullptr, GTK_TYPE_ICON_SIZE, GTK_ICON_SIZE_INHERIT, flags);
    props[PROP_STYLE] = g_param_spec_enum("style", nullptr, nullptr, CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR_STYLE,
                                          CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_widgets_toolbar_init(CorvaneInterfaceWidgetsToolbar* self) {
    corvane::priv_construct(priv(self));
}

GtkWidget* corvane_interface_widgets_toolbar_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR, nullptr));
}

GtkIconSize corvane_interface_widgets_toolbar_get_size(CorvaneInterfaceWidgetsToolbar* self) {
    g_return_val_if_fail(self != NULL, GTK_ICON_SIZE_NORMAL);
    GtkWidget* button = first_button(self);
    GtkWidget* box = button ? content_box(button) : nullptr;
    GtkWidget* first = box ? gtk_widget_get_first_child(box) : nullptr;
    if (first && GTK_IS_IMAGE(first)) return gtk_image_get_icon_size(GTK_IMAGE(first));
    return GTK_ICON_SIZE_NORMAL;
}

void corvane_interface_widgets_toolbar_set_size(CorvaneInterfaceWidgetsToolbar* self, GtkIconSize value) {
    g_return_if_fail(self != NULL);
    GtkIconSize before = corvane_interface_widgets_toolbar_get_size(self);
    priv(self)->written_size = value;
    apply_size(self, value);
    if (corvane_interface_widgets_toolbar_get_size(self) != before)
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SIZE]);
}

CorvaneInterfaceWidgetsToolbarStyle corvane_interface_widgets_toolbar_get_style(CorvaneInterfaceWidgetsToolbar* self) {
    g_return_val_if_fail(self != NULL, CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH);
    GtkWidget* button = first_button(self);
    GtkWidget* box = button ? content_box(button) : nullptr;
    GtkWidget* icon = box ? gtk_widget_get_first_child(box) : nullptr;
    if (!icon) return CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH;
    GtkWidget* label = gtk_widget_get_last_child(box);
    bool icon_shown = gtk_widget_get_visible(icon);
    if (icon_shown && label_shown(label)) return CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH;
    return icon_shown ? CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON : CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_TEXT;
}

void corvane_interface_widgets_toolbar_set_style(CorvaneInterfaceWidgetsToolbar* self,
                                                 CorvaneInterfaceWidgetsToolbarStyle value) {
    g_return_if_fail(self != NULL);
    CorvaneInterfaceWidgetsToolbarStyle before = corvane_interface_widgets_toolbar_get_style(self);
    priv(self)->written_style = value;
    apply_style(self, value);
    if (corvane_interface_widgets_toolbar_get_style(self) != before)
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_STYLE]);
}

void corvane_interface_widgets_toolbar_apply_user_setting(CorvaneInterfaceWidgetsToolbar* self,
                                                          gboolean main_toolbar) {
    g_return_if_fail(self != NULL);
    using corvane::widgets::general_setting_flag;
    bool show_label = general_setting_flag(main_toolbar ? "toolbar_main_text" : "toolbar_minor_text");
    corvane_interface_widgets_toolbar_set_style(self, show_label ? CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH
                                                                 : CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    if (main_toolbar)
        corvane_interface_widgets_toolbar_set_size(
            self, general_setting_flag("toolbar_main_icon") ? GTK_ICON_SIZE_LARGE : GTK_ICON_SIZE_NORMAL);
}
