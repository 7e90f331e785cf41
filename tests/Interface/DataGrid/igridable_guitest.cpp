/*
 * Checks on a live GTK column view how a table model becomes grid columns and cells: column
 * widths, sorters, the style class that marks a cell's kind, and which model a typed edit reaches.
 * Each test builds a Harness, loads a model and reads the result back from the column view through
 * the helpers below. The two width tests first spin the main loop until the view has its real
 * width and then build the columns again, since the expected widths depend on it. Expected pixels
 * are measured in the grid's own font, so they hold under different themes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;

namespace {

constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kJson = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON;
constexpr auto kBoolean = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN;
constexpr auto kMoney = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY;

gint text_width(GtkWidget* widget, const char* text) {
    auto layout = adopt(gtk_widget_create_pango_layout(widget, text));
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    return w;
}

// The list hands out a reference that c drops on return, so the result is borrowed and good only
// while the view holds that column. Fetch it again after a rebuild.
GtkColumnViewColumn* column_at(View* view, guint i) {
    auto c = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(gtk_column_view_get_columns(grid_of(view)), i)));
    return c.get();  // the view keeps it
}

// Keeps just the classes with the grid's prefix, so classes from GTK do not disturb the
// comparison. Comparing the whole list with one name proves both that the class is there and that
// no earlier one stayed behind.
std::vector<std::string> kind_classes(GtkWidget* w) {
    std::vector<std::string> out;
    char** list = gtk_widget_get_css_classes(w);
    for (char** c = list; c && *c; ++c)
        if (g_str_has_prefix(*c, "datagrid-")) out.emplace_back(*c);
    g_strfreev(list);
    return out;
}

}  // namespace

TEST(IGridable, ColumnsSizedByKindAndHints) {
    Harness h;
    gtk_widget_set_size_request(GTK_WIDGET(grid_of(h.view)), 600, -1);
    auto model = model_of({{"id", kInt32}, {"flag", kBoolean}, {"doc", kJson}, {"a", kString}, {"b", kString}, {"c", kString}},
                          {{"1", "true", "{}", "x", "y", "z"}});
    h.load(model.get());
    // A size request takes effect only at layout, so the loop has to run before any width is read.
    // Going on with a width of 0 would make the average meaningless, hence the assert.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(grid_of(h.view))) >= 600; }));
    // make_grid measures with the view's width at the time it runs.
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(h.view), model.get(), nullptr, 0);
    GtkWidget* grid = GTK_WIDGET(grid_of(h.view));
    // An even share among the six columns, in whole pixels: a width of 600 gives 100, and 650
    // gives 108.
    gint average = gtk_widget_get_width(grid) / 6;
    auto* id = column_at(h.view, 0);
    // The wider of a ten-digit sample and the header with its sort arrow wins: with 70 px of
    // digits and a 30 px header the column gets 70.
    EXPECT_EQ(gtk_column_view_column_get_fixed_width(id),
              std::max(text_width(grid, "1234567890"), text_width(grid, "id \u25BC")));
    EXPECT_TRUE(gtk_column_view_column_get_expand(id));
    EXPECT_TRUE(gtk_column_view_column_get_resizable(id));
    EXPECT_EQ(gtk_column_view_column_get_fixed_width(column_at(h.view, 1)),
              std::max(text_width(grid, "FALSEX"), text_width(grid, "flag \u25BC")));
    EXPECT_GE(gtk_column_view_column_get_fixed_width(column_at(h.view, 2)), average);
    EXPECT_GE(average, 100);

    // Four hints for six columns. A hint of 80 pins a column, so it neither expands nor resizes,
    // yet it still gets at least the average share: max(80, 100) is 100. Column 3 has -1 and
    // column 4 lies past the end of the hints; both go on expanding.
    const gint hints[] = {80, 80, 80, -1};
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(h.view), model.get(), hints, 4);
    for (guint i = 0; i < 3; ++i) {
        auto* c = column_at(h.view, i);
        EXPECT_FALSE(gtk_column_view_column_get_expand(c)) << i;
        EXPECT_FALSE(gtk_column_view_column_get_resizable(c)) << i;
        EXPECT_GE(gtk_column_view_column_get_fixed_width(c), std::max(80, average)) << i;
    }
    EXPECT_TRUE(gtk_column_view_column_get_expand(column_at(h.view, 3)));
    EXPECT_TRUE(gtk_column_view_column_get_expand(column_at(h.view, 4)));
}

TEST(IGridable, ShortStringsAreSizedBySampleText) {
    Harness h;
    gtk_widget_set_size_request(GTK_WIDGET(grid_of(h.view)), 300, -1);
    auto model = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()));
    gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full_size("v", kString, 10)).get());
    gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full_size("w", kString, 200)).get());
    gee_abstract_collection_add(columns, adopt(corvane_providers_contracts_column_model_new_full_size("n", kMoney, 8)).get());
    h.load(model.get());
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(grid_of(h.view))) >= 300; }));
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(h.view), model.get(), nullptr, 0);
    GtkWidget* grid = GTK_WIDGET(grid_of(h.view));
    gint average = gtk_widget_get_width(grid) / 3;
    gint ten_z = 10 * text_width(grid, "z");
    // The declared length counts as that many "z", with the average share as floor and three
    // shares as ceiling. In a 300 px grid with an 8 px "z", length 10 gives max(100, 80) = 100,
    // while length 200 asks for 1600 and is cut to 300, provided the header is narrower.
    EXPECT_EQ(gtk_column_view_column_get_fixed_width(column_at(h.view, 0)),
              std::min(std::max({text_width(grid, "v \u25BC"), average, ten_z}), 3 * average));
    EXPECT_EQ(gtk_column_view_column_get_fixed_width(column_at(h.view, 1)),
              std::min(std::max({text_width(grid, "w \u25BC"), average, 200 * text_width(grid, "z")}), 3 * average));
    // Numbers sort numerically, texts as text.
    EXPECT_TRUE(GTK_IS_NUMERIC_SORTER(gtk_column_view_column_get_sorter(column_at(h.view, 2))));
    EXPECT_TRUE(GTK_IS_STRING_SORTER(gtk_column_view_column_get_sorter(column_at(h.view, 0))));
}

TEST(IGridable, CellsShowValuesWithOneKindClass) {
    Harness h(true, "cache");
    auto model = model_of({{"n", kInt32}, {"s", kString}}, {{std::nullopt, "text"}});
    h.load(model.get());
    auto row = item(G_LIST_MODEL(model.get()), 0);
    auto* cell = cell_of(h.view, row.get(), 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(corvane_interface_data_grid_grid_cell_get_text(cell), "(Null)");
    EXPECT_EQ(kind_classes(GTK_WIDGET(cell)), std::vector<std::string>{"datagrid-dbnull"});
    EXPECT_EQ(kind_classes(GTK_WIDGET(cell_of(h.view, row.get(), 1))), std::vector<std::string>{"datagrid-string"});

    // The same row, now holding 5: shown again with the integer class only.
    corvane_interface_data_grid_istorable_update(h.store(), row.get(), 0, kInt32, "5");
    corvane_interface_data_grid_istorable_update_direct(h.store(), row.get());
    ASSERT_TRUE(spin_until([&] {
        // The cell is looked up anew on each turn, because the row may have no cell, or a
        // different one, while it is being shown again.
        auto* c = cell_of(h.view, row.get(), 0);
        return c && g_strcmp0(corvane_interface_data_grid_grid_cell_get_text(c), "5") == 0;
    }));
    EXPECT_EQ(kind_classes(GTK_WIDGET(cell_of(h.view, row.get(), 0))), std::vector<std::string>{"datagrid-integer"});
}

// Both models have the same shape, so an edit still tied to the first one would go unnoticed on
// screen. That is why the first model's value is checked as well.
TEST(IGridable, TypingAfterANewModelEditsTheNewModel) {
    Harness h(true, "cache");
    auto first = model_of({{"s", kString}}, {{"old"}});
    h.load(first.get());
    auto second = model_of({{"s", kString}}, {{"new"}});
    h.load(second.get());
    auto row = item(G_LIST_MODEL(second.get()), 0);
    type_into(h.view, row.get(), 0, "typed");
    EXPECT_EQ(text_at(row.get(), 0), "typed");
    EXPECT_EQ(text_at(item(G_LIST_MODEL(first.get()), 0).get(), 0), "old");
}
