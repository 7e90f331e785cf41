/*
 * These tests drive the cell viewer pane beside the grid and check which cell it shows and what
 * its buttons change. Each one loads a small model into a Harness, opens the pane through a toggle
 * found by tooltip, and reads the shown text back from the code view inside it. The pane gets its
 * cell from the selection, from an edit in the grid, or from a direct bind call. Changes made in
 * the pane are then looked for in the row and in the view's edit records, which must stay empty
 * for a read-only result.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/Editor/code_view.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;

namespace {

constexpr Kind kInteger = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr Kind kText = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;

// Finds the pane whether or not it is visible, since the search ignores visibility.
CorvaneInterfaceDataGridCellViewer* pane_of(View* view) {
    return CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(
        find(GTK_WIDGET(view), [](GtkWidget* w) { return CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(w); }));
}

// Reads the code view even while the pane is hidden. The returned text is owned here and freed by
// CString after the copy into the result.
std::string viewer_text(View* view) {
    GtkWidget* editor = find(GTK_WIDGET(pane_of(view)), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
    CString text(corvane_interface_editor_code_view_get_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(editor)));
    return text.get();
}

// Activates the toggle instead of clicking it, so choosing one that is already active changes
// nothing. Hiding is a choice of its own, "Hide cell viewer", and is switched on in the same way.
void choose_viewer(View* view, const char* tooltip) {
    GtkWidget* toggle = find(GTK_WIDGET(view), [&](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
    });
    ASSERT_NE(toggle, nullptr) << tooltip;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
}

}  // namespace

TEST(GridCellViewer, HiddenAtFirstThenBoundToTheFirstSelectedRow) {
    Harness h;
    auto model = model_of({{"id", kInteger}, {"name", kText}}, {{"1", "one"}, {"2", "two"}, {"3", "three"}});
    h.load(model.get());
    auto* pane = pane_of(h.view);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(pane)));
    // Descending ids show as 3, 2, 1, so positions 1 and 2 are the rows "2" and "1". The first
    // selected row as shown is "2", although "1" comes first in the model.
    h.sort_by(0, GTK_SORT_DESCENDING);
    h.select({1, 2});

    choose_viewer(h.view, "View data as text");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(pane)));
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(pane), "text");
    EXPECT_EQ(viewer_text(h.view), "2");  // column 0 of the row shown first among the selected
    auto* paned = GTK_PANED(gtk_widget_get_parent(GTK_WIDGET(pane)));
    // The pane takes the lower 40 percent: the divider sits at 0.6 of the view's height, rounded
    // to a whole pixel, for example 360 for a height of 600.
    EXPECT_EQ(gtk_paned_get_position(paned), int(std::lround(0.6 * gtk_widget_get_height(GTK_WIDGET(h.view)))));

    choose_viewer(h.view, "Hide cell viewer");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(pane)));
    // Hiding keeps the chosen viewer's name, so visibility and the active viewer are two separate
    // states.
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(pane), "text");
}

TEST(GridCellViewer, EditingBindsThePaneAndItsChangesAreRecorded) {
    Harness h(true, "cache");
    auto model = model_of({{"id", kInteger}, {"name", kText}}, {{"1", "one"}, {"2", "two"}});
    h.load(model.get());
    choose_viewer(h.view, "View data as text");
    auto second = item(G_LIST_MODEL(model.get()), 1);
    // The pane is bound as the edit begins, before "deux" is set, and committing the text does not
    // refresh it. That is why the old text is expected next.
    type_into(h.view, second.get(), 1, "deux");
    EXPECT_EQ(viewer_text(h.view), "two");  // bound when editing started

    // DBNull in the pane: the grid records the edit and shows the cell again.
    GtkWidget* null_button = find(GTK_WIDGET(pane_of(h.view)), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Set value as DBNull") == 0;
    });
    ASSERT_NE(null_button, nullptr);
    auto appended = adopt(corvane_providers_contracts_table_model_create(model.get(), nullptr));
    // Binding by hand points the pane at column 1 of a row made after loading, so the button must
    // act on the bound cell and not on the one edited above.
    corvane_interface_data_grid_cell_viewer_bind(pane_of(h.view), appended.get(), 1);
    g_signal_emit_by_name(null_button, "clicked");
    EXPECT_EQ(text_at(appended.get(), 1), "<null>");
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(appended.get(), 1));
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    // The edit also moves the active row to the bound one, though nothing in the grid was selected
    // or clicked for it.
    EXPECT_EQ(corvane_interface_data_grid_istorable_get_row_active(h.store()), appended.get());
    // "(Null)" is the viewer's own wording for a null; "<null>" above comes from text_at.
    EXPECT_EQ(viewer_text(h.view), "(Null)");
}

// The viewer follows the selection: the first selected row, in the column of the cell edited or
// clicked last (the first column before any).
TEST(GridCellViewer, FollowsTheSelection) {
    Harness h(true, "cache");
    auto model = model_of({{"id", kInteger}, {"name", kText}}, {{"1", "one"}, {"2", "two"}, {"3", "three"}});
    h.load(model.get());
    h.select({0});
    choose_viewer(h.view, "View data as text");
    // No cell has been edited yet, so the column is 0 and the id is shown.
    EXPECT_EQ(viewer_text(h.view), "1");
    h.select({2});
    EXPECT_EQ(viewer_text(h.view), "3");
    // Editing a cell of the second column makes that the column shown.
    auto first = item(G_LIST_MODEL(model.get()), 0);
    // The edit is in row 0, but only its column matters afterwards: selecting row 1 next shows
    // "two" from column 1 instead of "2".
    type_into(h.view, first.get(), 1, "uno");
    h.select({1});
    EXPECT_EQ(viewer_text(h.view), "two");
}

// A read-only result's viewer shows cells and changes none: no typing, no import, no NULL.
TEST(GridCellViewer, AReadOnlyResultsViewerChangesNothing) {
    Harness h(false);
    auto model = model_of({{"id", kInteger}, {"name", kText}}, {{"1", "one"}, {"2", "two"}});
    h.load(model.get());
    h.select({1});
    choose_viewer(h.view, "View data as text");
    auto* pane = pane_of(h.view);
    EXPECT_TRUE(corvane_interface_data_grid_cell_viewer_get_read_only(pane));
    auto row = item(G_LIST_MODEL(model.get()), 1);
    // The selection alone would show column 0, so the bind moves the pane to the name column,
    // whose text is compared at the end.
    corvane_interface_data_grid_cell_viewer_bind(pane, row.get(), 1);
    EXPECT_EQ(viewer_text(h.view), "two");
    // Hides the helper of the same name and searches only the pane, so a grid button with an equal
    // tooltip cannot be picked up.
    auto button = [&](const char* tooltip) {
        return find(GTK_WIDGET(pane), [&](GtkWidget* w) { return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0; });
    };
    EXPECT_FALSE(gtk_widget_is_sensitive(button("Import from the file")));
    EXPECT_FALSE(gtk_widget_is_sensitive(button("Set value as DBNull")));
    EXPECT_TRUE(gtk_widget_is_sensitive(button("Export to the file")));
    // An emitted signal reaches the handlers even on an insensitive button, so this checks that
    // the action itself refuses, not just that the button is greyed out.
    g_signal_emit_by_name(button("Set value as DBNull"), "clicked");
    // Typing as a user does it: the text view refuses it.
    GtkWidget* text = find(GTK_WIDGET(pane), [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w) && gtk_widget_get_mapped(w); });
    ASSERT_TRUE(text);
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(text)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    // The interactive insert obeys the editable flag passed to it and returns FALSE when it
    // inserts nothing. A plain buffer insert would ignore that flag. The -1 means the text ends at
    // its terminator.
    EXPECT_FALSE(gtk_text_buffer_insert_interactive_at_cursor(buffer, "x", -1, gtk_text_view_get_editable(GTK_TEXT_VIEW(text))));
    EXPECT_EQ(text_at(row.get(), 1), "two");
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    EXPECT_EQ(h.cache_size(), 0);
}
