#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW (corvane_interface_compat_spin_row_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceCompatSpinRow, corvane_interface_compat_spin_row,
                     CORVANE_INTERFACE_COMPAT, SPIN_ROW, AdwActionRow)

// Stand-in for AdwSpinRow (libadwaita 1.4): an action row with a spin button at its end.
// Properties "adjustment", "value", "digits", "climb-rate", "numeric", "wrap", "snap-to-ticks",
// "update-policy", forwarded to the spin button. A GtkEditable over the spin button's text, so its
// "changed" tells every keystroke (the value follows on Enter, on leaving it, or on update).
GtkWidget* corvane_interface_compat_spin_row_new(GtkAdjustment* adjustment, double climb_rate, guint digits);
GtkWidget* corvane_interface_compat_spin_row_new_with_range(double min, double max, double step);
void corvane_interface_compat_spin_row_configure(CorvaneInterfaceCompatSpinRow* self, GtkAdjustment* adjustment,
                                                 double climb_rate, guint digits);
GtkAdjustment* corvane_interface_compat_spin_row_get_adjustment(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_adjustment(CorvaneInterfaceCompatSpinRow* self, GtkAdjustment* adjustment);
double corvane_interface_compat_spin_row_get_value(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_value(CorvaneInterfaceCompatSpinRow* self, double value);
guint corvane_interface_compat_spin_row_get_digits(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_digits(CorvaneInterfaceCompatSpinRow* self, guint digits);
double corvane_interface_compat_spin_row_get_climb_rate(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_climb_rate(CorvaneInterfaceCompatSpinRow* self, double climb_rate);
gboolean corvane_interface_compat_spin_row_get_numeric(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_numeric(CorvaneInterfaceCompatSpinRow* self, gboolean numeric);
gboolean corvane_interface_compat_spin_row_get_wrap(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_wrap(CorvaneInterfaceCompatSpinRow* self, gboolean wrap);
gboolean corvane_interface_compat_spin_row_get_snap_to_ticks(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_snap_to_ticks(CorvaneInterfaceCompatSpinRow* self, gboolean snap);
GtkSpinButtonUpdatePolicy corvane_interface_compat_spin_row_get_update_policy(CorvaneInterfaceCompatSpinRow* self);
void corvane_interface_compat_spin_row_set_update_policy(CorvaneInterfaceCompatSpinRow* self,
                                                         GtkSpinButtonUpdatePolicy policy);
// Reads the text typed into the spin button into the value.
void corvane_interface_compat_spin_row_update(CorvaneInterfaceCompatSpinRow* self);

G_END_DECLS
