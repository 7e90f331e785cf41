/*
 * An action row whose on/off state lives in the GtkSwitch at its end, with no copy in the row.
 * Property access goes through the public getter and setter to that switch. Notification comes
 * back the other way: the switch's own "notify::active" is passed on as the row's.
 */
#include "Interface/Compat/switch_row.hpp"

struct _CorvaneInterfaceCompatSwitchRow {
    // Must stay the first field: GObject casts one pointer between the row and its parent types.
    AdwActionRow parent_instance;
    GtkWidget* slider;  // the GtkSwitch suffix, owned by the row
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceCompatSwitchRow, corvane_interface_compat_switch_row, ADW_TYPE_ACTION_ROW)

namespace {
// GObject reserves property id 0, so real ids start at 1 and props[0] stays null.
enum { PROP_0, PROP_ACTIVE, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(obj);
    if (id == PROP_ACTIVE) g_value_set_boolean(value, corvane_interface_compat_switch_row_get_active(self));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(obj);
    if (id == PROP_ACTIVE) corvane_interface_compat_switch_row_set_active(self, g_value_get_boolean(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void corvane_interface_compat_switch_row_class_init(CorvaneInterfaceCompatSwitchRowClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    // With explicit notify, g_object_set announces nothing itself: setting TRUE on a row already
    // TRUE stays silent, and FALSE to TRUE is told once, through the switch.
    props[PROP_ACTIVE] = g_param_spec_boolean("active", nullptr, nullptr, FALSE,
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_compat_switch_row_init(CorvaneInterfaceCompatSwitchRow* self) {
    self->slider = gtk_switch_new();
    gtk_widget_set_valign(self->slider, GTK_ALIGN_CENTER);
    // Keyboard focus stays on the row, which passes activation on; the switch itself still takes
    // clicks.
    gtk_widget_set_can_focus(self->slider, FALSE);
    gtk_widget_set_can_target(self->slider, TRUE);
    adw_action_row_add_suffix(ADW_ACTION_ROW(self), self->slider);
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(self), self->slider);
    // Every change of the switch, by the user or by code, is a change of "active".
    g_signal_connect_swapped(self->slider, "notify::active", G_CALLBACK(+[](GObject* row) {
        // The connection is swapped, so the handler's first argument is the row, not the switch
        // that emitted.
        g_object_notify_by_pspec(row, props[PROP_ACTIVE]);
    }), self);
}

GtkWidget* corvane_interface_compat_switch_row_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW, nullptr));
}

gboolean corvane_interface_compat_switch_row_get_active(CorvaneInterfaceCompatSwitchRow* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return gtk_switch_get_active(GTK_SWITCH(self->slider));
}

void corvane_interface_compat_switch_row_set_active(CorvaneInterfaceCompatSwitchRow* self, gboolean active) {
    g_return_if_fail(self != NULL);
    gtk_switch_set_active(GTK_SWITCH(self->slider), active);  // notifies through the switch on a change only
}
