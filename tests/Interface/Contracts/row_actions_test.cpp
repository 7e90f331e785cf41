/*
 * Runs the row commands of the list and table contracts (move, delete, select all, invert,
 * refresh) against real GTK selection models. Two small GObject pages implement the interfaces,
 * one over a GListStore and one over a table model, and a fixture around each fills it with rows
 * numbered from 0. Tests set a selection by position, issue a command, then read back both the row
 * order as one string and the selected positions. Both kinds of page share one table of move
 * cases, while deletion is tested separately because the two leave different selections behind.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/itable_actions.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;

// A list page: string rows in a GListStore behind a multi-selection.
#define TEST_TYPE_LIST_PAGE (test_list_page_get_type())
G_DECLARE_FINAL_TYPE(TestListPage, test_list_page, TEST, LIST_PAGE, GObject)
struct _TestListPage {
    GObject parent_instance;
    GListStore* store;
    // Owns the store: the constructor took over its only reference, so the store pointer above is
    // borrowed and lives as long as this selection.
    GtkMultiSelection* selection;
};
static void test_list_page_iface_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    iface->get_model = [](CorvaneInterfaceContractsIListActions* self) { return TEST_LIST_PAGE(self)->selection; };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestListPage, test_list_page, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, test_list_page_iface_init))
static void test_list_page_finalize(GObject* obj) {
    // Releasing the selection also releases the store. A separate unref of the store here would
    // drop a reference the page no longer holds.
    g_object_unref(TEST_LIST_PAGE(obj)->selection);
    G_OBJECT_CLASS(test_list_page_parent_class)->finalize(obj);
}
static void test_list_page_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    g_value_set_object(value, TEST_LIST_PAGE(obj)->selection);
}
static void test_list_page_class_init(TestListPageClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = test_list_page_finalize;
    G_OBJECT_CLASS(klass)->get_property = test_list_page_get_property;
    // Installs the interface's property in this class under id 1. It is the only property here, so
    // the getter can ignore the id it is given.
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "model");
}
static void test_list_page_init(TestListPage* self) {
    self->store = g_list_store_new(GTK_TYPE_STRING_OBJECT);
    self->selection = gtk_multi_selection_new(G_LIST_MODEL(self->store));  // takes the store
}

// A table page: a TableModel of one string column behind a multi-selection.
#define TEST_TYPE_TABLE_PAGE (test_table_page_get_type())
G_DECLARE_FINAL_TYPE(TestTablePage, test_table_page, TEST, TABLE_PAGE, GObject)
struct _TestTablePage {
    GObject parent_instance;
    CorvaneProvidersContractsTableModel* table;
    // Holds a reference of its own to the table, next to the one the page keeps in the field
    // above.
    GtkMultiSelection* selection;
};
static void test_table_page_iface_init(CorvaneInterfaceContractsITableActionsInterface* iface) {
    iface->get_model_table = [](CorvaneInterfaceContractsITableActions* self) { return TEST_TABLE_PAGE(self)->table; };
    iface->get_model_selection = [](CorvaneInterfaceContractsITableActions* self) { return TEST_TABLE_PAGE(self)->selection; };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestTablePage, test_table_page, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ITABLE_ACTIONS, test_table_page_iface_init))
static void test_table_page_finalize(GObject* obj) {
    // Two references to the table exist, the selection's and the page's, so both objects are
    // released here, unlike in the list page.
    g_object_unref(TEST_TABLE_PAGE(obj)->selection);
    g_object_unref(TEST_TABLE_PAGE(obj)->table);
    G_OBJECT_CLASS(test_table_page_parent_class)->finalize(obj);
}
static void test_table_page_get_property(GObject* obj, guint id, GValue* value, GParamSpec*) {
    // The ids are those given in class_init: 1 is the table, 2 the selection.
    if (id == 1) g_value_set_object(value, TEST_TABLE_PAGE(obj)->table);
    else g_value_set_object(value, TEST_TABLE_PAGE(obj)->selection);
}
static void test_table_page_class_init(TestTablePageClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = test_table_page_finalize;
    G_OBJECT_CLASS(klass)->get_property = test_table_page_get_property;
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "model-table");
    g_object_class_override_property(G_OBJECT_CLASS(klass), 2, "model-selection");
}
static void test_table_page_init(TestTablePage* self) {
    CorvaneProvidersContractsDataType types[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
    self->table = corvane_providers_contracts_table_model_new_with_types(types, 1);
    // gtk_multi_selection_new takes over the reference passed to it. The extra ref leaves the page
    // its own, which finalize drops; without it the table would be released once too often.
    self->selection = gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(self->table)));
}

namespace {

struct ListFixture {
    Ref<TestListPage> page = adopt(TEST_LIST_PAGE(g_object_new(TEST_TYPE_LIST_PAGE, nullptr)));
    auto* self() { return CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(page.get()); }
    GtkSelectionModel* sel() { return GTK_SELECTION_MODEL(page->selection); }
    // Row i holds the text of i, so a row can still be recognised after it has moved. The store
    // takes its own reference to each string object, and the local one ends with the loop body.
    explicit ListFixture(int n) {
        for (int i = 0; i < n; i++) {
            auto s = adopt(gtk_string_object_new(std::to_string(i).c_str()));
            g_list_store_append(page->store, s.get());
        }
    }
    // Joins the row texts in store order without separators. Five untouched rows give "01234";
    // with more than ten rows the digits would run together and the string would be ambiguous.
    std::string rows() {
        std::string out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(page->store)); i++) {
            auto s = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(page->store), i)));
            out += gtk_string_object_get_string(s.get());
        }
        return out;
    }
};

struct TableFixture {
    Ref<TestTablePage> page = adopt(TEST_TABLE_PAGE(g_object_new(TEST_TYPE_TABLE_PAGE, nullptr)));
    auto* self() { return CORVANE_INTERFACE_CONTRACTS_ITABLE_ACTIONS(page.get()); }
    GtkSelectionModel* sel() { return GTK_SELECTION_MODEL(page->selection); }
    explicit TableFixture(int n) {
        for (int i = 0; i < n; i++) {
            gint pos = 0;
            // The model adds the row itself and reports its index through pos, which the value is
            // then written to in column 0.
            auto row = adopt(corvane_providers_contracts_table_model_create(page->table, &pos));
            auto v = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(
                corvane_providers_contracts_value_string_new(std::to_string(i).c_str())));
            corvane_providers_contracts_table_model_set_value_at(page->table, 0, pos, v.get());
        }
    }
    // Reads through the model's own value getter, so the result has the same form as the list
    // fixture's and both can be compared with the same expected strings.
    std::string rows() {
        std::string out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(page->table)); i++) {
            auto v = adopt(corvane_providers_contracts_table_model_get_value_at(page->table, 0, gint(i)));
            CString text(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(v.get())));
            out += text.get();
        }
        return out;
    }
};

// Replaces the selection. It is cleared first, and FALSE tells GTK to keep the items already
// selected; with TRUE only the last position would remain.
void select(GtkSelectionModel* sel, std::vector<guint> positions) {
    gtk_selection_model_unselect_all(sel);
    for (guint p : positions) gtk_selection_model_select_item(sel, p, FALSE);
}

// Walks the positions from the front, so the result is ascending and the expected vectors must be
// written in ascending order too.
std::vector<guint> selected(GtkSelectionModel* sel) {
    std::vector<guint> out;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(sel)); i++)
        if (gtk_selection_model_is_selected(sel, i)) out.push_back(i);
    return out;
}

// One move of five rows that start as "01234". Both vectors hold positions, not row texts:
// selection before the command, after once it has run.
struct MoveCase {
    const char* what;
    bool up;
    std::vector<guint> selection;
    const char* rows;
    std::vector<guint> after;
};
// In "two runs down", row 0 trades places with row 1, and rows 2 and 3 pass row 4 together, giving
// "10423" with positions 1, 3 and 4 selected. When a selected row already sits at the edge it
// would move towards, nothing moves at all: with 0 and 2 selected, row 2 stays put as well.
const std::vector<MoveCase> kMoves{
    {"first row among the selected", true, {0, 2}, "01234", {0, 2}},
    {"rows 1 and 3 up", true, {1, 3}, "10324", {0, 2}},
    {"a run up", true, {2, 3}, "02314", {1, 2}},
    {"rows 1 and 2 down", false, {1, 2}, "03124", {2, 3}},
    {"last row among the selected", false, {1, 4}, "01234", {1, 4}},
    {"two runs down", false, {0, 2, 3}, "10423", {1, 3, 4}},
    {"nothing selected", true, {}, "01234", {}},
};

}  // namespace

TEST(ListActions, MovesKeepTheSelectionOnTheMovedRows) {
    for (auto& c : kMoves) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, since a move changes both the order and the selection.
        ListFixture f(5);
        select(f.sel(), c.selection);
        if (c.up) corvane_interface_contracts_ilist_actions_rows_move_up(f.self());
        else corvane_interface_contracts_ilist_actions_rows_move_down(f.self());
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_EQ(selected(f.sel()), c.after);
    }
}

TEST(TableActions, MovesKeepTheSelectionOnTheMovedRows) {
    for (auto& c : kMoves) {
        SCOPED_TRACE(c.what);
        TableFixture f(5);
        select(f.sel(), c.selection);
        if (c.up) corvane_interface_contracts_itable_actions_rows_move_up(f.self());
        else corvane_interface_contracts_itable_actions_rows_move_down(f.self());
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_EQ(selected(f.sel()), c.after);
    }
}

TEST(ListActions, DeleteSelectsTheRowThatTookThePlace) {
    // The position to select is that of the first deleted row, or the last remaining row if the
    // list is now shorter. Deleting 1 and 3 leaves "024" and selects position 1, which is row 2;
    // deleting 3 and 4 leaves "012" and selects position 2. An emptied list has nothing to select,
    // and an empty selection deletes nothing.
    struct Case { std::vector<guint> selection; const char* rows; std::vector<guint> after; };
    for (auto& c : std::vector<Case>{{{3, 4}, "012", {2}},
                                     {{0, 1}, "234", {0}},
                                     {{0, 1, 2, 3, 4}, "", {}},
                                     {{1, 3}, "024", {1}},
                                     {{}, "01234", {}}}) {
        ListFixture f(5);
        select(f.sel(), c.selection);
        corvane_interface_contracts_ilist_actions_rows_delete(f.self());
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_EQ(selected(f.sel()), c.after);
    }
}

TEST(TableActions, DeleteRemovesTheRowsAndSelectsNothing) {
    TableFixture f(5);
    // First, middle and last row together, so the positions behind each deleted row shift while
    // the others still have to be found.
    select(f.sel(), {0, 2, 4});
    corvane_interface_contracts_itable_actions_rows_delete(f.self());
    EXPECT_EQ(f.rows(), "13");
    EXPECT_TRUE(selected(f.sel()).empty());
}

TEST(ListActions, ManySelectedRowsAreDeletedAndMovedWithFewChanges) {
    // Every other row of a long list: one change of the store per command, not one per row.
    const int n = 20000;
    ListFixture f(n);
    // Selects 1, 3, 5 and so on up to 19999. Position 0 stays free, so every selected row has room
    // to move up.
    for (int i = 1; i < n; i += 2) gtk_selection_model_select_item(f.sel(), guint(i), FALSE);
    int changes = 0;
    // The swapped connection passes the counter as the first argument, so the handler can ignore
    // the signal's own. The unary plus turns the lambda into a plain function pointer, which
    // G_CALLBACK needs for its cast.
    g_signal_connect_swapped(f.page->store, "items-changed", G_CALLBACK(+[](int* c) { (*c)++; }), &changes);
    // Each selected row trades places with the one before it, giving 1, 0, 3, 2 and so on, with
    // the selection now on the even positions.
    corvane_interface_contracts_ilist_actions_rows_move_up(f.self());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selected(f.sel()).size(), size_t(n / 2));
    EXPECT_TRUE(gtk_selection_model_is_selected(f.sel(), 0));
    changes = 0;
    corvane_interface_contracts_ilist_actions_rows_delete(f.self());
    EXPECT_EQ(changes, 1);
    // The selected odd-numbered rows are gone, so 10000 even ones remain, from "0" to "19998", in
    // their old order.
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(f.page->store)), guint(n / 2));
    auto first = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(f.page->store), 0)));
    EXPECT_STREQ(gtk_string_object_get_string(first.get()), "0");
    auto last = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(f.page->store), n / 2 - 1)));
    EXPECT_EQ(std::string(gtk_string_object_get_string(last.get())), std::to_string(n - 2));
}

TEST(RowActions, SelectAllInverseAndRefresh) {
    ListFixture l(4);
    TableFixture t(4);
    // Puts the list and table commands behind the same three calls, so one loop body covers both.
    // The lambdas refer to the fixtures above, which outlive the loop.
    struct Target { GtkSelectionModel* sel; std::function<void()> all, inverse, refresh; };
    for (auto& target : {Target{l.sel(), [&] { corvane_interface_contracts_ilist_actions_rows_select_all(l.self()); },
                                [&] { corvane_interface_contracts_ilist_actions_rows_select_inverse(l.self()); },
                                [&] { corvane_interface_contracts_ilist_actions_update_model_view(l.self()); }},
                         Target{t.sel(), [&] { corvane_interface_contracts_itable_actions_rows_select_all(t.self()); },
                                [&] { corvane_interface_contracts_itable_actions_rows_select_inverse(t.self()); },
                                [&] { corvane_interface_contracts_itable_actions_update_model_view(t.self()); }}}) {
        select(target.sel, {});
        target.inverse();  // nothing selected: everything
        EXPECT_EQ(selected(target.sel), (std::vector<guint>{0, 1, 2, 3}));
        target.inverse();  // everything selected: nothing
        EXPECT_TRUE(selected(target.sel).empty());
        select(target.sel, {1, 2});
        target.inverse();
        EXPECT_EQ(selected(target.sel), (std::vector<guint>{0, 3}));
        int changed = 0;
        gulong id = g_signal_connect_swapped(target.sel, "selection-changed", G_CALLBACK(+[](int* c) { (*c)++; }), &changed);
        // A refresh has to announce a change so that views redraw, yet leave the selection exactly
        // as it was.
        target.refresh();
        EXPECT_GT(changed, 0);
        EXPECT_EQ(selected(target.sel), (std::vector<guint>{0, 3}));
        // The handler points at a counter that ends with this pass of the loop, while the
        // selection model lives on, so it is disconnected before the next command.
        g_signal_handler_disconnect(target.sel, id);
        target.all();
        EXPECT_EQ(selected(target.sel).size(), 4u);
    }
}
