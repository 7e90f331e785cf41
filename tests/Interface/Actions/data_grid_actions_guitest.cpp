#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Interface/Actions/data_grid_actions.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;
namespace qgrid = corvane::quillet::grid;

namespace {

constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;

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

std::set<guint> selected(View* view) {
    std::set<guint> out;
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(selection_of(view)));
    for (guint i = 0; i < 10; ++i)
        if (gtk_bitset_contains(set, i)) out.insert(i);
    gtk_bitset_unref(set);
    return out;
}

}  // namespace

TEST(DataGridActions, GroupOfSixtyThreeActionsThatNeedAGrid) {
    auto group = adopt(corvane_interface_actions_data_grid_actions_new());
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(group.get());
    EXPECT_STREQ(corvane_interface_actions_actions_base_get_name(base), "datagrid");
    GActionGroup* actions = G_ACTION_GROUP(corvane_interface_actions_actions_base_get_group(base));
    StrV names(g_action_group_list_actions(actions));
    EXPECT_EQ(g_strv_length(names.get()), 63u);
    for (const char* name : {"insert_row", "copy_as_table", "value_guid_raw", "value_url_decode", "goto_cell"}) {
        EXPECT_TRUE(g_action_group_has_action(actions, name)) << name;
        EXPECT_TRUE(g_action_group_get_action_enabled(actions, name)) << name;
    }
    // No workspace, no worksheet: nothing happens.
    for (char** n = names.get(); *n; ++n) g_action_group_activate_action(actions, *n, nullptr);
    spin_for(10);
}

TEST(DataGridActions, RowsAndSelection) {
    Harness h(true, "cache");
    auto model = model_of({{"id", kInt32}, {"name", kString}}, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    h.load(model.get());
    ASSERT_TRUE(qgrid::run_data_grid_action("insert_row", h.view, nullptr, nullptr));
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model.get())), 4u);
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(item(G_LIST_MODEL(model.get()), 3).get()), kInsert);
    h.select({1, 2});
    qgrid::run_data_grid_action("insert_row", h.view, nullptr, nullptr);
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 1), (std::vector<std::string>{"a", "", "b", "c", ""}));

    h.select({0, 2});
    qgrid::run_data_grid_action("select_inverse", h.view, nullptr, nullptr);
    EXPECT_EQ(selected(h.view), (std::set<guint>{1, 3, 4}));
    qgrid::run_data_grid_action("select_inverse", h.view, nullptr, nullptr);
    EXPECT_EQ(selected(h.view), (std::set<guint>{0, 2}));
    gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(selection_of(h.view)));
    qgrid::run_data_grid_action("select_inverse", h.view, nullptr, nullptr);
    EXPECT_EQ(selected(h.view).size(), 5u);

    h.select({0});
    qgrid::run_data_grid_action("copy_csv_all", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(gtk_widget_get_clipboard(GTK_WIDGET(h.view))), "id,name\n1,a\n");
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
    qgrid::run_data_grid_action("copy_upper", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(primary), "untouched");

    type_into(h.view, row.get(), 1, "Mixed Case");
    qgrid::run_data_grid_action("copy_upper", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(primary), "MIXED CASE");
    qgrid::run_data_grid_action("value_lower", h.view, nullptr, nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "mixed case");

    qgrid::run_data_grid_action("value_guid_raw", h.view, nullptr, nullptr);
    std::string raw = clipboard(regular);
    EXPECT_EQ(raw.size(), 36u);
    EXPECT_TRUE(g_uuid_string_is_valid(raw.c_str()));
    EXPECT_EQ(text_at(row.get(), 1), CString(g_ascii_strup(raw.c_str(), -1)).get());
    qgrid::run_data_grid_action("value_guid", h.view, nullptr, nullptr);
    std::string braced = clipboard(regular);
    EXPECT_EQ(braced.size(), 38u);
    EXPECT_EQ(braced.front(), '{');

    qgrid::run_data_grid_action("value_timestamp", h.view, nullptr, nullptr);
    std::string when = clipboard(regular);
    EXPECT_EQ(when.size(), 19u);  // "YYYY-MM-DD HH:MM:SS", not a number of seconds
    EXPECT_EQ(when[4], '-');
    EXPECT_TRUE(g_ascii_isdigit(text_at(row.get(), 1)[0]));

    qgrid::run_data_grid_action("value_null", h.view, nullptr, nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "<null>");
    qgrid::run_data_grid_action("copy_directly", h.view, nullptr, nullptr);
    EXPECT_EQ(clipboard(primary), "NULL");
    // Transforms leave values that are no text alone.
    qgrid::run_data_grid_action("value_upper", h.view, nullptr, nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "<null>");
}
