#include "Interface/Widgets/toolbar.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <optional>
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

bool is_button_child(GtkWidget* w) {
    return GTK_IS_BUTTON(w) || GTK_IS_MENU_BUTTON(w) || ADW_IS_SPLIT_BUTTON(w);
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

void apply_style(CorvaneInterfaceWidgetsToolbar* self, CorvaneInterfaceWidgetsToolbarStyle style) {
    each_content_box(self, [&](GtkWidget* box) {
        GtkWidget* icon = gtk_widget_get_first_child(box);
        GtkWidget* label = gtk_widget_get_last_child(box);
        if (!icon) return;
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
            gtk_widget_set_visible(label, TRUE);
            break;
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
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_TOOLBAR(obj));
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
}

}  // namespace

static void corvane_interface_widgets_toolbar_class_init(CorvaneInterfaceWidgetsToolbarClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->constructed = constructed;
    oc->dispose = dispose;
    oc->finalize = finalize;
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
    if (icon_shown && gtk_widget_get_visible(label)) return CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH;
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
