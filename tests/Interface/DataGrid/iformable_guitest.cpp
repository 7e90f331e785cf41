/*
 * These tests drive the form layout, where one row of the loaded model is shown as a list of
 * fields, one per column. A test loads a model, switches the layout by its toggle and works on the
 * field rows, whose order follows the columns. Control changes must reach the view's active row
 * and be recorded as edits, while filling the fields from a row must record none. The form is
 * built on its first showing and then kept, so field rows fetched once stay usable until it is
 * reset. Further tests cover read-only results and new rows whose cells are not set yet.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/DataGrid/iformable.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Widgets/date_time_picker.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "tests/Interface/DataGrid/cell_test_support.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;
namespace cells = corvane::test::cells;

namespace {

constexpr Kind kInteger = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr Kind kText = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;

CorvaneInterfaceDataGridIFormable* formable(View* view) { return CORVANE_INTERFACE_DATA_GRID_IFORMABLE(view); }

// The list returns a new reference for each element, dropped at the end of the pass, so the result
// holds borrowed pointers. They stay valid while the form keeps its rows; a test that resets the
// form has to retain them first.
std::vector<GtkWidget*> rows_of(View* view) {
    std::vector<GtkWidget*> out;
    GeeArrayList* list = corvane_interface_data_grid_iformable_get_elements(formable(view));
    for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
        auto w = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        out.push_back(w.get());
    }
    return out;
}

// Serves the layout toggles and the cell viewer's toggles alike, since both are toggle buttons
// told apart by tooltip.
void show_layout(View* view, const char* tooltip) {
    GtkWidget* toggle = find(GTK_WIDGET(view), [&](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0;
    });
    ASSERT_NE(toggle, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
}
void show_form(View* view) { show_layout(view, "Show data as form"); }

// Absent data is NULL and reads as 0, the same as column 0, so a match on 0 alone does not show
// that the data was set.
int index_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "COLUMN.INDEX")); }
int type_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "COLUMN.TYPE")); }

// Switch and entry rows are their own editors. The switch row has to be tested before the action
// row, because it is an action row too and would otherwise yield its activatable widget. Other
// action rows point to their editor that way, and a plain list row holds it as its child.
GtkWidget* editor_of(GtkWidget* row) {
    if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(row) || ADW_IS_ENTRY_ROW(row)) return row;
    if (ADW_IS_ACTION_ROW(row)) return adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row));
    return gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(row));
}

// The kinds of field the form can offer, as seen from outside. Other stands for a row that fits
// none of them and is expected for no column, so it makes a comparison fail.
enum class Editor { Switch, Number, Text, Combo, Picker, Viewer, Other };

Editor editor_kind(GtkWidget* row) {
    if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(row)) return Editor::Switch;
    // Only the number purpose counts as Number; free form and the default purpose both come out as
    // Text.
    if (ADW_IS_ENTRY_ROW(row))
        return adw_entry_row_get_input_purpose(ADW_ENTRY_ROW(row)) == GTK_INPUT_PURPOSE_NUMBER ? Editor::Number
                                                                                                : Editor::Text;
    GtkWidget* editor = editor_of(row);
    // Compares the exact type, so a subclass of the combo box would not pass as Combo.
    if (ADW_IS_ACTION_ROW(row) && G_OBJECT_TYPE(editor) == GTK_TYPE_COMBO_BOX) return Editor::Combo;
    if (ADW_IS_ACTION_ROW(row) && G_OBJECT_TYPE(editor) == CORVANE_INTERFACE_WIDGETS_TYPE_DATE_TIME_PICKER)
        return Editor::Picker;
    if (editor && CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(editor)) return Editor::Viewer;
    return Editor::Other;
}

// The caller owns the returned date-time and has to unref it.
GDateTime* picked(GtkWidget* row) {
    return corvane_interface_widgets_date_time_picker_get_datetime(
        CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(editor_of(row)));
}

// True when no edit has left a trace. The dirty flag and the cache belong to the whole view; the
// version and the pre-edit copy belong to the row. On a row "COLUMN.ROW" holds that copy, while on
// a grid cell the same key holds the row shown.
bool clean(Harness& h, Row* row) {
    return !corvane_interface_data_grid_istorable_get_data_dirty(h.store()) && h.cache_size() == 0 &&
           corvane_providers_contracts_row_model_get_version(row) == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL &&
           !g_object_get_data(G_OBJECT(row), "COLUMN.ROW");
}

}  // namespace

TEST(IFormable, OneFittingEditorPerKind) {
    Harness h;
    Columns columns;
    std::vector<std::string> names;
    // All names are made before the first c_str() is taken. Filling both lists in one loop would
    // let the vector move its strings as it grows and leave earlier column names dangling.
    for (int k = 0; k <= 36; k++) names.push_back("c" + std::to_string(k));
    for (int k = 0; k <= 36; k++) columns.push_back({names[size_t(k)].c_str(), Kind(k)});
    // The model has no rows, which shows that the fields are built from the columns alone.
    h.load(model_of(columns, {}).get());
    EXPECT_FALSE(corvane_interface_data_grid_iformable_get_form_ready(formable(h.view)));
    show_form(h.view);
    EXPECT_TRUE(corvane_interface_data_grid_iformable_get_form_ready(formable(h.view)));

    // The expected editor by kind number. For example 10 falls in the range 3 to 10 and gives
    // Number, 15 matches no case and gives Text, and 21 is the last kind with a picker.
    auto expected = [](int k) {
        if (k == 2) return Editor::Switch;
        if ((k >= 3 && k <= 10) || k == 14 || k == 16 || k == 17) return Editor::Number;
        if (k == 11) return Editor::Combo;
        if (k >= 18 && k <= 21) return Editor::Picker;
        if (k == 30 || k == 31) return Editor::Viewer;
        return Editor::Text;  // 23 free form; the others (decimal and timestamp among them) the default purpose
    };
    auto rows = rows_of(h.view);
    // Stops the test here on a mismatch, since the loop below indexes `rows` by kind.
    ASSERT_EQ(rows.size(), columns.size());
    AdwPreferencesGroup* group = corvane_interface_data_grid_iformable_get_form(formable(h.view));
    for (int k = 0; k <= 36; k++) {
        GtkWidget* row = rows[size_t(k)];
        EXPECT_EQ(editor_kind(row), expected(k)) << "kind " << k;
        EXPECT_STREQ(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row)), names[size_t(k)].c_str());
        EXPECT_TRUE(gtk_widget_is_ancestor(row, GTK_WIDGET(group)));
        GtkWidget* editor = editor_of(row);
        // Row and editor both carry the column index, and the editor carries the kind too. For
        // switch and entry rows the two are the same widget.
        EXPECT_EQ(index_of(row), k);
        EXPECT_EQ(index_of(editor), k);
        EXPECT_EQ(type_of(editor), k);
    }
    // The binary editor is a viewer pane on its image viewer, 200 pixels high.
    GtkWidget* pane = editor_of(rows[30]);
    EXPECT_STREQ(corvane_interface_data_grid_cell_viewer_get_active(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(pane)), "image");
    int height = 0;
    gtk_widget_get_size_request(pane, nullptr, &height);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(gtk_widget_get_hexpand(pane));

    // Built once: another model and another visit to the form keep it.
    h.load(model_of({{"only", kText}}, {{"x"}}).get());
    show_layout(h.view, "Show data as table");
    show_form(h.view);
    EXPECT_EQ(rows_of(h.view).size(), columns.size());

    std::vector<Ref<GtkWidget>> kept;
    // Resetting drops the form's own references. These extra ones keep the widgets alive, so that
    // their missing parent can be read afterwards.
    for (GtkWidget* row : rows) kept.push_back(retain(row));
    corvane_interface_data_grid_iformable_reset_form(formable(h.view));
    EXPECT_FALSE(corvane_interface_data_grid_iformable_get_form_ready(formable(h.view)));
    EXPECT_TRUE(rows_of(h.view).empty());
    for (auto& row : kept) EXPECT_EQ(gtk_widget_get_parent(row.get()), nullptr);
}

TEST(IFormable, LoadingShowsTheRowWithoutMarkingItDirty) {
    Harness h;
    // The first row fills each column. The second is NULL for the flag, size, day, span and photo,
    // so moving to it has to empty those controls without that counting as an edit.
    auto model = model_of({{"flag", Kind(2)}, {"id", Kind(5)}, {"name", Kind(23)}, {"size", Kind(11)},
                           {"day", Kind(18)}, {"span", Kind(21)}, {"photo", Kind(30)}, {"price", Kind(15)}},
                          {{"true", "42", "first", "small", "2024-02-29", "01:02:03", "bytes", "3.25"},
                           {std::nullopt, "7", "second", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "1"}});
    h.load(model.get());
    show_form(h.view);
    auto first = item(G_LIST_MODEL(model.get()), 0);
    EXPECT_EQ(corvane_interface_data_grid_istorable_get_row_active(h.store()), first.get());
    // Gives change signals that arrive late the chance to run; without the wait, a wrongly
    // recorded edit could come after the check.
    spin_for(20);
    EXPECT_TRUE(clean(h, first.get()));

    auto rows = rows_of(h.view);
    EXPECT_TRUE(corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(rows[0])));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "42");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[2])), "first");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(editor_of(rows[3]))), -1);  // no items to match
    G_GNUC_END_IGNORE_DEPRECATIONS
    GDateTime* day = picked(rows[4]);
    // 29 February exists only in leap years, so a slip in day or month would show here.
    EXPECT_EQ(g_date_time_get_year(day), 2024);
    EXPECT_EQ(g_date_time_get_month(day), 2);
    EXPECT_EQ(g_date_time_get_day_of_month(day), 29);
    g_date_time_unref(day);
    // A time span is no date-time: no calendar shows another moment, the row shows the span's text.
    EXPECT_FALSE(gtk_widget_get_visible(editor_of(rows[5])));
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(rows[5])), text_at(first.get(), 5).c_str());
    EXPECT_EQ(gtk_editable_get_text(GTK_EDITABLE(rows[7])), text_at(first.get(), 7));

    // The form cursor loads the next row, NULLs among its values, without an edit either.
    click(h.view, "Move cursor down");
    auto second = item(G_LIST_MODEL(model.get()), 1);
    EXPECT_EQ(corvane_interface_data_grid_istorable_get_row_active(h.store()), second.get());
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[2])), "second");
    // A NULL flag shows as off. The switch was on for the first row, so it really changes here,
    // and that change must not be written back.
    EXPECT_FALSE(corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(rows[0])));
    spin_for(20);
    // Both rows are checked, because a control changed during the move could be written to the row
    // being left as well as to the one being entered.
    EXPECT_TRUE(clean(h, first.get()));
    EXPECT_TRUE(clean(h, second.get()));
}

TEST(IFormable, EditsAreWrittenIntoTheActiveRow) {
    Harness h;
    auto model = model_of({{"flag", Kind(2)}, {"id", Kind(5)}, {"size", Kind(11)}, {"day", Kind(18)}, {"data", Kind(31)}},
                          {{"false", "1", "a", "2024-01-01", "bytes"}});
    h.load(model.get());
    show_form(h.view);
    auto row = item(G_LIST_MODEL(model.get()), 0);
    auto rows = rows_of(h.view);

    // A switch writes at once, unlike the text fields below, which wait for the end of the edit.
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(rows[0]), true);
    EXPECT_EQ(text_at(row.get(), 0), "true");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE);
    // The first edit stores a copy of the row under this key before changing it. The pointer is
    // borrowed from the row and must not be unreferenced.
    auto* before = static_cast<Row*>(g_object_get_data(G_OBJECT(row.get()), "COLUMN.ROW"));
    ASSERT_NE(before, nullptr);  // the pre-edit copy
    EXPECT_EQ(text_at(before, 0), "false");
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    EXPECT_EQ(h.cache_size(), 1);

    // A typed text reaches the row when the field's edit ends, read whole as the column's kind: a
    // text the kind cannot take is refused beside the field and changes nothing.
    gtk_editable_set_text(GTK_EDITABLE(rows[1]), "12x");
    EXPECT_EQ(text_at(row.get(), 1), "1");
    g_signal_emit_by_name(rows[1], "entry-activated");
    EXPECT_EQ(text_at(row.get(), 1), "1");
    EXPECT_STREQ(corvane_interface_data_grid_data_grid_view_get_refusal(h.view), "“12x” is not a whole number");
    // The refused text is replaced by the stored one, so field and row agree again.
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "1");
    gtk_editable_set_text(GTK_EDITABLE(rows[1]), "12");
    g_signal_emit_by_name(rows[1], "entry-activated");
    EXPECT_EQ(text_at(row.get(), 1), "12");
    // An accepted edit clears the earlier refusal, which makes nullptr the mark of "nothing
    // refused".
    EXPECT_EQ(corvane_interface_data_grid_data_grid_view_get_refusal(h.view), nullptr);

    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkComboBox* combo = GTK_COMBO_BOX(editor_of(rows[2]));
    GtkTreeIter iter;
    // The combo starts without items, and an id that matches no item cannot become active, so
    // "large" goes into its model first. The first -1 appends the line; the last one ends the list
    // of column and value pairs.
    gtk_list_store_insert_with_values(GTK_LIST_STORE(gtk_combo_box_get_model(combo)), &iter, -1, 0, "large", -1);
    gtk_combo_box_set_active_id(combo, "large");
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(text_at(row.get(), 2), "large");

    // A picked day is stored as "%FT%H:%M:%S%z", which the value reads back as the same day.
    GDateTime* choice = g_date_time_new_local(2024, 3, 15, 0, 0, 0);
    corvane_interface_widgets_date_time_picker_set_datetime(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(editor_of(rows[3])),
                                                            choice);
    g_date_time_unref(choice);
    auto stored = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), 3));
    ASSERT_TRUE(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(stored.get()));
    // Used as a borrowed value that belongs to `stored`, so it is not unreferenced here, unlike
    // the result of picked().
    GDateTime* read = corvane_providers_contracts_value_date_time_get_itsvalue(
        CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(stored.get()));
    EXPECT_EQ(g_date_time_get_month(read), 3);
    EXPECT_EQ(g_date_time_get_day_of_month(read), 15);

    // The binary editor changes the value in place; the row records it.
    GtkWidget* pane = editor_of(rows[4]);
    GtkWidget* null_button = test::find_widget(pane, [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Set value as DBNull") == 0;
    });
    ASSERT_NE(null_button, nullptr);
    g_signal_emit_by_name(null_button, "clicked");
    EXPECT_EQ(text_at(row.get(), 4), "<null>");
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(row.get(), 4));
    // Edits in several columns have gone into one row, and the cache still counts 1: it counts
    // rows, not cells.
    EXPECT_EQ(h.cache_size(), 1);
}

// The form opens on the row selected in the table, in a read-only result and an editable grid alike.
TEST(IFormable, TheFormOpensOnTheSelectedRow) {
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        // Each pass gets its own window and view, so the form built for one mode is not reused in
        // the other.
        Harness h(editable, "cache");
        auto model = model_of({{"id", kInteger}, {"name", kText}}, {{"1", "one"}, {"2", "two"}, {"3", "three"}});
        h.load(model.get());
        h.sort_by(0, GTK_SORT_DESCENDING);
        // Sorting descending shows three, two, one, so position 1 is "two" and position 0, used
        // further down, is "three". The model's own order would put "one" at position 0.
        h.select({1});  // "two", shown second
        show_form(h.view);
        auto rows = rows_of(h.view);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "two");
        // Back to the table, another row, and the form again.
        show_layout(h.view, "Show data as table");
        h.select({0});
        show_form(h.view);
        // `rows` was fetched before the trip to the table. The form keeps its widgets, so the same
        // field must now show the newly selected row.
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "three");
        spin_for(20);
        EXPECT_EQ(h.cache_size(), 0);  // opening on a row is no edit
    }
}

// A read-only result's form shows the row and takes no edit: no field can be typed into or switched.
TEST(IFormable, AReadOnlyFormEditsNothing) {
    Harness h(false);
    auto model = model_of({{"flag", Kind(2)}, {"id", Kind(5)}, {"name", Kind(23)}, {"day", Kind(18)}, {"photo", Kind(30)}},
                          {{"true", "42", "first", "2024-02-29", "bytes"}});
    h.load(model.get());
    show_form(h.view);
    auto rows = rows_of(h.view);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[2])), "first");
    // The entry rows stay sensitive as far as this test is concerned; what it asks is that their
    // text cannot be edited.
    for (GtkWidget* row : {rows[1], rows[2]}) EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(row)));
    EXPECT_FALSE(gtk_widget_is_sensitive(editor_of(rows[3])));  // the date picker
    // The row wraps a GtkSwitch, and it is this inner switch that must be insensitive for a click
    // to do nothing.
    GtkWidget* toggle = test::find_widget(rows[0], [](GtkWidget* w) { return GTK_IS_SWITCH(w); });
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(gtk_widget_is_sensitive(toggle));
    // The pane for binary data is blocked by its own read-only state, not by a check on its
    // sensitivity.
    auto* pane = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(editor_of(rows[4]));
    EXPECT_TRUE(corvane_interface_data_grid_cell_viewer_get_read_only(pane));
    auto row = item(G_LIST_MODEL(model.get()), 0);
    EXPECT_EQ(text_at(row.get(), 2), "first");
    EXPECT_TRUE(clean(h, row.get()));
}

// A new row's cells the user has not set hold no value: the form shows none (its switches and pickers
// say that the server fills them) and the text viewer starts from nothing, until the user sets one.
TEST(SeenAsStored, ANewRowsFormAndCellViewerShowNoValue) {
    Harness h(true, "cache");
    auto model = model_of({{"flag", Kind(2)}, {"id", Kind(5)}, {"name", Kind(23)}, {"day", Kind(18)}},
                          {{"true", "42", "first", "2024-02-29"}});
    h.load(model.get());
    corvane_interface_data_grid_istorable_append(h.store());
    // The model was loaded with one row, so the appended one is at index 1. The grid is not
    // sorted, so position 1 below selects the same row.
    auto fresh = item(G_LIST_MODEL(model.get()), 1);

    h.select({1});
    show_layout(h.view, "View data as text");
    GtkWidget* code = find(GTK_WIDGET(h.view), [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); });
    ASSERT_NE(code, nullptr);
    CString viewer(corvane_interface_editor_code_view_get_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(code)));
    // An unset cell reads as an empty text here, not as the "(Null)" the viewer shows for a value
    // set to null.
    EXPECT_STREQ(viewer.get(), "");  // column 0 of the new row
    show_layout(h.view, "Hide cell viewer");

    show_form(h.view);
    // The form opens on the selected row. If another row were active, the fields below would show
    // stored values, so the test stops here on a mismatch.
    ASSERT_EQ(corvane_interface_data_grid_istorable_get_row_active(h.store()), fresh.get());
    auto rows = rows_of(h.view);
    ASSERT_EQ(rows.size(), 4u);
    // A switch is either on or off and cannot look empty, so its row says "(Default)" in the
    // subtitle, and the picker's row does the same. The entry rows between them can simply stay
    // blank.
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(rows[0])), "(Default)");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[2])), "");
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(rows[3])), "(Default)");

    // Setting the switch gives the cell a value of its own, which ends the default: the text is
    // stored, the cell counts as edited and the subtitle goes away.
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(rows[0]), TRUE);
    EXPECT_EQ(text_at(fresh.get(), 0), "true");
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(fresh.get(), 0));
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(rows[0])), "");

    // A stored row shows its values and says nothing of defaults.
    click(h.view, "Move cursor up");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(rows[1])), "42");
    // The same row widget said "(Default)" for the new row, so moving the cursor has to clear the
    // subtitle as well as load the date.
    EXPECT_STREQ(adw_action_row_get_subtitle(ADW_ACTION_ROW(rows[3])), "");
}
