/*
 * Drives the whole data grid view through a test harness: it loads small tables, types into cells,
 * clicks toolbar buttons, answers dialogs and uses the real clipboard. The view doesn't save or
 * fetch pages itself; it emits signals that ask its owner to, so the tests count those signals and
 * play the owner by loading a model or setting the page info. Many tests compare the model's own
 * order with the order shown under a sort, since edits are made in one and selected in the other.
 * Work that finishes in the main loop is waited for by spinning it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brennic/Helpers/database_helper.hpp"
#include "Interface/DataGrid/icopyable.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/DataGrid/sort_model.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::grid;

namespace {

constexpr auto kInt32 = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
constexpr auto kString = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
constexpr auto kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr auto kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr auto kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;

// Five rows whose ids are out of order, with letters that follow the ids (1 is a, 5 is e). A row's
// place in the model thus differs from its place under a sort by id for most rows, and a mix-up of
// the two shows in the texts.
Ref<Table> people() {
    return model_of({{"id", kInt32}, {"name", kString}},
                    {{"5", "e"}, {"1", "a"}, {"4", "d"}, {"2", "b"}, {"3", "c"}});
}

// Counts of the view's signals.
struct Signals {
    int saves = 0, changes = 0;
    std::vector<int> pages;
    std::vector<std::string> modes;
    // The handlers capture this, so the object must not be copied or moved, and it has to exist
    // before the step whose signals a test counts.
    explicit Signals(View* view) {
        on(view, "save-request", [this](View*) { ++saves; });
        on(view, "data-changed", [this](View*) { ++changes; });
        on(view, "page-request", [this](View*, gint page) { pages.push_back(page); });
        on(view, "mode-request", [this](View*, const char* mode) { modes.emplace_back(mode); });
    }
};

std::vector<std::string> classes_of(GtkWidget* w) {
    std::vector<std::string> out;
    // GTK returns a newly allocated list, which is freed here after its strings are copied. The
    // order is kept, and the tests compare it.
    char** list = gtk_widget_get_css_classes(w);
    for (char** c = list; c && *c; ++c) out.emplace_back(*c);
    g_strfreev(list);
    return out;
}

// The grid's Paste of what the clipboard holds, waited for.
void paste_clipboard(View* view) {
    bool done = false;
    corvane_interface_data_grid_data_grid_view_rows_new_and_paste(
        view, [](GObject* source, GAsyncResult* result, gpointer data) {
            // The finish call hands over a reference to the last row; adopting it releases it when
            // the callback ends.
            Ref<Row> last = adopt(corvane_interface_data_grid_data_grid_view_rows_new_and_paste_finish(
                CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(source), result));
            *static_cast<bool*>(data) = true;
        },
        &done);
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on after a
    // timeout.
    ASSERT_TRUE(spin_until([&] { return done; }));
}

void paste(View* view, const char* text) {
    // Setting plain text replaces all the clipboard held, including rows copied earlier in the
    // grid's own format, so this paste can work from the text alone.
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(view)), text);
    paste_clipboard(view);
}

std::string clipboard_text(View* view) {
    std::string text;
    bool done = false;
    // The C callback takes a single pointer, so the addresses of the text and of the flag travel
    // together in a heap pair, which the callback deletes.
    auto* out = new std::pair<std::string*, bool*>(&text, &done);
    gdk_clipboard_read_text_async(gtk_widget_get_clipboard(GTK_WIDGET(view)), nullptr,
                                  [](GObject* s, GAsyncResult* r, gpointer d) {
                                      auto* o = static_cast<std::pair<std::string*, bool*>*>(d);
                                      CString value(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(s), r, nullptr));
                                      *o->first = str_or(value.get());
                                      *o->second = true;
                                      delete o;
                                  },
                                  out);
    spin_until([&] { return done; });
    return text;
}

}  // namespace

TEST(DataGridView, InitializeTakesTheSubmitModeAndShowsTheEditControls) {
    Harness h(true, "cache");
    GtkWidget* toolbar = corvane_interface_data_grid_data_grid_view_get_toolbar(h.view);
    ASSERT_TRUE(CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(toolbar));
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_style(CORVANE_INTERFACE_WIDGETS_TOOLBAR(toolbar)),
              CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH);
    EXPECT_EQ(corvane_interface_widgets_toolbar_get_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(toolbar)), GTK_ICON_SIZE_LARGE);
    EXPECT_STREQ(corvane_interface_data_grid_data_grid_view_get_mode(h.view), "cache");
    EXPECT_TRUE(gtk_widget_get_visible(button(h.view, "Append row")));
    EXPECT_EQ(classes_of(corvane_interface_data_grid_data_grid_view_get_toolbar(h.view)),
              (std::vector<std::string>{"slimbar", "toolbar-box-normal"}));
    // The mode button took the chosen toggle's tooltip.
    EXPECT_NE(button(h.view, "Save data in cache and sync batchly"), nullptr);

    // A second view, made read-only, must still take its mode, while it hides the controls that
    // edit and wears another toolbar class.
    Harness ro(false, "transaction");
    EXPECT_STREQ(corvane_interface_data_grid_data_grid_view_get_mode(ro.view), "transaction");
    EXPECT_FALSE(gtk_widget_get_visible(button(ro.view, "Append row")));
    EXPECT_EQ(classes_of(corvane_interface_data_grid_data_grid_view_get_toolbar(ro.view)),
              (std::vector<std::string>{"slimbar", "toolbar-box-readonly"}));
}

TEST(DataGridView, ContextMenuOfEditableAndReadOnlyGrids) {
    // Collects the action names of the grid's context menu depth first, following sections and
    // submenus, so the first name is that of the topmost entry. The list is empty when the grid
    // has no menu.
    auto actions_of = [](View* view) {
        std::vector<std::string> names;
        GtkWidget* pop = find(GTK_WIDGET(grid_of(view)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); });
        if (!pop) return names;
        // A std::function, since the lambda has to call itself by name for nested menus.
        std::function<void(GMenuModel*)> walk = [&](GMenuModel* menu) {
            for (gint i = 0; i < g_menu_model_get_n_items(menu); ++i) {
                // Stays null for an item that only links to a section or submenu; g_free accepts
                // that.
                gchar* action = nullptr;
                if (g_menu_model_get_item_attribute(menu, i, "action", "s", &action)) names.emplace_back(action);
                g_free(action);
                for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU})
                    if (auto sub = adopt(g_menu_model_get_item_link(menu, i, link))) walk(sub.get());
            }
        };
        walk(gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(pop)));
        return names;
    };
    Harness editable(true);
    auto content = actions_of(editable.view);
    EXPECT_EQ(content.size(), 23u);
    EXPECT_EQ(content.front(), "datagrid.insert_row");
    Harness readonly(false);
    auto query = actions_of(readonly.view);
    // The 23 actions of the editable grid less the four that change rows, which are listed below.
    EXPECT_EQ(query.size(), 19u);
    for (const char* gone : {"datagrid.insert_row", "datagrid.clone_row", "datagrid.delete_rows", "datagrid.paste_rows"})
        EXPECT_EQ(std::count(query.begin(), query.end(), gone), 0) << gone;
}

// In live mode a row's changes are asked to be saved when editing moves on to another row. Typing
// in a asks nothing, typing in b asks once, for a, and a second cell of b asks nothing more.
TEST(DataGridView, EditingInLiveModeAsksToSaveOnceWhenTheRowChanges) {
    Harness h(true, "live");
    auto model = people();
    h.load(model.get());
    Signals s(h.view);
    auto a = item(G_LIST_MODEL(model.get()), 0), b = item(G_LIST_MODEL(model.get()), 1);
    type_into(h.view, a.get(), 1, "first");
    EXPECT_EQ(s.saves, 0);  // no row was active before
    type_into(h.view, b.get(), 1, "second");
    EXPECT_EQ(s.saves, 1);
    type_into(h.view, b.get(), 0, "11");
    EXPECT_EQ(s.saves, 1);  // same row
    EXPECT_EQ(text_at(a.get(), 1), "first");
    EXPECT_EQ(text_at(b.get(), 0), "11");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(b.get()), kUpdate);
    // Three edits touched two rows. The second edit of b must not add another copy, or the first
    // one would no longer be the only record of the row before editing.
    EXPECT_EQ(h.cache_size(), 2);  // one pre-edit copy per row
    EXPECT_GT(s.changes, 0);
    EXPECT_TRUE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    EXPECT_EQ(classes_of(corvane_interface_data_grid_data_grid_view_get_toolbar(h.view)),
              (std::vector<std::string>{"slimbar", "toolbar-box-changing"}));
}

TEST(DataGridView, EditingInCacheModeSavesOnlyOnSave) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    Signals s(h.view);
    type_into(h.view, item(G_LIST_MODEL(model.get()), 0).get(), 1, "x");
    type_into(h.view, item(G_LIST_MODEL(model.get()), 1).get(), 1, "y");
    EXPECT_EQ(s.saves, 0);
    click(h.view, "Save changes");
    // Two changed rows make one request: the owner is asked once for the whole batch.
    EXPECT_EQ(s.saves, 1);
}

TEST(DataGridView, DiscardAsksThenForgetsTheChanges) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    Signals s(h.view);
    auto row = item(G_LIST_MODEL(model.get()), 2);
    type_into(h.view, row.get(), 1, "changed");
    ASSERT_EQ(h.cache_size(), 1);

    click(h.view, "Discard changes");
    ASSERT_TRUE(answer(1));  // "No"
    // Gives the main loop time to run a discard that should not happen, so that the checks below
    // would catch it.
    spin_for(20);
    EXPECT_EQ(h.cache_size(), 1);
    EXPECT_TRUE(s.pages.empty());

    click(h.view, "Discard changes");
    ASSERT_TRUE(answer(2));  // "Yes"
    ASSERT_TRUE(spin_until([&] { return !s.pages.empty(); }));
    // Discarding asks the owner for the current page again.
    EXPECT_EQ(s.pages, std::vector<int>{1});
    EXPECT_EQ(h.cache_size(), 0);
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    EXPECT_EQ(classes_of(corvane_interface_data_grid_data_grid_view_get_toolbar(h.view)),
              (std::vector<std::string>{"slimbar", "toolbar-box-normal"}));
    // The owner reloads the page: the stored values show again.
    auto fresh = people();
    // A fresh model stands in for the owner's reload, so the old text can only come from the new
    // data.
    h.load(fresh.get());
    EXPECT_EQ(text_at(item(h.shown(), 2).get(), 1), "d");

    // A clean view refreshes without asking.
    click(h.view, "Refresh data");
    // The request is there as soon as the click returns, with no dialog to answer first.
    EXPECT_EQ(s.pages, (std::vector<int>{1, 1}));
}

// A read-only grid (a query's result) does not enter editing: a typed value would be shown and
// never saved. Double clicks and start_editing make no editor; the row stays as it was.
TEST(DataGridView, ReadOnlyGridDoesNotEnterEditing) {
    Harness h(false);
    auto model = people();
    h.load(model.get());
    Signals s(h.view);
    auto row = item(G_LIST_MODEL(model.get()), 0);
    auto* cell = cell_of(h.view, row.get(), 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(corvane_interface_data_grid_grid_cell_get_editable(cell));
    // The double click is made by emitting "pressed" on the cell's own click gestures with a press
    // count of two, so the cell's real handler runs without any pointer input.
    auto controllers = adopt(gtk_widget_observe_controllers(GTK_WIDGET(cell)));
    for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); i++) {
        auto c = adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
        if (GTK_IS_GESTURE_CLICK(c.get())) g_signal_emit_by_name(c.get(), "pressed", 2, 2.0, 2.0);  // a double click
    }
    EXPECT_EQ(corvane_interface_data_grid_grid_cell_get_editor(cell), nullptr);
    // The direct way into editing must refuse as well, not just the gesture.
    EXPECT_EQ(corvane_interface_data_grid_grid_cell_start_editing(cell), nullptr);
    EXPECT_EQ(text_at(row.get(), 1), "e");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(row.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
    EXPECT_EQ(s.changes, 0);
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    // The cells of an editable grid edit.
    Harness editable(true, "cache");
    auto other = people();
    editable.load(other.get());
    auto first = item(G_LIST_MODEL(other.get()), 0);
    // The counterpart to the check above: without it, cells that were never editable would pass
    // the whole test.
    auto* editable_cell = cell_of(editable.view, first.get(), 1);
    ASSERT_NE(editable_cell, nullptr);
    EXPECT_TRUE(corvane_interface_data_grid_grid_cell_get_editable(editable_cell));
}

TEST(DataGridView, PasteOfSeveralLinesSwitchesLiveToCacheMode) {
    Harness h(true, "live");
    auto model = people();
    h.load(model.get());
    Signals s(h.view);
    // One line leaves live mode alone. With nothing selected it becomes a new row at the end, so
    // five rows become six.
    paste(h.view, "7\tg");
    EXPECT_STREQ(corvane_interface_data_grid_data_grid_view_get_mode(h.view), "live");
    EXPECT_TRUE(s.modes.empty());
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model.get())), 6u);

    // Two lines are too many for saving row by row, so the view changes its mode and tells the
    // owner through mode-request. The two new rows bring the count from six to eight.
    paste(h.view, "8\th\r\n9\ti");
    EXPECT_STREQ(corvane_interface_data_grid_data_grid_view_get_mode(h.view), "cache");
    EXPECT_EQ(s.modes, std::vector<std::string>{"cache"});
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model.get())), 8u);
    auto last = item(G_LIST_MODEL(model.get()), 7);
    EXPECT_EQ(text_at(last.get(), 0), "9");
    EXPECT_EQ(text_at(last.get(), 1), "i");
    EXPECT_EQ(text_at(item(G_LIST_MODEL(model.get()), 6).get(), 1), "h");  // no carriage return kept
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(last.get()), kInsert);
}

TEST(DataGridView, PasteWritesTheSelectedRowsThenNewOnes) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    // The rows are selected out of order on purpose. The paste goes by position, so the first line
    // lands in row 1 and the second in row 3.
    h.select({3, 1});
    paste(h.view, "10\tj\n20\tk");
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 0), (std::vector<std::string>{"5", "10", "4", "20", "3"}));

    h.select({0});
    paste(h.view, "30\tl\n40\tm\n");  // ends with a newline, as most programs copy rows: it makes no row of its own
    // Only one row is selected, so the first line overwrites row 0 and the second becomes a new
    // row right after it, at position 1, pushing the others down: five rows become six.
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 0), (std::vector<std::string>{"30", "40", "10", "4", "20", "3"}));
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(item(G_LIST_MODEL(model.get()), 1).get()), kInsert);
}

// The heading of the message note shown now, which is then closed; empty when none shows.
std::string take_note(int wait_ms = 2000) {
    // Stays null when no visible message dialog turns up within the wait, which is how a test
    // proves that no note was shown.
    AdwMessageDialog* dialog = nullptr;
    spin_until([&] {
        GListModel* tops = gtk_window_get_toplevels();
        for (guint i = 0; i < g_list_model_get_n_items(tops); ++i) {
            // The list hands out a reference that is dropped at the end of each round. The plain
            // pointer kept in dialog stays usable because GTK holds its toplevel windows until
            // they are destroyed.
            auto w = adopt(static_cast<GObject*>(g_list_model_get_item(tops, i)));
            if (ADW_IS_MESSAGE_DIALOG(w.get()) && gtk_widget_get_visible(GTK_WIDGET(w.get()))) dialog = ADW_MESSAGE_DIALOG(w.get());
        }
        return dialog != nullptr;
    }, wait_ms);
    if (!dialog) return "";
    // The heading belongs to the dialog, so it is copied before the window is destroyed.
    std::string heading = adw_message_dialog_get_heading(dialog);
    gtk_window_destroy(GTK_WINDOW(dialog));
    // Lets the closing finish, so the next call doesn't pick up the same dialog again.
    spin_for(20);
    return heading;
}

TEST(DataGridView, PasteAndCellSettersRefuseTextTheColumnCantTake) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    h.select({0});
    // One field the id column can't read stops the whole paste: nothing lands, nothing is marked.
    paste(h.view, "8\tx\n7x\ty\n9\tz");
    EXPECT_EQ(take_note(), "Nothing was pasted: line 2, column “id”: “7x” is not a whole number");
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 0), (std::vector<std::string>{"5", "1", "4", "2", "3"}));
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 1), (std::vector<std::string>{"e", "a", "d", "b", "c"}));
    EXPECT_FALSE(corvane_interface_data_grid_istorable_get_data_dirty(h.store()));
    paste(h.view, "8\tx");
    // No note is expected, so the whole wait is spent; it is short for that reason.
    EXPECT_EQ(take_note(300), "");
    EXPECT_EQ(text_at(item(G_LIST_MODEL(model.get()), 0).get(), 0), "8");

    // The cell setters (an empty value, a transform) are read the same way.
    ASSERT_TRUE(corvane_interface_data_grid_data_grid_view_goto_cell(h.view, 1, 0));
    auto second = item(G_LIST_MODEL(model.get()), 1);
    // Kept to show that a refused value leaves the row's version as it was, whatever that is.
    auto version = corvane_providers_contracts_row_model_get_version(second.get());
    corvane_interface_data_grid_data_grid_view_update_cell_value(h.view, "");
    // The empty text is refused for a number column instead of becoming 0 or NULL.
    EXPECT_EQ(take_note(), "“” is not a whole number");
    EXPECT_EQ(text_at(second.get(), 0), "1");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(second.get()), version);
    corvane_interface_data_grid_data_grid_view_update_cell_value(h.view, "12");
    EXPECT_EQ(text_at(second.get(), 0), "12");

    // What a paste takes is stored as the column reads it: "yes" and "off" are booleans as the server
    // reads them, not false for anything but "true".
    Harness flags(true, "cache");
    auto switches = model_of({{"id", kInt32}, {"on", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN}}, {{"1", "false"}});
    flags.load(switches.get());
    flags.select({0});
    // One row is selected, so the first line overwrites it and the other two make new rows. The
    // words come back as true and false, which shows that the value read is stored and not the
    // text typed.
    paste(flags.view, "1\tyes\n2\tOFF\n3\tt");
    EXPECT_EQ(take_note(300), "");
    EXPECT_EQ(column_texts(G_LIST_MODEL(switches.get()), 1), (std::vector<std::string>{"true", "false", "true"}));
}

// Rows copied in one grid and pasted into another land as they were: the empty text apart from NULL,
// bytes as bytes, a text with a tab in it whole. Copied rows the clipboard holds in another shape
// (not whole, nested without end) are passed over for the clipboard's text.
TEST(DataGridView, PasteTakesCopiedRowsWholeAndOnlyWhenWhole) {
    constexpr auto kBinary = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY;
    const Columns columns{{"id", kInt32}, {"name", kString}, {"data", kBinary}};
    Harness from(true, "cache");
    // Each row holds a hard case: an empty text, a NULL beside empty bytes, and a text with a tab
    // next to a NULL. In tab-separated text the tab would split the name into two fields, so the
    // rows survive only through the richer form on the clipboard.
    auto source = model_of(columns, {{"1", "", "AB"}, {"2", std::nullopt, ""}, {"3", "x\ty", std::nullopt}});
    from.load(source.get());
    from.select({0, 1, 2});
    corvane_interface_data_grid_icopyable_rows_copy_as_text(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(from.view));

    Harness to(true, "cache");
    // The target starts without rows, so each row found in it afterwards was made by the paste.
    auto target = model_of(columns, {});
    to.load(target.get());
    paste_clipboard(to.view);
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(target.get())), 3u);
    for (guint r = 0; r < 3; ++r) {
        auto copied = item(G_LIST_MODEL(source.get()), r), pasted = item(G_LIST_MODEL(target.get()), r);
        for (gint c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            auto a = adopt(corvane_providers_contracts_row_model_get_value_at(copied.get(), c));
            auto b = adopt(corvane_providers_contracts_row_model_get_value_at(pasted.get(), c));
            // Compared apart from the text below, so that a NULL that turned into an empty value
            // is caught by itself.
            EXPECT_EQ(CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(b.get()), CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(a.get()));
            CString x(corvane_brennic_helpers_database_helper_format_sql_value(columns[size_t(c)].second, a.get()));
            CString y(corvane_brennic_helpers_database_helper_format_sql_value(columns[size_t(c)].second, b.get()));
            EXPECT_STREQ(y.get(), x.get());
            EXPECT_TRUE(corvane_interface_data_grid_istorable_get_cell_edited(pasted.get(), c)) << "NULL is set, not left to a default";
        }
    }

    // Brackets nested a hundred thousand deep: a reader that recurses without a limit would run
    // out of stack on them.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& rows : {std::string("{\"rows\":[[{\"k\":5}]]}"), std::string("{\"rows\":[[{\"k\":30,\"x\":\"0\"}]]}"), deep}) {
        GValue text = G_VALUE_INIT;
        g_value_init(&text, G_TYPE_STRING);
        g_value_set_string(&text, "7\tq");
        Bytes bytes(g_bytes_new(rows.data(), rows.size()));
        // Both forms are offered at once, the text "7, tab, q" and the broken rows. The paste must
        // pass over the rows and write the text.
        GdkContentProvider* both[] = {gdk_content_provider_new_for_value(&text),
                                      gdk_content_provider_new_for_bytes("application/x-corvane-grid-rows+json", bytes.get())};
        g_value_unset(&text);
        // The union takes over the references to both providers, so only the union has to be
        // released here.
        auto provider = adopt(gdk_content_provider_new_union(both, 2));
        gdk_clipboard_set_content(gtk_widget_get_clipboard(GTK_WIDGET(to.view)), provider.get());
        // With a row selected the paste overwrites it, so the result can be read at position 0.
        to.select({0});
        paste_clipboard(to.view);
        EXPECT_EQ(text_at(item(G_LIST_MODEL(target.get()), 0).get(), 0), "7");
        EXPECT_EQ(text_at(item(G_LIST_MODEL(target.get()), 0).get(), 1), "q");
        // Puts other values into the row, so that the 7 and q expected in the next round can't be
        // left over from this one.
        paste(to.view, "1\tz");
    }
}

TEST(DataGridView, DeleteUnderASortRemovesTheSelectedRows) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    h.sort_by(0);
    ASSERT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Positions are those shown under the sort. In the model, b is at 3 and d at 2, so using the
    // shown positions there would remove a and b instead.
    h.select({1, 3});  // b and d
    corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(h.view);
    // Two rows go only once the user said yes to a question naming how many.
    EXPECT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    ASSERT_TRUE(answer(1));
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(G_LIST_MODEL(model.get())) == 3; }));
    EXPECT_EQ(column_texts(G_LIST_MODEL(model.get()), 1), (std::vector<std::string>{"e", "a", "c"}));
    EXPECT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"a", "c", "e"}));
    ASSERT_EQ(h.cache_size(), 2);
    // The order in the cache follows the shown positions: d was at 3 and b at 1. In the model it
    // is the other way round, with b lying after d.
    auto first = adopt(static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(h.cache()), 0)));
    auto second = adopt(static_cast<Row*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(h.cache()), 1)));
    EXPECT_EQ(text_at(first.get(), 1), "d");  // highest position first
    EXPECT_EQ(text_at(second.get(), 1), "b");
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(first.get()), kDelete);

    // Copies under the sort take the rows shown.
    h.select({0, 2});
    corvane_interface_data_grid_icopyable_rows_copy_as_text(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(h.view));
    EXPECT_EQ(clipboard_text(h.view), "1\ta\n5\te");
}

TEST(DataGridView, InsertAndCloneUnderASortGoInFrontOfTheShownRow) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    h.sort_by(0, GTK_SORT_DESCENDING);  // e d c b a
    // Position 1 is the one shown. The row there, d, is at 2 in the model, so the copy goes in at
    // 2 and the original moves to 3; the sort then shows the two side by side.
    corvane_interface_data_grid_istorable_row_new_and_clone(h.store(), 1);  // d
    auto model_rows = column_texts(G_LIST_MODEL(model.get()), 1);
    EXPECT_EQ(model_rows, (std::vector<std::string>{"e", "a", "d", "d", "b", "c"}));
    EXPECT_EQ(corvane_providers_contracts_row_model_get_version(item(G_LIST_MODEL(model.get()), 2).get()), kInsert);
    EXPECT_EQ(column_texts(h.shown(), 1), (std::vector<std::string>{"e", "d", "d", "c", "b", "a"}));
}

TEST(DataGridView, PagerRequestsClampedPages) {
    Harness h(true);
    Signals s(h.view);
    // 250 rows at 100 to a page make three pages, and the third is current: the label reads "3 /
    // 3" and the entry offers 1 to 3.
    corvane_interface_data_grid_data_grid_view_update_page_info(h.view, 250, 100, 3, 3);
    GtkWidget* number = find(GTK_WIDGET(h.view), [](GtkWidget* w) {
        return GTK_IS_MENU_BUTTON(w) && g_strcmp0(gtk_menu_button_get_label(GTK_MENU_BUTTON(w)), "3 / 3") == 0;
    });
    ASSERT_NE(number, nullptr);
    EXPECT_STREQ(gtk_widget_get_tooltip_text(number), "200-300 of 250 rows");
    auto* entry = GTK_ENTRY(find(number, [](GtkWidget* w) { return GTK_IS_ENTRY(w); }));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(gtk_entry_get_placeholder_text(entry), "1 ~ 3");

    click(h.view, "Go to next page");
    click(h.view, "Go to last page");
    click(h.view, "Go to first page");
    // Makes page 1 current, so that the click on "previous" has nowhere to go and must ask for
    // page 1, not 0.
    corvane_interface_data_grid_data_grid_view_update_page_info(h.view, 250, 100, 3, 1);
    click(h.view, "Go to previous page");
    GtkWidget* go = find(number, [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Go") == 0;
    });
    ASSERT_NE(go, nullptr);
    // Typed pages are brought into the range 1 to 3: 5 gives 3, 2 stays, and 0 with blanks around
    // it gives 1. Text that is no number, or none at all, gives 1 too.
    for (const char* typed : {"5", "2", " 0 ", "abc", ""}) {
        gtk_editable_set_text(GTK_EDITABLE(entry), typed);
        g_signal_emit_by_name(go, "clicked");
    }
    // The first four requests are from the buttons: next and last both give 3, first and previous
    // both give 1. The other five are from the entry, in the order typed.
    EXPECT_EQ(s.pages, (std::vector<int>{3, 3, 1, 1, 3, 2, 1, 1, 1}));
}

// "Last" ends on the last row, as Control+End does: in a result of one page it goes there without
// asking for the page again; from another page it asks for the last one and goes to its last row
// once that page shows.
TEST(DataGridView, LastEndsOnTheLastRow) {
    Harness h(true);
    Signals s(h.view);
    // The shown positions now selected, in rising order. GTK hands over a reference to the set, so
    // it is released after use.
    auto selected = [&] {
        std::vector<guint> out;
        GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(selection_of(h.view)));
        for (guint i = 0; i < g_list_model_get_n_items(h.shown()); i++)
            if (gtk_bitset_contains(set, i)) out.push_back(i);
        gtk_bitset_unref(set);
        return out;
    };
    auto model = people();
    h.load(model.get());
    corvane_interface_data_grid_data_grid_view_update_page_info(h.view, 5, 100, 1, 1);
    h.select({0});
    click(h.view, "Go to last page");
    EXPECT_TRUE(s.pages.empty()) << "the page is not asked for again";
    // Five rows end at position 4.
    EXPECT_TRUE(spin_until([&] { return selected() == std::vector<guint>{4}; })) << "the last row";

    // The view now stands on page 1 of 3 while still holding five rows, so going to the last row
    // here would end on the wrong page. It has to ask for page 3 first.
    corvane_interface_data_grid_data_grid_view_update_page_info(h.view, 250, 100, 3, 1);
    h.select({0});
    click(h.view, "Go to last page");
    EXPECT_EQ(s.pages, (std::vector<int>{3}));
    // The test answers as the owner would, by loading the rows and then setting the page info.
    // Only then can the view finish the jump it began with the click.
    auto last_page = people();
    h.load(last_page.get());
    corvane_interface_data_grid_data_grid_view_update_page_info(h.view, 250, 100, 3, 3);
    EXPECT_TRUE(spin_until([&] { return selected() == std::vector<guint>{4}; })) << "the last row of the last page";
}

TEST(DataGridView, CurrentCellValueCanBeReadAndReplaced) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    // Until a cell has become current there is no value to read, and the result is null.
    EXPECT_EQ(corvane_interface_data_grid_data_grid_view_query_cell_value(h.view), nullptr);
    auto row = item(G_LIST_MODEL(model.get()), 0);
    type_into(h.view, row.get(), 1, "e2");
    auto value = adopt(corvane_interface_data_grid_data_grid_view_query_cell_value(h.view));
    ASSERT_NE(value, nullptr);
    CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    EXPECT_STREQ(text.get(), "e2");
    // The text "(Null)" sets a real NULL instead of the word itself; text_at writes a NULL as
    // "<null>".
    corvane_interface_data_grid_data_grid_view_update_cell_value(h.view, "(Null)");
    EXPECT_EQ(text_at(row.get(), 1), "<null>");
    corvane_interface_data_grid_data_grid_view_update_cell_value(h.view, "E");
    EXPECT_EQ(text_at(row.get(), 1), "E");
    // The cell shows the new value.
    EXPECT_TRUE(spin_until([&] {
        // The cell is looked up again in each round, because the list may show the row in another
        // cell widget after an update.
        auto* cell = cell_of(h.view, row.get(), 1);
        return cell && g_strcmp0(corvane_interface_data_grid_grid_cell_get_text(cell), "E") == 0;
    }));
}

TEST(DataGridView, ModelsWithoutColumnsOrRows) {
    Harness h(true);
    auto nothing = adopt(corvane_providers_contracts_table_model_new());
    h.load(nothing.get());
    EXPECT_EQ(g_list_model_get_n_items(gtk_column_view_get_columns(grid_of(h.view))), 0u);
    // With no columns there is nothing to clone, delete or copy. These calls have no result to
    // check; they must simply return.
    corvane_interface_data_grid_istorable_row_new_and_clone(h.store(), -1);
    corvane_interface_data_grid_istorable_delete(h.store(), 0);
    corvane_interface_data_grid_icopyable_rows_copy_as_json(CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(h.view));
    auto empty = model_of({{"id", kInt32}}, {});
    h.load(empty.get());
    // A delete with no rows must do no harm either, and the append after it still makes exactly
    // one row in the empty table.
    corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(h.view);
    corvane_interface_data_grid_istorable_append(h.store());
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(empty.get())), 1u);
}

TEST(DataGridView, SqlCopiesUseTheKeyTheOwnerGives) {
    Harness h(true, "cache");
    auto model = people();
    h.load(model.get());
    auto* copyable = CORVANE_INTERFACE_DATA_GRID_ICOPYABLE(h.view);
    h.select({1});
    // A marker text: finding it again shows that the refused copy did not write or clear the
    // clipboard.
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(h.view)), "before");
    // No key known: refused with a note, the clipboard keeps what it held.
    corvane_interface_data_grid_icopyable_rows_copy_as_sql_delete(copyable, "public", "people");
    EXPECT_TRUE(answer(0));
    EXPECT_EQ(clipboard_text(h.view), "before");

    // The list of key columns ends with a null pointer, as GLib string arrays do.
    const gchar* keys[] = {"id", nullptr};
    corvane_interface_data_grid_data_grid_view_set_keys(h.view, keys);
    corvane_interface_data_grid_icopyable_rows_copy_as_sql_delete(copyable, "public", "people");
    // Only the key column is in the condition; without a key, name would have no place to be told
    // apart from it.
    EXPECT_EQ(clipboard_text(h.view), "DELETE FROM \"public\".\"people\" WHERE \"id\" = 1;\n");
    corvane_interface_data_grid_icopyable_rows_copy_as_sql_update(copyable, "public", "people");
    // The key is used to find the row and is left out of SET, so the copied statement can't change
    // it.
    EXPECT_EQ(clipboard_text(h.view), "UPDATE \"public\".\"people\" SET \"name\" = 'a' WHERE \"id\" = 1;\n");
    // Without a schema and a table nothing happens.
    corvane_interface_data_grid_icopyable_rows_copy_as_sql_insert(copyable, nullptr, "people");
    // The schema is missing, so the clipboard still holds the UPDATE from before.
    EXPECT_EQ(clipboard_text(h.view), "UPDATE \"public\".\"people\" SET \"name\" = 'a' WHERE \"id\" = 1;\n");
}

// A submenu longer than its menu ("Copy rows as…", twelve entries under nine) opens as a popover of
// its own, as tall as its entries: none is cut off.
TEST(DataGridView, ASubmenuLongerThanTheMenuShowsEveryEntry) {
    Harness h(false);
    auto model = people();
    h.load(model.get());
    GtkWidget* menu = find(GTK_WIDGET(grid_of(h.view)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); });
    ASSERT_TRUE(menu);
    gtk_popover_set_pointing_to(GTK_POPOVER(menu), nullptr);
    gtk_popover_popup(GTK_POPOVER(menu));
    // The submenu is placed beside the menu: the menu must have been placed on the screen first.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(menu) && Harness::on_a_monitor(menu); }));
    spin_for(300);
    GtkWidget* item = find(menu, [](GtkWidget* w) {
        // GtkModelButton is private to GTK and has no public type check, so the entry is found by
        // the name of its type.
        if (g_strcmp0(G_OBJECT_TYPE_NAME(w), "GtkModelButton") != 0) return false;
        gchar* text = nullptr;
        g_object_get(w, "text", &text, nullptr);
        bool match = g_strcmp0(text, "Copy rows as...") == 0;
        g_free(text);
        return match;
    });
    ASSERT_TRUE(item);
    // Emitting the signal opens the submenu without any pointer input.
    g_signal_emit_by_name(item, "clicked");
    GtkWidget* submenu = nullptr;
    ASSERT_TRUE(spin_until([&] {
        // The search starts at the menu, which is a popover and mapped too, so it has to be ruled
        // out.
        submenu = find(menu, [&](GtkWidget* w) { return w != menu && GTK_IS_POPOVER(w) && gtk_widget_get_mapped(w); });
        return submenu != nullptr;
    }));
    // Lets the submenu reach its final size before it is measured.
    spin_for(200);
    int natural = 0;
    // The height needed depends on the width, so it is asked for at the width the submenu really
    // has. A popover lower than that would cut off entries or scroll them.
    gtk_widget_measure(submenu, GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(submenu), nullptr, &natural, nullptr, nullptr);
    EXPECT_GE(gtk_widget_get_height(submenu), natural);
    int entries = 0;
    std::vector<GtkWidget*> buttons;
    collect(submenu, [](GtkWidget* w) { return g_strcmp0(G_OBJECT_TYPE_NAME(w), "GtkModelButton") == 0 && gtk_widget_get_mapped(w); }, buttons);
    // An entry counts only when it is mapped and has a height, so one squeezed to nothing is
    // missed in the total of twelve.
    for (GtkWidget* b : buttons) entries += gtk_widget_get_height(b) > 0;
    EXPECT_EQ(entries, 12);
    gtk_popover_popdown(GTK_POPOVER(menu));
}
