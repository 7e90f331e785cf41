#pragma once

#include <adwaita.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW (corvane_interface_compat_switch_row_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceCompatSwitchRow, corvane_interface_compat_switch_row,
                     CORVANE_INTERFACE_COMPAT, SWITCH_ROW, AdwActionRow)

// Stand-in for AdwSwitchRow (libadwaita 1.4): an action row with a switch at its end.
// Property "active"; activating the row toggles the switch.
GtkWidget* corvane_interface_compat_switch_row_new(void);
gboolean corvane_interface_compat_switch_row_get_active(CorvaneInterfaceCompatSwitchRow* self);
void corvane_interface_compat_switch_row_set_active(CorvaneInterfaceCompatSwitchRow* self, gboolean active);

G_END_DECLS
