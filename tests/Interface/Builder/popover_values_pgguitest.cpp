// The value popover and the clause views against the test server: the schema tree, the columns of
// the chosen tables under their aliases, what picks give, and clause texts made of awkward names
// that the server runs.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Interface/Builder/from_view.hpp"
#include "Interface/Builder/order_view.hpp"
#include "Interface/Builder/select_view.hpp"
#include "Interface/Builder/where_view.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

const char* kSetup[] = {
    "CREATE SCHEMA templates",
    "CREATE TABLE templates.t (x integer)",
    "CREATE TABLE public.\"Order Items\" (id integer, \"Qty\" integer, order_id integer)",
    "CREATE TABLE public.orders (id integer, total numeric)",
    "CREATE VIEW public.big_orders AS SELECT id FROM public.orders WHERE total > 100",
    "CREATE SCHEMA \"We\"\"ird\"",
    "CREATE TABLE \"We\"\"ird\".\"se.lect\" (\"a,b\" integer, \"select\" integer)",
    "INSERT INTO public.\"Order Items\" VALUES (1, 3, 1), (2, 4, 2)",
    "INSERT INTO \"We\"\"ird\".\"se.lect\" VALUES (7, 1), (8, 5)",
};

std::string expression(Values* values) {
    CString text(corvane_interface_builder_popover_values_get_expression(values));
    return str_or(text.get());
}

Ref<GeeMap> string_map(std::initializer_list<std::pair<const char*, const char*>> entries) {
    auto map = adopt(GEE_MAP(gee_tree_map_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)));
    for (auto& [k, v] : entries) gee_map_set(map.get(), k, v);
    return map;
}

struct Picker : ::testing::Test {
    ScratchDb db{"builder"};
    Ref<Conn> conn;
    void SetUp() override {
        for (const char* sql : kSetup) db.exec(sql);
        conn = open_connection(db.name());
    }
    void TearDown() override {
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    // A popover of our own (not shown).
    Ref<Values> popover(bool is_from) {
        auto values = adopt(corvane_interface_builder_popover_values_new());
        g_object_ref_sink(values.get());  // the new popover's floating reference becomes ours
        corvane_interface_builder_popover_values_initialize(values.get(), conn.get(), is_from);
        return values;
    }
};

TEST_F(Picker, ListsSchemasWithTheirTablesAndViewsButNotTheServersOwn) {
    auto values = popover(true);
    corvane_interface_builder_popover_values_load_entities(values.get());
    // Rows fill as the server answers.
    ASSERT_TRUE(spin_until([&] { return position_of(values.get(), "We\"ird", "se.lect") != GTK_INVALID_LIST_POSITION; }, 20000));
    ASSERT_TRUE(spin_until([&] { return position_of(values.get(), "public", "big_orders") != GTK_INVALID_LIST_POSITION; }, 20000));
    ASSERT_TRUE(spin_until([&] { return position_of(values.get(), "templates", "t") != GTK_INVALID_LIST_POSITION; }, 20000));
    std::vector<std::string> top;
    for (const auto& line : tree_lines(values.get()))
        if (line[0] != ' ') top.push_back(line);
    // The user's schemas first, open; the server's own after them, closed.
    EXPECT_EQ(top, (std::vector<std::string>{"We\"ird", "public", "templates", "information_schema", "pg_catalog"}));
    auto shown = tree_lines(values.get());
    EXPECT_EQ(std::vector<std::string>(shown.end() - 2, shown.end()), (std::vector<std::string>{"information_schema", "pg_catalog"}));
    // Tables then views, and no columns below them in a FROM picker.
    auto lines = tree_lines(values.get());
    auto at = std::find(lines.begin(), lines.end(), "public");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 4), (std::vector<std::string>{"public", "  Order Items", "  orders", "  big_orders"}));
    // A picked table is its quoted qualified name.
    pick(values.get(), {{"We\"ird", "se.lect"}, {"public", "Order Items"}});
    EXPECT_EQ(expression(values.get()), "\"We\"\"ird\".\"se.lect\",\"public\".\"Order Items\"");
}

TEST_F(Picker, ColumnsOfTheChosenTablesUnderTheirAliasOrName) {
    auto values = popover(false);
    auto map = string_map({{"\"public\".\"Order Items\"", "oi"}, {"public.orders", ""}});
    corvane_interface_builder_popover_values_load_columns_with_alias(values.get(), map.get(), TRUE);
    ASSERT_TRUE(spin_until([&] { return tree_lines(values.get()).size() == 8; }, 20000)) << tree_lines(values.get()).size();
    EXPECT_EQ(tree_lines(values.get()),
              (std::vector<std::string>{"All columns(*)", "oi", "  id", "  Qty", "  order_id", "orders", "  id", "  total"}));

    auto* combo = ADW_COMBO_ROW(template_child(values.get(), "combo_aggregate"));
    corvane_interface_builder_popover_values_start(values.get(), nullptr, nullptr, TRUE);
    pick(values.get(), {{"", "All columns(*)"}});
    EXPECT_EQ(expression(values.get()), "*");
    adw_combo_row_set_selected(combo, 5);  // COUNT
    EXPECT_EQ(expression(values.get()), "COUNT(*)");
    // The aggregate counts only while its row is shown.
    corvane_interface_builder_popover_values_start(values.get(), nullptr, nullptr, FALSE);
    EXPECT_EQ(expression(values.get()), "*");

    // Picks come in the order they were made in, not in the tree's.
    corvane_interface_builder_popover_values_reset(values.get(), "", "");
    pick(values.get(), {{"orders", "total"}, {"oi", "Qty"}});
    EXPECT_EQ(expression(values.get()), "\"orders\".\"total\",\"oi\".\"Qty\"");
    corvane_interface_builder_popover_values_start(values.get(), nullptr, nullptr, TRUE);
    adw_combo_row_set_selected(combo, 2);  // MAX
    EXPECT_EQ(expression(values.get()), "MAX(\"orders\".\"total\"),MAX(\"oi\".\"Qty\")");
    corvane_interface_builder_popover_values_reset(values.get(), "", "");
    EXPECT_EQ(expression(values.get()), "Unkwon");
}

// Clause views worked through their popovers on awkward names; the statement they make runs.
TEST_F(Picker, ClauseTextsOfPickedNamesRunOnTheServer) {
    auto* box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    auto* from = EV(corvane_interface_builder_from_view_new());
    auto* select = EV(corvane_interface_builder_select_view_new());
    auto* where = EV(corvane_interface_builder_where_view_new());
    auto* order = EV(corvane_interface_builder_order_view_new());
    for (auto* v : {from, select, where, order}) {
        gtk_widget_set_size_request(GTK_WIDGET(v), -1, 150);
        gtk_box_append(box, GTK_WIDGET(v));
        corvane_interface_builder_expression_view_initialize(v, conn.get(), v == from);
    }
    ViewWindow shown(box);
    auto open = [](ExprView* v, GtkButton* button) {
        ASSERT_TRUE(button);
        click(button);
        ASSERT_TRUE(spin_until([&] { return popover_shown(v); }));
    };

    // FROM: two tables picked in the tree, an alias and a typed join condition.
    open(from, button_in(from, 0, "+"));
    pick(values_of(from), {{"public", "Order Items"}});
    close_popover(from);
    open(from, button_in(from, 0, "+"));
    pick(values_of(from), {{"We\"ird", "se.lect"}});
    close_popover(from);
    ASSERT_EQ(rows_text(from), (std::vector<std::string>{"\"public\".\"Order Items\" <Alias>", ", <Add condition...>",
                                                         "\"We\"\"ird\".\"se.lect\" <Alias> [+ ()]"}));
    click_and_type(from, button_in(from, 0, "<Alias>"), "Oi");
    gtk_button_set_label(button_in(from, 1, ","), "INNER JOIN");  // as the join menu's item does
    click_and_type(from, button_in(from, 1, "<Add condition...>"), "\"Oi\".order_id = \"se.lect\".\"select\"");

    Ref<GeeMap> map = adopt(corvane_interface_builder_from_view_get_entity_mapping(CORVANE_INTERFACE_BUILDER_FROM_VIEW(from)));
    corvane_interface_builder_popover_values_load_columns_with_alias(values_of(select), map.get(), TRUE);
    corvane_interface_builder_popover_values_load_columns_with_alias(values_of(where), map.get(), FALSE);
    corvane_interface_builder_popover_values_load_columns_with_alias(values_of(order), map.get(), FALSE);

    // SELECT: two columns in one pick give two rows; a comma inside a quoted name splits nothing.
    open(select, button_in(select, 0, "+"));
    pick(values_of(select), {{"Oi", "Qty"}, {"se.lect", "a,b"}});
    close_popover(select);
    // They come in the order picked (the tree lists "We""ird"."se.lect" first: its key sorts first).
    EXPECT_EQ(rows_text(select), (std::vector<std::string>{"\"Oi\".\"Qty\" <Alias>", "\"se.lect\".\"a,b\" <Alias> [+]"}));
    click_and_type(select, button_in(select, 1, "<Alias>"), "ab");

    // WHERE: a picked column and a typed value.
    open(where, button_in(where, 0, "+"));
    pick(values_of(where), {{"se.lect", "select"}});
    close_popover(where);
    click_and_type(where, button_in(where, 0, "<Value>"), "1");

    // ORDER BY: a picked column, descending.
    open(order, button_in(order, 0, "+"));
    pick(values_of(order), {{"Oi", "Qty"}});
    close_popover(order);
    gtk_button_set_label(button_in(order, 0, "NONE"), "DESC");

    const std::string sql = "SELECT " + expression_of(select) + " \nFROM " + expression_of(from) + " \nWHERE " + expression_of(where) +
                            " \nORDER BY " + expression_of(order) + "\n";
    EXPECT_EQ(sql,
              "SELECT \n  \"Oi\".\"Qty\",\n  \"se.lect\".\"a,b\" AS ab \n"
              "FROM \n  \"public\".\"Order Items\" \"Oi\"\n  INNER JOIN\n  \"We\"\"ird\".\"se.lect\"\n  ON\n"
              "    \"Oi\".order_id = \"se.lect\".\"select\" \n"
              "WHERE \n  \"se.lect\".\"select\" = 1 \n"
              "ORDER BY \n  \"Oi\".\"Qty\" DESC\n");
    EXPECT_EQ(db.exec(sql), "3");  // the first column picked: "Oi"."Qty"
    EXPECT_EQ(db.exec("SELECT count(*) FROM (" + sql + ") AS q"), "1");
}

}  // namespace
