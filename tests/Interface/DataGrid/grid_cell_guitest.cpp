// A grid cell as the grid shows it: one line high, so a text of several lines shows its first line
// and a sign that more follows; the whole text stays the cell's text, its tooltip and what an edit
// starts from.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Cell = CorvaneInterfaceDataGridGridCell;

GtkInscription* inscription_of(GtkWidget* cell) {
    for (GtkWidget* c = gtk_widget_get_first_child(cell); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_INSCRIPTION(c)) return GTK_INSCRIPTION(c);
    return nullptr;
}

std::string shown(GtkWidget* cell) {
    GtkInscription* text = inscription_of(cell);
    return text ? str_or(gtk_inscription_get_text(text)) : "";
}

std::string tooltip(GtkWidget* cell) {
    GtkInscription* text = inscription_of(cell);
    return text ? str_or(gtk_widget_get_tooltip_text(GTK_WIDGET(text))) : "";
}

}  // namespace

TEST(GridCell, SeveralLinesShowTheFirstAndASignThatMoreFollows) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* widget = corvane_interface_data_grid_grid_cell_new();
    gtk_window_set_child(GTK_WINDOW(window), widget);
    gtk_window_present(GTK_WINDOW(window));
    auto* cell = CORVANE_INTERFACE_DATA_GRID_GRID_CELL(widget);

    struct Case { const char* text; const char* shown; const char* tooltip; };
    const Case cases[] = {
        {"first line\nsecond line", "first line…", "first line\nsecond line"},
        {"windows\r\nline", "windows…", "windows\r\nline"},
        {"\nafter an empty first line", "…", "\nafter an empty first line"},
        {"one line", "one line", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        corvane_interface_data_grid_grid_cell_set_text(cell, c.text);
        EXPECT_EQ(shown(widget), c.shown);
        EXPECT_EQ(tooltip(widget), c.tooltip);
        EXPECT_STREQ(corvane_interface_data_grid_grid_cell_get_text(cell), c.text);
    }

    // An edit starts from the whole text, and its end shows the first line again.
    corvane_interface_data_grid_grid_cell_set_text(cell, "a\nb");
    GtkEditableLabel* editor = corvane_interface_data_grid_grid_cell_start_editing(cell);
    ASSERT_TRUE(editor);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(editor)), "a\nb");
    gtk_editable_set_text(GTK_EDITABLE(editor), "c\nd");
    gtk_editable_label_stop_editing(editor, TRUE);
    ASSERT_TRUE(spin_until([&] { return shown(widget) == "c…"; }));
    EXPECT_STREQ(corvane_interface_data_grid_grid_cell_get_text(cell), "c\nd");

    // A very long text is cut for its tooltip, at a character boundary.
    std::string long_text = "x\n" + std::string(3000, 'y') + "é";
    corvane_interface_data_grid_grid_cell_set_text(cell, long_text.c_str());
    EXPECT_EQ(shown(widget), "x…");
    std::string tip = tooltip(widget);
    EXPECT_LT(tip.size(), long_text.size());
    EXPECT_TRUE(g_utf8_validate(tip.c_str(), -1, nullptr));
    EXPECT_EQ(corvane_interface_data_grid_grid_cell_get_text(cell), long_text);
    gtk_window_destroy(GTK_WINDOW(window));
    spin_for(200);  // the editable label is let go a little after its edit
}
