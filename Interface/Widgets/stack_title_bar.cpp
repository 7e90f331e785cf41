/*
 * Builds the header of one stack page from an icon, a label and a close button, and links it to
 * the page and its stack by weak pointers. The stack, page and text are stored before
 * constructed() builds the children; the icon and title are applied to those children afterwards.
 * A press on the icon or label brings the page to the front, while the close button takes it out
 * of the stack and then emits "tab-closed" with it. Both first check that the page still sits in
 * that stack, so a header left behind by its page changes nothing there.
 */
#include "Interface/Widgets/stack_title_bar.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Caches/image_cache.hpp"

using corvane::CString;

struct _CorvaneInterfaceWidgetsStackTitleBar {
    GtkBox parent_instance;
};

struct CorvaneInterfaceWidgetsStackTitleBarPrivate {
    CString icon;
    GtkWidget* picture = nullptr;       // descendants of the bar
    GtkWidget* label = nullptr;
    GtkWidget* close_button = nullptr;
    GtkGesture* click = nullptr;        // owned by the inner box
    // The text given at construction. set_title writes to the label and leaves this alone: after
    // "Query" is renamed to "Query 2", get_text still gives "Query" and get_title gives "Query 2".
    CString text;
    // The page and the stack belong to the stack's owner; held weakly.
    GtkWidget* view = nullptr;
    // GObject sets a weak pointer to null when its object is disposed, so each use has to allow
    // for null.
    GtkStack* stack = nullptr;
};

namespace {
enum { PROP_0, PROP_TEXT, PROP_VIEW, PROP_STACK, PROP_ICON, PROP_TITLE, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_TAB_CLOSED, N_SIGNALS };
guint signals[N_SIGNALS];
// Asked for wherever an icon is loaded, so a replaced icon has the same size as the first.
constexpr int icon_size = 16;
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsStackTitleBar, corvane_interface_widgets_stack_title_bar,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsStackTitleBar, corvane_interface_widgets_stack_title_bar)

namespace {

using Self = CorvaneInterfaceWidgetsStackTitleBar;

// GObject records the address of the slot, not just the object. The old registration must go
// before the slot is overwritten, or the end of the old object would later null a slot that
// already points to the new one. Null is accepted on both sides: a null slot has nothing to
// remove, a null value nothing to add.
template <typename T> void hold_weakly(T*& slot, T* value) {
    if (slot) g_object_remove_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
    slot = value;
    if (slot) g_object_add_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
}

// A stack is the direct parent of its pages, so comparing parents tells whether the page was
// removed or moved elsewhere. GTK complains when asked to show or remove a widget that is not a
// child of the stack.
bool view_in_stack(Self* self) {
    auto* p = priv(self);
    return p->view && p->stack && gtk_widget_get_parent(p->view) == GTK_WIDGET(p->stack);
}

void title_pressed(GtkGestureClick*, int, double, double, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(data);
    // Moving the focus needs a window to move it in.
    if (gtk_widget_get_root(GTK_WIDGET(self))) gtk_widget_child_focus(GTK_WIDGET(self), GTK_DIR_UP);
    if (view_in_stack(self)) gtk_stack_set_visible_child(priv(self)->stack, priv(self)->view);
}

void close_clicked(GtkButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(data);
    auto* p = priv(self);
    // After a close the page has no parent, so a second click stops here and "tab-closed" is not
    // emitted again.
    if (!view_in_stack(self)) return;
    // Keep the page alive while the owner hears of it.
    corvane::Ref<GtkWidget> view = corvane::retain(p->view);
    // Removal comes before the signal: handlers find a stack that no longer has the page and get a
    // page without a parent, which they may put elsewhere or let go.
    gtk_stack_remove(p->stack, view.get());
    g_signal_emit(self, signals[SIGNAL_TAB_CLOSED], 0, view.get());
}

// Runs after the construct-only properties are set, so the text is known here; in instance init it
// would still be null.
void constructed(GObject* obj) {
    G_OBJECT_CLASS(corvane_interface_widgets_stack_title_bar_parent_class)->constructed(obj);
    auto* self = CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(obj);
    auto* p = priv(self);

    // Without an icon the picture stays empty, so that a later icon has a place to show.
    auto* cache = corvane_interface_image_cache_get_singleton();
    p->picture = p->icon ? corvane_interface_image_cache_get_icon_image(cache, p->icon.get(), icon_size) : nullptr;
    if (!p->picture) p->picture = gtk_picture_new();
    // Centred, the picture keeps its 16 pixels instead of growing with the bar's height.
    gtk_widget_set_halign(p->picture, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(p->picture, GTK_ALIGN_CENTER);
    p->label = gtk_label_new(corvane::str_or(p->text.get()));

    // The gesture sits on this inner box and the close button outside it, so pressing the close
    // button does not also show the page.
    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(inner), p->picture);
    gtk_box_append(GTK_BOX(inner), p->label);
    p->click = gtk_gesture_click_new();
    g_signal_connect(p->click, "pressed", G_CALLBACK(title_pressed), self);
    // The controller now belongs to the inner box; p->click merely points to it and must not be
    // unreferenced.
    gtk_widget_add_controller(inner, GTK_EVENT_CONTROLLER(p->click));

    p->close_button = gtk_button_new_from_icon_name("window-close-symbolic");
    // The stylesheet can reach the button by this name as well as by the classes below.
    gtk_widget_set_name(p->close_button, "close-tab-button");
    for (const char* cls : {"flat", "image-button", "tab-close-button"}) gtk_widget_add_css_class(p->close_button, cls);
    g_signal_connect(p->close_button, "clicked", G_CALLBACK(close_clicked), self);

    gtk_box_append(GTK_BOX(self), inner);
    gtk_box_append(GTK_BOX(self), p->close_button);
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(obj);
    auto* p = priv(self);
    switch (id) {
    case PROP_TEXT: g_value_set_string(value, p->text.get()); break;
    case PROP_VIEW: g_value_set_object(value, p->view); break;
    case PROP_STACK: g_value_set_object(value, p->stack); break;
    case PROP_ICON: g_value_set_string(value, p->icon.get()); break;
    case PROP_TITLE: g_value_set_string(value, corvane_interface_widgets_stack_title_bar_get_title(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(obj);
    auto* p = priv(self);
    switch (id) {
    case PROP_TEXT: p->text.reset(g_value_dup_string(value)); break;
    // The value lends its object and the slot takes no reference, so the header does not keep a
    // closed page or its stack alive.
    case PROP_VIEW: hold_weakly(p->view, static_cast<GtkWidget*>(g_value_get_object(value))); break;
    case PROP_STACK: hold_weakly(p->stack, static_cast<GtkStack*>(g_value_get_object(value))); break;
    case PROP_ICON: corvane_interface_widgets_stack_title_bar_set_icon(self, g_value_get_string(value)); break;
    case PROP_TITLE: corvane_interface_widgets_stack_title_bar_set_title(self, g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// The weak pointers must be withdrawn while the private memory exists; otherwise GObject would
// write null into freed memory when the page or stack ends later. A second run finds both slots
// null and does nothing. From here on view_in_stack is false, so a late click has no effect.
void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(obj));
    hold_weakly<GtkWidget>(p->view, nullptr);
    hold_weakly<GtkStack>(p->stack, nullptr);
    G_OBJECT_CLASS(corvane_interface_widgets_stack_title_bar_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_stack_title_bar_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_stack_title_bar_class_init(CorvaneInterfaceWidgetsStackTitleBarClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->constructed = constructed;
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto construct_only = GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS);
    // These are not construct properties: g_object_new sets them once constructed() has returned,
    // when the picture and label exist. With explicit notify, setting an equal value through
    // g_object_set notifies nobody.
    auto read_write = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_TEXT] = g_param_spec_string("text", nullptr, nullptr, nullptr, construct_only);
    props[PROP_VIEW] = g_param_spec_object("view", nullptr, nullptr, GTK_TYPE_WIDGET, construct_only);
    props[PROP_STACK] = g_param_spec_object("stack", nullptr, nullptr, GTK_TYPE_STACK, construct_only);
    props[PROP_ICON] = g_param_spec_string("icon", nullptr, nullptr, nullptr, read_write);
    props[PROP_TITLE] = g_param_spec_string("title", nullptr, nullptr, nullptr, read_write);
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_TAB_CLOSED] = g_signal_new("tab-closed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                              nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_WIDGET);
}

static void corvane_interface_widgets_stack_title_bar_init(CorvaneInterfaceWidgetsStackTitleBar* self) {
    corvane::priv_construct(priv(self));
}

// All four arguments must be non-null, else the result is null; "" serves for a header without
// words. The page need not be in the stack yet, as that is checked at each press or close.
CorvaneInterfaceWidgetsStackTitleBar* corvane_interface_widgets_stack_title_bar_new(GtkStack* stack, GtkWidget* view,
                                                                                    const gchar* icon,
                                                                                    const gchar* text) {
    g_return_val_if_fail(stack != NULL, nullptr);
    g_return_val_if_fail(view != NULL, nullptr);
    g_return_val_if_fail(icon != NULL, nullptr);
    g_return_val_if_fail(text != NULL, nullptr);
    return CORVANE_INTERFACE_WIDGETS_STACK_TITLE_BAR(g_object_new(
        CORVANE_INTERFACE_WIDGETS_TYPE_STACK_TITLE_BAR, "orientation", GTK_ORIENTATION_HORIZONTAL, "spacing", 5,
        "stack", stack, "view", view, "icon", icon, "text", text, nullptr));
}

const gchar* corvane_interface_widgets_stack_title_bar_get_text(CorvaneInterfaceWidgetsStackTitleBar* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->text.get();
}

// Borrowed, and null once the page is disposed. Closing alone does not clear it while somebody
// keeps the page alive.
GtkWidget* corvane_interface_widgets_stack_title_bar_get_view(CorvaneInterfaceWidgetsStackTitleBar* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->view;
}

GtkStack* corvane_interface_widgets_stack_title_bar_get_stack(CorvaneInterfaceWidgetsStackTitleBar* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->stack;
}

const gchar* corvane_interface_widgets_stack_title_bar_get_icon(CorvaneInterfaceWidgetsStackTitleBar* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->icon.get();
}

void corvane_interface_widgets_stack_title_bar_set_icon(CorvaneInterfaceWidgetsStackTitleBar* self, const gchar* name) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // g_strcmp0 counts two nulls as equal, so clearing an absent icon neither touches the picture
    // nor notifies.
    if (g_strcmp0(p->icon.get(), name) == 0) return;
    p->icon.reset(g_strdup(name));
    // The icon passed to the constructor function arrives here too, after the picture was made,
    // and fills it.
    if (p->picture) {
        GdkPixbuf* pixbuf =
            name ? corvane_interface_image_cache_get_icon_pixbuf(corvane_interface_image_cache_get_singleton(), name,
                                                                 icon_size)
                 : nullptr;
        // A null pixbuf empties the picture. The picture keeps what it needs itself, so the
        // reference obtained above is dropped right after.
        gtk_picture_set_pixbuf(GTK_PICTURE(p->picture), pixbuf);
        if (pixbuf) g_object_unref(pixbuf);
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ICON]);
}

// Read from the label, so the string is borrowed and holds until the next set_title; before the
// label exists, the construction text stands in.
const gchar* corvane_interface_widgets_stack_title_bar_get_title(CorvaneInterfaceWidgetsStackTitleBar* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    return p->label ? gtk_label_get_text(GTK_LABEL(p->label)) : p->text.get();
}

void corvane_interface_widgets_stack_title_bar_set_title(CorvaneInterfaceWidgetsStackTitleBar* self,
                                                         const gchar* value) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (!p->label || g_strcmp0(gtk_label_get_text(GTK_LABEL(p->label)), corvane::str_or(value)) == 0) return;
    // Set as plain text, not markup: "<b>" appears as typed.
    gtk_label_set_text(GTK_LABEL(p->label), corvane::str_or(value));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TITLE]);
}
