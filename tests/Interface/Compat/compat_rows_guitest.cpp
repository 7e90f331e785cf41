/*
 * Checks that the switch row and spin row act like their libadwaita counterparts: one notification
 * per real change, none for a repeated value, and the same state whether it is changed through the
 * setter, the GObject property, or the inner switch or adjustment. A helper counts the
 * notifications raised while an action runs, and the steps in each test build on the state left by
 * the one before.
 */
#include <gtest/gtest.h>
#include <adwaita.h>

#include "Common/ref.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;

namespace {
// Returns how often prop was notified while act ran. Only notifications raised before act returns
// are counted. The handler writes to a local through a raw pointer, so it must be disconnected
// before returning.
int count_notifies(GObject* obj, const char* prop, const std::function<void()>& act) {
    int n = 0;
    std::string sig = std::string("notify::") + prop;
    gulong id = g_signal_connect_swapped(obj, sig.c_str(), G_CALLBACK(+[](int* c) { (*c)++; }), &n);
    act();
    g_signal_handler_disconnect(obj, id);
    return n;
}
}  // namespace

TEST(CompatSwitchRow, ActiveFollowsTheSwitchAndTheRow) {
    // Without animations a switch changes at once, as it does when the row is shown.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    auto row = retain(corvane_interface_compat_switch_row_new());
    g_object_ref_sink(row.get());
    auto* self = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row.get());
    EXPECT_TRUE(ADW_IS_ACTION_ROW(row.get()));
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(self));

    // Notified once per change, never when nothing changes.
    EXPECT_EQ(count_notifies(G_OBJECT(self), "active", [&] { corvane_interface_compat_switch_row_set_active(self, TRUE); }), 1);
    EXPECT_EQ(count_notifies(G_OBJECT(self), "active", [&] { g_object_set(self, "active", TRUE, nullptr); }), 0);

    // Activating the row toggles, as a click on an AdwSwitchRow does.
    GtkWidget* sw = test::find_widget(row.get(), [](GtkWidget* w) { return GTK_IS_SWITCH(w); });
    ASSERT_NE(sw, nullptr);
    // The row was left on above, so one activation turns it off, and the inner switch has to
    // agree.
    EXPECT_EQ(count_notifies(G_OBJECT(self), "active", [&] { adw_action_row_activate(ADW_ACTION_ROW(self)); }), 1);
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(self));
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(sw)));
    // The other direction: the inner switch changes and the row's property has to follow.
    gtk_switch_set_active(GTK_SWITCH(sw), TRUE);
    gboolean active = FALSE;
    g_object_get(self, "active", &active, nullptr);
    EXPECT_TRUE(active);

    // Settings bind to it like to the real row.
    auto source = adopt(G_OBJECT(g_object_new(GTK_TYPE_TOGGLE_BUTTON, nullptr)));
    g_object_ref_sink(source.get());
    // SYNC_CREATE copies the source to the row at once, so the row goes from on to off here;
    // activating it then carries on back to the button.
    g_object_bind_property(source.get(), "active", self, "active",
                           GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(self));
    adw_action_row_activate(ADW_ACTION_ROW(self));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(source.get())));
}

TEST(CompatSpinRow, ValueAdjustmentAndDigitsBehaveLikeTheRealRow) {
    auto row = retain(corvane_interface_compat_spin_row_new_with_range(32, 256, 1));
    g_object_ref_sink(row.get());
    auto* self = CORVANE_INTERFACE_COMPAT_SPIN_ROW(row.get());
    // A new row starts at the lower bound, and the whole step of 1 needs no decimals.
    EXPECT_EQ(corvane_interface_compat_spin_row_get_value(self), 32);
    EXPECT_EQ(corvane_interface_compat_spin_row_get_digits(self), 0u);

    EXPECT_EQ(count_notifies(G_OBJECT(self), "value", [&] { corvane_interface_compat_spin_row_set_value(self, 64); }), 1);
    // g_object_set reads variadic arguments by the property's type, so the value has to be written
    // as a double.
    EXPECT_EQ(count_notifies(G_OBJECT(self), "value", [&] { g_object_set(self, "value", 64.0, nullptr); }), 0);
    // Values outside the adjustment are clamped.
    corvane_interface_compat_spin_row_set_value(self, 1000);
    EXPECT_EQ(corvane_interface_compat_spin_row_get_value(self), 256);

    // Value 0.5 in the range 0 to 1; a page size of 0 leaves the full upper bound reachable.
    GtkAdjustment* adj = gtk_adjustment_new(0.5, 0, 1, 0.05, 0.1, 0);
    g_object_set(self, "adjustment", adj, "digits", 2u, nullptr);
    EXPECT_EQ(corvane_interface_compat_spin_row_get_adjustment(self), adj);
    EXPECT_EQ(corvane_interface_compat_spin_row_get_value(self), 0.5);
    EXPECT_EQ(corvane_interface_compat_spin_row_get_digits(self), 2u);
    // The adjustment and the row stay one value.
    EXPECT_EQ(count_notifies(G_OBJECT(self), "value", [&] { gtk_adjustment_set_value(adj, 0.75); }), 1);
    double value = 0;
    g_object_get(self, "value", &value, nullptr);
    EXPECT_EQ(value, 0.75);

    auto fractional = retain(corvane_interface_compat_spin_row_new_with_range(0, 1, 0.01));
    g_object_ref_sink(fractional.get());
    // The digits follow the step: 0.01 needs two decimals.
    EXPECT_EQ(corvane_interface_compat_spin_row_get_digits(CORVANE_INTERFACE_COMPAT_SPIN_ROW(fractional.get())), 2u);
}
