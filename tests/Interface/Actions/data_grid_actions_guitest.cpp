/*
 * Drives the data grid's actions by name against a view with a small model, and checks what they
 * leave in the model, the selection, the current cell and the two clipboards. Clipboard reads,
 * layout, scrolling and sorting finish later in the main loop, so the tests spin it until the
 * result is there. Positions in the selection and column indexes count from 0, while the text
 * typed into the go-to-cell window counts from 1.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Interface/Actions/data_grid_actions.hpp"
#include "Interface/DataGrid/sort_model.hpp"
#include "Interface/Dialogs/goto_cell_dialog.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;
namespace qgrid = corvane::quillet::grid;

namespace {

constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;

// Makes the asynchronous read synchronous by running the main loop until the callback has raised
// the flag. The callback is a plain C function pointer and cannot capture, so the two locals reach
// it through a heap pair, which it frees itself.
std::string clipboard(GdkClipboard* board) {
    std::string text;
    bool done = false;
    auto* out = new std::pair<std::string*, bool*>(&text, &done);
    gdk_clipboard_read_text_async(board, nullptr, [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* o = static_cast<std::pair<std::string*, bool*>*>(d);
        CString value(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(s), r, nullptr));
        *o->first = str_or(value.get());
        *o->second = true;
        delete o;
    }, out);
    spin_until([&] { return done; });
    return text;
}

// Gives the selected positions in a form that can be compared with a literal set. The bitset is
// returned with a reference, so it is released here.
std::set<guint> selected(View* view) {
    std::set<guint> out;
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(selection_of(view)));
    GtkBitsetIter iter;
    guint position;
    // The first call returns false for an empty selection, so the loop body, and with it position,
    // is not used then.
    for (bool ok = gtk_bitset_iter_init_first(&iter, set, &position); ok; ok = gtk_bitset_iter_next(&iter, &position))
        out.insert(position);
    gtk_bitset_unref(set);
    return out;
}

// Opens the go-to-cell window through the action and answers it with `text`.
void go_to(View* view, const char* text) {
    // The fatal assertions below return from the function, which works only because it returns
    // void. They end this helper, not the test that calls it.
    ASSERT_TRUE(qgrid::run_data_grid_action("goto_cell", view, nullptr, nullptr));
    auto windows = visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_GOTO_CELL_DIALOG);
    ASSERT_EQ(windows.size(), 1u);
    GtkWidget* dialog = GTK_WIDGET(windows.front());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Go to cell - Corvane");
    GtkWidget* entry = find_widget(dialog, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    ASSERT_NE(entry, nullptr);
    gtk_editable_set_text(GTK_EDITABLE(entry), text);
    g_signal_emit_by_name(find_button(dialog, "_Ok"), "clicked");
    // Checked before the main loop runs again: the click itself must have closed the window. The
    // short spin afterwards lets work that was queued by the jump run.
    EXPECT_TRUE(visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_GOTO_CELL_DIALOG).empty());
    spin_for(20);
}

std::string current_text(View* view) {
    auto value = adopt(corvane_interface_data_grid_data_grid_view_query_cell_value(view));
    if (!value) return "<none>";
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    return str_or(text.get());
}

}  // namespace

TEST(DataGridActions, GroupOfSixtyThreeActionsThatNeedAGrid) {
    auto group = adopt(corvane_interface_actions_data_grid_actions_new());
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group.get());
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_name(base), "datagrid");
    GActionGroup* actions = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(base));
    StrV names(g_action_group_list_actions(actions));
    EXPECT_EQ(g_strv_length(names.get()), 63u);
    // A sample of names. The actions are enabled even though there is no grid, so activating them
    // has to be harmless, which the loop below tries for the whole group.
    for (const char* name : {"insert_row", "copy_as_table", "value_guid_raw", "value_url_decode", "goto_cell"}) {
        EXPECT_TRUE(g_action_group_has_action(actions, name)) << name;
        EXPECT_TRUE(g_action_group_get_action_enabled(actions, name)) << name;
    }
    // No workspace, no worksheet: nothing happens.
    for (char** n = names.get(); *n; ++n) g_action_group_activate_action(actions, *n, nullptr);
    // Work that an action has put off runs here, while this test is still the one to fail.
    spin_for(10);
}

TEST(DataGridActions, RowsAndSelection) {
    Harness h(true, "cache");
    auto model = model_of({{"id", kInt32}, {"name", kString}}, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    h.load(model.get());
    // Nothing has been selected yet, so the row goes to the end: three rows become four, and the
    // new one is at position 3.
    ASSERT_TRUE(qgrid::run_data_grid_action("insert_row", h.view, nullptr, nullptr));
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model.get())), 4u);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(item(G_LIST_MODEL(model.get()), 3).get()), kInsert);
    // With a selection, the new row goes before the first selected one. Rows 1 and 2 are selected,
    // so it lands at position 1, between "a" and "b"; the last "<null>" is the row added earlier.
    h.select({1, 2});
    qgrid::run_data_grid_action("insert_row", h.view, nullptr, nullptr);
    // New rows hold no value until the server fills them.
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 1), (std::vector<std::string>{"a", "<null>", "b", "c", "<null>"}));

    h.select({0, 2});
    // Of the five rows 0 to 4, the inverse of {0, 2} is {1, 3, 4}, and inverting again restores
    // the start. With nothing selected, the inverse is all five.
    qgrid::run_data_grid_action("select_inverse", h.view, nullptr, nullptr);
    EXPECT_EQ(selected(h.view), (std::set<guint>{1, 3, 4}));
    qgrid::run_data_grid_action("select_inverse", h.view, nullptr, nullptr);
    EXPECT_EQ(selected(h.view), (std::set<guint>{0, 2}));
    gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(selection_of(h.view)));
    qgrid::run_data_grid_action("select_inverse", h.view, nullptr, nullptr);
    EXPECT_EQ(selected(h.view).size(), 5u);

    h.select({0});
    // Only row 0 is selected, and only that row is copied, below a line with the column names.
    qgrid::run_data_grid_action("copy_csv_all", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(gtk_widget_get_clipboard(GTK_WIDGET(h.view))), "id,name\n1,a\n");
    // An unknown name is reported through the return value, which is how a misspelt action can be
    // noticed.
    EXPECT_FALSE(qgrid::run_data_grid_action("no_such_action", h.view, nullptr, nullptr));
}

TEST(DataGridActions, CellValuesAndClipboards) {
    Harness h(true, "cache");
    auto model = model_of({{"id", kInt32}, {"name", kString}}, {{"1", "Mixed Case"}});
    h.load(model.get());
    auto row = item(G_LIST_MODEL(model.get()), 0);
    GdkClipboard* regular = gtk_widget_get_clipboard(GTK_WIDGET(h.view));
    GdkClipboard* primary = gtk_widget_get_primary_clipboard(GTK_WIDGET(h.view));

    // Without a current cell a setter changes no cell; its clipboard text is still put there.
    gdk_clipboard_set_text(primary, "untouched");
    qgrid::run_data_grid_action("value_date", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(regular).size(), 10u);  // dd/mm/yyyy
    EXPECT_EQ(text_at(row.get(), 1), "Mixed Case");
    // There is still no current cell, so the copy has no source and must not overwrite the marker
    // text in the primary clipboard.
    qgrid::run_data_grid_action("copy_upper", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(primary), "untouched");

    // Typing the text that the cell already holds gives the actions a current cell without
    // changing its value.
    type_into(h.view, row.get(), 1, "Mixed Case");
    // The copy actions used here write to the primary clipboard, while the value setters below are
    // read back from the regular one.
    qgrid::run_data_grid_action("copy_upper", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(primary), "MIXED CASE");
    qgrid::run_data_grid_action("value_lower", h.view, nullptr, nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "mixed case");

    qgrid::run_data_grid_action("value_guid_raw", h.view, nullptr, nullptr);
    std::string raw = clipboard(regular);
    // 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(raw.size(), 36u);
    EXPECT_TRUE(g_uuid_string_is_valid(raw.c_str()));
    // The cell gets the same identifier as the clipboard, but in capitals, so the clipboard text
    // is raised before comparing.
    EXPECT_EQ(text_at(row.get(), 1), CString(g_ascii_strup(raw.c_str(), -1)).get());
    qgrid::run_data_grid_action("value_guid", h.view, nullptr, nullptr);
    std::string braced = clipboard(regular);
    // The 36 characters of the raw form plus the two braces.
    EXPECT_EQ(braced.size(), 38u);
    EXPECT_EQ(braced.front(), '{');

    qgrid::run_data_grid_action("value_timestamp", h.view, nullptr, nullptr);
    std::string when = clipboard(regular);
    EXPECT_EQ(when.size(), 19u);  // "YYYY-MM-DD HH:MM:SS", not a number of seconds
    EXPECT_EQ(when[4], '-');
    EXPECT_TRUE(g_ascii_isdigit(text_at(row.get(), 1)[0]));

    qgrid::run_data_grid_action("value_null", h.view, nullptr, nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "<null>");
    // Null has two spellings here: the test helper shows the cell as "<null>", while the action
    // copies the SQL word.
    qgrid::run_data_grid_action("copy_directly", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(primary), "NULL");
    // Transforms leave values that are no text alone.
    qgrid::run_data_grid_action("value_upper", h.view, nullptr, nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "<null>");
}

TEST(DataGridActions, GotoCellSelectsTheRowAndMakesTheCellCurrent) {
    Harness h(true, "cache");
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 1; i <= 1000; ++i)
        rows.push_back({std::to_string(i), "name " + std::to_string(i), "note " + std::to_string(i)});
    auto model = stored_model({{"id", kInt32}, {"name", kString}, {"note", kString}}, rows);
    GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(grid_of(h.view)));
    // Starting at the top is what lets a later value above 0 count as proof of scrolling.
    ASSERT_EQ(gtk_adjustment_get_value(vertical), 0.0);

    // Gone to at once, before the grid has laid out the new model.
    corvane_interface_data_grid_data_grid_view_load(h.view, model.get());
    // The blanks around the text are ignored. Row 900 is position 899 and column 2 is index 1, the
    // name column, so the current text is "name 900".
    go_to(h.view, " 900:2 ");
    EXPECT_EQ(selected(h.view), (std::set<guint>{899}));
    EXPECT_EQ(current_text(h.view), "name 900");
    // The selection is right at once, but scrolling needs the rows to be laid out, so it is waited
    // for.
    EXPECT_TRUE(spin_until([&] { return gtk_adjustment_get_value(vertical) > 0; })) << "row 900 is scrolled to";

    // Without a column the current one stays.
    go_to(h.view, "3");
    EXPECT_EQ(selected(h.view), (std::set<guint>{2}));
    EXPECT_EQ(current_text(h.view), "name 3");
    // Past the end: the last row and column; 0 counts as 1.
    go_to(h.view, "5000:99");
    // 5000 is cut to the 1000 rows and 99 to the 3 columns, which gives position 999 and the note
    // column.
    EXPECT_EQ(selected(h.view), (std::set<guint>{999}));
    EXPECT_EQ(current_text(h.view), "note 1000");
    go_to(h.view, "0:0");
    EXPECT_EQ(selected(h.view), (std::set<guint>{0}));
    EXPECT_EQ(current_text(h.view), "1");
    // Text that names no cell closes the window and moves nothing.
    for (const char* text : {"abc", "2:x", "-4"}) {
        // "2:x" has a usable row, yet the row must not move when the column is bad. "-4" is
        // refused and not raised to 1, unlike 0.
        go_to(h.view, text);
        EXPECT_EQ(selected(h.view), (std::set<guint>{0})) << text;
        EXPECT_EQ(current_text(h.view), "1") << text;
    }

    // Rows count as shown: sorted by id downwards, row 1 is id 1000.
    h.sort_by(0, GTK_SORT_DESCENDING);
    auto* sorted = CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(gtk_multi_selection_get_model(selection_of(h.view)));
    // The sort model may sort in steps. Until nothing is pending, the first row need not be id
    // 1000 yet.
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_data_grid_sort_model_get_pending(sorted); }, 30000));
    go_to(h.view, "1:1");
    EXPECT_EQ(selected(h.view), (std::set<guint>{0}));
    // Position 0 was selected before the sort as well, so only the text shows that the jump
    // followed the new order: it was "1" and is now "1000".
    EXPECT_EQ(current_text(h.view), "1000");
    // The cell actions then work on that cell.
    qgrid::run_data_grid_action("copy_directly", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(gtk_widget_get_primary_clipboard(GTK_WIDGET(h.view))), "1000");
}

TEST(DataGridActions, GotoCellBringsTheColumnIntoView) {
    Harness h;
    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i) names.push_back("a rather long column " + std::to_string(i));
    Columns columns;
    // names is complete and no longer changes, so the pointers handed over here stay valid while
    // the model is built.
    for (const auto& name : names) columns.push_back({name.c_str(), kString});
    // Each text is "row.column", counted from 1, so "2.30" identifies a single cell.
    std::vector<std::vector<std::optional<std::string>>> rows(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c <= 30; ++c) rows[r].push_back(std::to_string(r + 1) + "." + std::to_string(c));
    auto model = model_of(columns, rows);
    h.load(model.get());
    GtkColumnView* grid = grid_of(h.view);
    GtkAdjustment* horizontal = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(grid));
    // Laid out, the columns are far wider than the window.
    ASSERT_TRUE(spin_until([&] {
        // Before the layout the page size is 0, and then nearly any width would be more than twice
        // the page. The first condition rules that out.
        double page = gtk_adjustment_get_page_size(horizontal);
        return page > 0 && gtk_adjustment_get_upper(horizontal) > 2 * page;
    }));

    // The cell of row 2, column 30 lies within the grid once it has been gone to.
    auto row = item(G_LIST_MODEL(model.get()), 1);
    // True when the cell has a widget and both its left and right edges lie within the grid's
    // width. Cells scrolled away may have no widget or no bounds relative to the grid, and both
    // count as not shown.
    auto shown = [&](gint column) {
        auto* cell = cell_of(h.view, row.get(), column);
        graphene_rect_t bounds;
        if (!cell || !gtk_widget_compute_bounds(GTK_WIDGET(cell), GTK_WIDGET(grid), &bounds)) return false;
        return bounds.origin.x >= 0 && bounds.origin.x + bounds.size.width <= gtk_widget_get_width(GTK_WIDGET(grid));
    };
    // Index 29 is column 30. It has to be out of view first, or the check after the jump would
    // prove nothing.
    EXPECT_FALSE(shown(29));
    go_to(h.view, "2:30");
    EXPECT_EQ(selected(h.view), (std::set<guint>{1}));
    EXPECT_EQ(current_text(h.view), "2.30");
    EXPECT_GT(gtk_adjustment_get_value(horizontal), 0.0);
    // The scroll position has already changed when go_to returns, but the cell takes its new place
    // only at the next layout, so this is waited for.
    EXPECT_TRUE(spin_until([&] { return shown(29); }));
    go_to(h.view, "2:1");
    // Column 1 starts at the left edge, so bringing it into view means going back to exactly 0.
    EXPECT_EQ(gtk_adjustment_get_value(horizontal), 0.0);
    EXPECT_TRUE(spin_until([&] { return shown(0); }));
}
