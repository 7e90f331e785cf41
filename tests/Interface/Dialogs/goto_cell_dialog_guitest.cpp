/*
 * Runs the go-to-cell dialog against a stub grid and checks what it displays and when it closes.
 * The stub implements just enough of the storable interface to hand out a table of 7 columns and
 * 120 rows, which it builds in its init and releases in its finalize. The test reads the title and
 * the size hint, then presses Ok with blank and with real text while a destroy flag records the
 * result. A second dialog outlives its grid and must still close on Cancel.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Dialogs/goto_cell_dialog.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;

// A grid that only hands out its table.
#define TEST_TYPE_GRID (test_grid_get_type())
G_DECLARE_FINAL_TYPE(TestGrid, test_grid, TEST, GRID, GObject)
struct _TestGrid {
    GObject parent_instance;
    CorvaneProvidersContractsTableModel* table;
};
static void test_grid_iface_init(CorvaneInterfaceDataGridIStorableInterface* iface) {
    iface->get_model = [](CorvaneInterfaceDataGridIStorable* self) { return TEST_GRID(self)->table; };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestGrid, test_grid, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_ISTORABLE, test_grid_iface_init))
static void test_grid_get_property(GObject* obj, guint id, GValue* value, GParamSpec*) {
    if (id == 1) g_value_set_object(value, TEST_GRID(obj)->table);
}
static void test_grid_finalize(GObject* obj) {
    g_object_unref(TEST_GRID(obj)->table);
    // The parent's finalize comes last, because it ends the instance that the line above still
    // reads.
    G_OBJECT_CLASS(test_grid_parent_class)->finalize(obj);
}
static void test_grid_class_init(TestGridClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = test_grid_get_property;
    oc->finalize = test_grid_finalize;
    // A class that implements an interface has to provide each of its properties. Ids 2 to 4 are
    // registered for that alone and have no branch in the getter.
    g_object_class_override_property(oc, 1, "model");
    g_object_class_override_property(oc, 2, "cache");
    g_object_class_override_property(oc, 3, "data-dirty");
    g_object_class_override_property(oc, 4, "row-active");
}
static void test_grid_init(TestGrid* self) {
    std::vector<CorvaneProvidersContractsDataType> types(7, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING);
    self->table = corvane_providers_contracts_table_model_new_with_types(types.data(), 7);
    for (int i = 0; i < 120; i++) {
        gint pos = 0;
        // The call returns a reference to the new row, dropped at once because only the row count
        // matters here.
        g_object_unref(corvane_providers_contracts_table_model_create(self->table, &pos));
    }
}

TEST(GotoCellDialog, ShowsTheGridSizeAndClosesOnlyOnText) {
    auto grid = adopt(G_OBJECT(g_object_new(TEST_TYPE_GRID, nullptr)));
    auto* dialog = GTK_WIDGET(corvane_interface_dialogs_goto_cell_dialog_new(
        CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid.get()), "Go to cell"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Go to cell - Corvane");
    GtkWidget* entry = test::find_widget(dialog, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    ASSERT_NE(entry, nullptr);
    // Rows come before columns, so 120 rows of 7 columns read as 120:7. Only the end is compared,
    // which leaves the leading words free to change.
    EXPECT_TRUE(g_str_has_suffix(gtk_entry_get_placeholder_text(GTK_ENTRY(entry)), "120:7"));
    bool destroyed = false;
    g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(+[](bool* d) { *d = true; }), &destroyed);
    GtkWidget* ok = test::find_button(dialog, "_Ok");
    // Three blanks count as no text: Ok must leave the window open, or the second half of the test
    // would work on a destroyed entry.
    gtk_editable_set_text(GTK_EDITABLE(entry), "   ");
    g_signal_emit_by_name(ok, "clicked");
    EXPECT_FALSE(destroyed);
    gtk_editable_set_text(GTK_EDITABLE(entry), " 12:3 ");
    g_signal_emit_by_name(ok, "clicked");
    EXPECT_TRUE(destroyed);

    // The grid is not owned: it may go first.
    dialog = GTK_WIDGET(corvane_interface_dialogs_goto_cell_dialog_new(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(grid.get()),
                                                                       "Go to cell"));
    grid.reset();
    g_signal_emit_by_name(test::find_button(dialog, "_Cancel"), "clicked");
}
