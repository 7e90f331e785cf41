#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"

using namespace corvane;

TEST(DataGridStyle, OneProcessWideSheetFollowsTheFirstSetting) {
    auto style = adopt(corvane_interface_data_grid_data_grid_style_default());
    auto again = adopt(corvane_interface_data_grid_data_grid_style_default());
    EXPECT_EQ(style.get(), again.get());
    auto first = adopt(corvane_brennic_contracts_setting_user_setting_new());
    auto second = adopt(corvane_brennic_contracts_setting_user_setting_new());
    corvane_interface_data_grid_data_grid_style_initialize(style.get(), first.get());
    GtkCssProvider* installed = corvane_interface_data_grid_data_grid_style_get_provider(style.get());
    ASSERT_NE(installed, nullptr);
    corvane_interface_data_grid_data_grid_style_initialize(style.get(), second.get());
    g_signal_emit_by_name(second.get(), "changed");
    EXPECT_EQ(corvane_interface_data_grid_data_grid_style_get_provider(style.get()), installed);

    // A change of the first setting replaces the provider: a cell takes the new colour.
    GtkWidget* label = gtk_label_new("x");
    g_object_ref_sink(label);
    gtk_widget_add_css_class(label, "datagrid-integer");
    auto* group = corvane_brennic_contracts_setting_user_setting_get_datagrid(first.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_color_integer(group, "rgb(255,0,0)");
    g_signal_emit_by_name(first.get(), "changed");
    GtkCssProvider* replaced = corvane_interface_data_grid_data_grid_style_get_provider(style.get());
    EXPECT_NE(replaced, installed);
    GdkRGBA color;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(gtk_widget_get_style_context(label), &color);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_FLOAT_EQ(color.red, 1.0f);
    EXPECT_FLOAT_EQ(color.green, 0.0f);
    g_object_unref(label);
}
