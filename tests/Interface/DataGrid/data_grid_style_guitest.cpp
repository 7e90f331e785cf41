/*
 * Checks on live GTK widgets that the grid's style object turns the user's settings into CSS that
 * reaches the widgets. One test follows the provider that the process-wide style object installs;
 * the other makes a style object of its own and reads the Pango font of a shown cell. Both take
 * the same path: initialize the style with a setting, change a field of its data grid group, emit
 * "changed" on the setting by hand, then read the result back from the widget.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <cmath>

#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::test::spin_until;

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
    // Had the second initialize bound the style to this setting, the signal would build a new
    // provider and the address below would differ.
    g_signal_emit_by_name(second.get(), "changed");
    EXPECT_EQ(corvane_interface_data_grid_data_grid_style_get_provider(style.get()), installed);

    // A change of the first setting replaces the provider: a cell takes the new colour.
    GtkWidget* label = gtk_label_new("x");
    // A new widget's reference is floating, and no parent takes this one. Sinking it makes the
    // test the owner, which the unref at the end gives back.
    g_object_ref_sink(label);
    gtk_widget_add_css_class(label, "datagrid-integer");
    auto* group = corvane_brennic_contracts_setting_user_setting_get_datagrid(first.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_color_integer(group, "rgb(255,0,0)");
    g_signal_emit_by_name(first.get(), "changed");
    // Only the two addresses are compared; the old provider is not used again after the change.
    GtkCssProvider* replaced = corvane_interface_data_grid_data_grid_style_get_provider(style.get());
    EXPECT_NE(replaced, installed);
    GdkRGBA color;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(gtk_widget_get_style_context(label), &color);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_FLOAT_EQ(color.red, 1.0f);
    EXPECT_FLOAT_EQ(color.green, 0.0f);

    // Colour text keeps its alpha as a percentage: "32" is half transparent, not a fifth opaque.
    corvane_brennic_contracts_setting_data_grid_setting_set_color_integer(group, "#0000ff32");
    g_signal_emit_by_name(first.get(), "changed");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(gtk_widget_get_style_context(label), &color);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_FLOAT_EQ(color.blue, 1.0f);
    // 0x32 is 50, read as 50 %, so alpha is 0.5. Read as a plain CSS byte it would be 50 / 255,
    // about 0.196, and fall outside the tolerance.
    EXPECT_NEAR(color.alpha, 0.5f, 0.001f);
    g_object_unref(label);
}

// A grid cell draws the font the user chose: its family, its size, its weight, its style and its
// width, also for a width written with a hyphen, and the face the toolkit loads for it is that face.
TEST(WorkSurvives, AGridCellDrawsTheChosenFontsFamilySizeWeightAndStyle) {
    // The first field is the text stored in the setting; the others are what Pango must report
    // once that text has gone through the sheet.
    struct Case {
        const char* font;
        const char* family;
        int size_pt;
        PangoWeight weight;
        PangoStyle style;
        PangoStretch stretch;
    };
    const Case cases[] = {
        {"DejaVu Sans Condensed Bold 14", "DejaVu Sans", 14, PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL, PANGO_STRETCH_CONDENSED},
        {"DejaVu Serif Semi-Condensed Italic 9", "DejaVu Serif", 9, PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC, PANGO_STRETCH_SEMI_CONDENSED},
        {"DejaVu Sans Mono Bold Oblique 12", "DejaVu Sans Mono", 12, PANGO_WEIGHT_BOLD, PANGO_STYLE_OBLIQUE, PANGO_STRETCH_NORMAL},
    };
    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    auto* group = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    // A fresh style object, because the process-wide one stays with the first setting it was given
    // and would ignore this one.
    auto style = adopt(corvane_interface_data_grid_data_grid_style_new());
    corvane_interface_data_grid_data_grid_style_initialize(style.get(), setting.get());
    GtkWidget* window = gtk_window_new();
    GtkWidget* cell = corvane_interface_data_grid_grid_cell_new();
    corvane_interface_data_grid_grid_cell_set_text(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(cell), "a value");
    gtk_widget_add_css_class(cell, "datagrid-string");
    gtk_window_set_child(GTK_WINDOW(window), cell);
    gtk_window_present(GTK_WINDOW(window));
    // The walk down to the innermost child and the font checks need a cell that is on the screen.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(cell); }));
    // What draws the text: the cell's innermost child.
    GtkWidget* text = cell;
    while (gtk_widget_get_first_child(text)) text = gtk_widget_get_first_child(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        corvane_brennic_contracts_setting_data_grid_setting_set_font_with_size(group, c.font);
        g_signal_emit_by_name(setting.get(), "changed");
        PangoContext* context = gtk_widget_get_pango_context(text);
        const PangoFontDescription* drawn = nullptr;
        // The toolkit hands the size on in pixels, at 96 to the inch.
        auto points = [](const PangoFontDescription* d) {
            // Pango counts sizes in units of 1 / PANGO_SCALE. A 14 point font comes back as an
            // absolute size of about 18.67 pixels, and 18.67 * 72 / 96 gives 14 again.
            const double size = double(pango_font_description_get_size(d)) / PANGO_SCALE;
            return pango_font_description_get_size_is_absolute(d) ? size * 72 / 96 : size;
        };
        // New CSS reaches the widget while the main loop runs, so the size is polled for. The
        // sizes 14, 9 and 12 all differ, so a match can't be left over from the case before, and
        // the checks after it read the right description.
        ASSERT_TRUE(spin_until([&] {
            drawn = pango_context_get_font_description(context);
            return drawn && std::abs(points(drawn) - c.size_pt) < 0.1;
        })) << (drawn ? CString(pango_font_description_to_string(drawn)).get() : "");
        EXPECT_STREQ(pango_font_description_get_family(drawn), c.family);
        EXPECT_EQ(pango_font_description_get_weight(drawn), c.weight);
        EXPECT_EQ(pango_font_description_get_style(drawn), c.style);
        EXPECT_EQ(pango_font_description_get_stretch(drawn), c.stretch);
        // The face loaded for it is the one chosen, not a fallback.
        auto font = adopt(pango_context_load_font(context, drawn));
        ASSERT_TRUE(font);
        // This description is a new one and must be freed; the one in drawn belongs to the context
        // and must not be.
        PangoFontDescription* loaded = pango_font_describe(font.get());
        EXPECT_STREQ(pango_font_description_get_family(loaded), c.family);
        EXPECT_EQ(pango_font_description_get_weight(loaded), c.weight);
        // Only normal against not normal is compared, so a face that reports a neighbouring width,
        // such as condensed where semi-condensed was asked for, still passes.
        EXPECT_EQ(pango_font_description_get_stretch(loaded) == PANGO_STRETCH_NORMAL, c.stretch == PANGO_STRETCH_NORMAL);
        // The two conditions are opposites, so being unequal means agreement: for an upright font
        // the left is true and the right false. Italic and oblique count as the same here, since a
        // family may have only one of them.
        EXPECT_NE(pango_font_description_get_style(loaded) == PANGO_STYLE_NORMAL, c.style != PANGO_STYLE_NORMAL);
        pango_font_description_free(loaded);
    }
    gtk_window_destroy(GTK_WINDOW(window));
}
