/*
 * A preferences row with a spin button at its end, for code that wants a numeric setting as one
 * widget. The row keeps no numeric state of its own: its properties and the public functions below
 * read and write the spin button, which holds the value, range and format. Changes travel back
 * through one "notify" handler, so a change made by typing, by a setter or through the adjustment
 * is announced on the row as well. The text side goes through GtkEditable's delegate, which must
 * be set up after the spin button exists and undone before the parent's dispose.
 */
#include "Interface/Compat/spin_row.hpp"

#include <cmath>

// The parent instance has to stay the first member: GObject treats a pointer to the row as a
// pointer to its parent type.
struct _CorvaneInterfaceCompatSpinRow {
    AdwActionRow parent_instance;
    GtkWidget* spin;  // the GtkSpinButton suffix, owned by the row
};

// Declared ahead because the type macro below names it, while its body needs the cast macros and
// the struct.
static void editable_init(GtkEditableInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceCompatSpinRow, corvane_interface_compat_spin_row, ADW_TYPE_ACTION_ROW,
                              G_IMPLEMENT_INTERFACE(GTK_TYPE_EDITABLE, editable_init))

namespace {
// The ids index both `props` and `kForwarded`, so a new property goes in at the same place in
// each. N_PROPS, here 9, is also the id at which the GtkEditable properties begin.
enum { PROP_0, PROP_ADJUSTMENT, PROP_VALUE, PROP_DIGITS, PROP_CLIMB_RATE, PROP_NUMERIC, PROP_WRAP,
       PROP_SNAP_TO_TICKS, PROP_UPDATE_POLICY, N_PROPS };
// Entry 0 stays null, since GObject reserves property id 0.
GParamSpec* props[N_PROPS];
// The spin button's property names, in the order of the enum.
const char* const kForwarded[N_PROPS] = {nullptr, "adjustment", "value", "digits", "climb-rate", "numeric", "wrap",
                                         "snap-to-ticks", "update-policy"};
GtkSpinButton* spin(CorvaneInterfaceCompatSpinRow* self) { return GTK_SPIN_BUTTON(self->spin); }
}  // namespace

// As AdwSpinRow, the row is the spin button's text: "changed" on every keystroke, "text" and the
// other GtkEditable properties.
static GtkEditable* get_delegate(GtkEditable* editable) { return GTK_EDITABLE(CORVANE_INTERFACE_COMPAT_SPIN_ROW(editable)->spin); }
// With the delegate known, GtkEditable's default methods work on the spin button's text; no other
// method needs replacing.
static void editable_init(GtkEditableInterface* iface) { iface->get_delegate = get_delegate; }

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_COMPAT_SPIN_ROW(obj);
    // The ids from N_PROPS on are GtkEditable's, answered from the delegate; for the row's own ids
    // this returns FALSE and the lookup goes on.
    if (gtk_editable_delegate_get_property(obj, id, value, pspec)) return;
    // `value` already has the row property's type, so each property must be declared with a type
    // the spin button's one can be converted to.
    if (id > PROP_0 && id < N_PROPS) g_object_get_property(G_OBJECT(self->spin), kForwarded[id], value);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_COMPAT_SPIN_ROW(obj);
    if (gtk_editable_delegate_set_property(obj, id, value, pspec)) return;
    // The spin button notifies only on a change; its notifications are relayed below.
    if (id > PROP_0 && id < N_PROPS) g_object_set_property(G_OBJECT(self->spin), kForwarded[id], value);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void corvane_interface_compat_spin_row_class_init(CorvaneInterfaceCompatSpinRowClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    // With explicit notify, setting a property on the row announces nothing by itself. The relay
    // in init does it when the spin button reports a change, so one change is not announced twice.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_ADJUSTMENT] = g_param_spec_object("adjustment", nullptr, nullptr, GTK_TYPE_ADJUSTMENT, rw);
    props[PROP_VALUE] = g_param_spec_double("value", nullptr, nullptr, -G_MAXDOUBLE, G_MAXDOUBLE, 0, rw);
    props[PROP_DIGITS] = g_param_spec_uint("digits", nullptr, nullptr, 0, 20, 0, rw);
    props[PROP_CLIMB_RATE] = g_param_spec_double("climb-rate", nullptr, nullptr, 0, G_MAXDOUBLE, 0, rw);
    props[PROP_NUMERIC] = g_param_spec_boolean("numeric", nullptr, nullptr, FALSE, rw);
    props[PROP_WRAP] = g_param_spec_boolean("wrap", nullptr, nullptr, FALSE, rw);
    props[PROP_SNAP_TO_TICKS] = g_param_spec_boolean("snap-to-ticks", nullptr, nullptr, FALSE, rw);
    props[PROP_UPDATE_POLICY] = g_param_spec_enum("update-policy", nullptr, nullptr,
        GTK_TYPE_SPIN_BUTTON_UPDATE_POLICY, GTK_UPDATE_ALWAYS, rw);
    g_object_class_install_properties(oc, N_PROPS, props);
    // Must use the same first id that the editable calls in get_property and set_property meet:
    // the row's own properties take 1 to 8, these follow from 9.
    gtk_editable_install_properties(oc, N_PROPS);
    oc->dispose = [](GObject* obj) {
        // The row lets go of its delegate while the spin button is still in place; the parent's
        // dispose, which takes the row apart, comes after.
        gtk_editable_finish_delegate(GTK_EDITABLE(obj));
        G_OBJECT_CLASS(corvane_interface_compat_spin_row_parent_class)->dispose(obj);
    };
}

static void corvane_interface_compat_spin_row_init(CorvaneInterfaceCompatSpinRow* self) {
    // The spin button starts with an empty adjustment, so a row made by g_object_new alone needs
    // an adjustment before it has a usable range.
    self->spin = gtk_spin_button_new(nullptr, 0, 0);
    gtk_widget_set_valign(self->spin, GTK_ALIGN_CENTER);
    adw_action_row_add_suffix(ADW_ACTION_ROW(self), self->spin);
    // Activating the row, by a click on its title for instance, passes to the spin button.
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(self), self->spin);
    // Asks get_delegate for the spin button, so `spin` must be set by now.
    gtk_editable_init_delegate(GTK_EDITABLE(self));
    g_signal_connect_swapped(self->spin, "notify", G_CALLBACK(+[](GObject* row, GParamSpec* pspec) {
        // Starts past the null entry. A "digits" notification matches index 3 and is repeated as
        // props[3]; names outside the table, such as "sensitive", match nothing and are dropped
        // here.
        for (int i = PROP_0 + 1; i < N_PROPS; i++)
            if (g_strcmp0(pspec->name, kForwarded[i]) == 0) g_object_notify_by_pspec(row, props[i]);
    }), self);
}

GtkWidget* corvane_interface_compat_spin_row_new(GtkAdjustment* adjustment, double climb_rate, guint digits) {
    g_return_val_if_fail(adjustment == NULL || GTK_IS_ADJUSTMENT(adjustment), nullptr);
    auto* self = CORVANE_INTERFACE_COMPAT_SPIN_ROW(g_object_new(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW, nullptr));
    // A NULL adjustment leaves the one made in init.
    corvane_interface_compat_spin_row_configure(self, adjustment, climb_rate, digits);
    return GTK_WIDGET(self);
}

// `min` may equal `max`. A refused range or a zero step returns null, so the caller gets no row.
GtkWidget* corvane_interface_compat_spin_row_new_with_range(double min, double max, double step) {
    g_return_val_if_fail(min <= max, nullptr);
    g_return_val_if_fail(step != 0, nullptr);
    // The same digits rule as gtk_spin_button_new_with_range.
    guint digits = 0;
    if (std::abs(step) < 1.0) {
        double s = std::abs(step);
        // Counts the places up to the first nonzero decimal: 0.05 becomes 0.5, then 5, giving 2
        // digits, while 0.25 becomes 2.5 and gives 1. The limit of 20 matches the "digits"
        // property and ends the loop for tiny steps.
        while (s < 1.0 && digits < 20) { s *= 10; digits++; }
    }
    // The value starts at `min`, and a page is ten steps: 50 for a step of 5. The page size is 0
    // because an adjustment's value stops at the upper end less the page size, which would keep
    // `max` out of reach.
    GtkAdjustment* adj = gtk_adjustment_new(min, min, max, step, 10 * step, 0);
    GtkWidget* row = corvane_interface_compat_spin_row_new(adj, step, digits);
    corvane_interface_compat_spin_row_set_numeric(CORVANE_INTERFACE_COMPAT_SPIN_ROW(row), TRUE);
    return row;
}

void corvane_interface_compat_spin_row_configure(CorvaneInterfaceCompatSpinRow* self, GtkAdjustment* adjustment,
                                                 double climb_rate, guint digits) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_configure(spin(self), adjustment, climb_rate, digits);
}
GtkAdjustment* corvane_interface_compat_spin_row_get_adjustment(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The adjustment still belongs to the spin button; a caller that keeps it takes its own
    // reference.
    return gtk_spin_button_get_adjustment(spin(self));
}
void corvane_interface_compat_spin_row_set_adjustment(CorvaneInterfaceCompatSpinRow* self, GtkAdjustment* adjustment) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_adjustment(spin(self), adjustment);
}
double corvane_interface_compat_spin_row_get_value(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, 0);
    return gtk_spin_button_get_value(spin(self));
}
void corvane_interface_compat_spin_row_set_value(CorvaneInterfaceCompatSpinRow* self, double value) {
    g_return_if_fail(self != NULL);
    // The adjustment clamps the value to its range: 120 in a range of 0 to 100 becomes 100.
    gtk_spin_button_set_value(spin(self), value);
}
guint corvane_interface_compat_spin_row_get_digits(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, 0);
    return gtk_spin_button_get_digits(spin(self));
}
void corvane_interface_compat_spin_row_set_digits(CorvaneInterfaceCompatSpinRow* self, guint digits) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_digits(spin(self), digits);
}
double corvane_interface_compat_spin_row_get_climb_rate(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, 0);
    return gtk_spin_button_get_climb_rate(spin(self));
}
void corvane_interface_compat_spin_row_set_climb_rate(CorvaneInterfaceCompatSpinRow* self, double climb_rate) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_climb_rate(spin(self), climb_rate);
}
gboolean corvane_interface_compat_spin_row_get_numeric(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return gtk_spin_button_get_numeric(spin(self));
}
void corvane_interface_compat_spin_row_set_numeric(CorvaneInterfaceCompatSpinRow* self, gboolean numeric) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_numeric(spin(self), numeric);
}
gboolean corvane_interface_compat_spin_row_get_wrap(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return gtk_spin_button_get_wrap(spin(self));
}
void corvane_interface_compat_spin_row_set_wrap(CorvaneInterfaceCompatSpinRow* self, gboolean wrap) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_wrap(spin(self), wrap);
}
gboolean corvane_interface_compat_spin_row_get_snap_to_ticks(CorvaneInterfaceCompatSpinRow* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return gtk_spin_button_get_snap_to_ticks(spin(self));
}
void corvane_interface_compat_spin_row_set_snap_to_ticks(CorvaneInterfaceCompatSpinRow* self, gboolean snap) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_snap_to_ticks(spin(self), snap);
}
GtkSpinButtonUpdatePolicy corvane_interface_compat_spin_row_get_update_policy(CorvaneInterfaceCompatSpinRow* self) {
    // The fallback for NULL is the same policy the property declares as its default.
    g_return_val_if_fail(self != NULL, GTK_UPDATE_ALWAYS);
    return gtk_spin_button_get_update_policy(spin(self));
}
void corvane_interface_compat_spin_row_set_update_policy(CorvaneInterfaceCompatSpinRow* self,
                                                         GtkSpinButtonUpdatePolicy policy) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_set_update_policy(spin(self), policy);
}
// Takes typed text into the value at once, rather than when Enter is pressed or the focus leaves.
// Call it before get_value when an edit may still be under way.
void corvane_interface_compat_spin_row_update(CorvaneInterfaceCompatSpinRow* self) {
    g_return_if_fail(self != NULL);
    gtk_spin_button_update(spin(self));
}
