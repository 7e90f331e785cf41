// The builder view and its "builder" actions against the test server: pages filled as the user
// turns to them, a statement of every clause built through the menus' actions and the popovers,
// and that statement run on the fixture.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Interface/Builder/builder_actions.hpp"
#include "Interface/Builder/builder_view.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using BView = CorvaneInterfaceBuilderBuilderView;

const char* kSetup[] = {
    "CREATE TABLE public.customers (id integer PRIMARY KEY, name text)",
    "CREATE TABLE public.orders (id integer PRIMARY KEY, customer_id integer REFERENCES public.customers, total numeric)",
    "CREATE VIEW public.order_totals AS SELECT customer_id, sum(total) AS total FROM public.orders GROUP BY customer_id",
    "INSERT INTO public.customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')",
    "INSERT INTO public.orders VALUES (1, 1, 20), (2, 1, 5), (3, 2, 50), (4, 3, 3)",
};

ExprView* page_of(BView* view, const char* name) {
    return EV(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, name));
}

GtkNotebook* book_of(BView* view) {
    return GTK_NOTEBOOK(gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, "book"));
}

// Brings `page` to the front as a click on its tab does.
void show_page(BView* view, ExprView* page) {
    gtk_notebook_set_current_page(book_of(view), gtk_notebook_page_num(book_of(view), GTK_WIDGET(page)));
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page)) && gtk_widget_get_width(GTK_WIDGET(page)) > 0; }, 3000);
    spin_for(20);
}

// Activates "builder.<name>" from inside `page`, as an item of its menus does.
bool act(ExprView* page, const char* name, const char* target = nullptr) {
    std::string action = std::string("builder.") + name;
    return gtk_widget_activate_action_variant(GTK_WIDGET(page), action.c_str(), target ? g_variant_new_string(target) : nullptr);
}

// Clicks a button that opens a menu at the pointer (join, operator, direction), then chooses
// `label` in it and lets the menu go.
void choose(ExprView* page, GtkButton* button, const char* label) {
    click(button);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(act(page, "apply-label", label));
    if (GtkWidget* menu = find_widget(GTK_WIDGET(list_of(page)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); }))
        gtk_popover_popdown(GTK_POPOVER(menu));
    spin_for(20);
}

// Activates an insert action on clause row `row` (made current by a right-click), picks `rows` in
// the popover that opens and closes it.
void insert_picked(ExprView* page, size_t row, const char* action, std::initializer_list<std::pair<const char*, const char*>> rows) {
    right_click(page, row);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(act(page, action));
    ASSERT_TRUE(spin_until([&] { return popover_shown(page); })) << "popover opened";
    pick(values_of(page), rows);
    close_popover(page);
}

// Clicks "+" on row `row`, optionally chooses an aggregate, picks `rows` and closes the popover.
void plus_picked(ExprView* page, size_t row, std::initializer_list<std::pair<const char*, const char*>> rows, guint aggregate = 0) {
    click(button_in(page, row, "+"));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(spin_until([&] { return popover_shown(page); })) << "popover opened";
    if (aggregate) adw_combo_row_set_selected(ADW_COMBO_ROW(template_child(values_of(page), "combo_aggregate")), aggregate);
    pick(values_of(page), rows);
    close_popover(page);
}

std::string statement_text(BView* view) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(view->statement->buffer);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return str_or(text.get());
}

std::string built(BView* view) {
    CString text(corvane_interface_builder_builder_view_build_statements(view));
    return str_or(text.get());
}

// Every row of a query's result, its cells joined by "|".
std::vector<std::string> result_rows(ScratchDb& db, const std::string& sql) {
    std::vector<std::string> out;
    PGresult* r = PQexec(db.conn(), sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << "\n" << PQerrorMessage(db.conn());
    for (int i = 0; i < PQntuples(r); i++) {
        std::string row;
        for (int j = 0; j < PQnfields(r); j++) row += (j ? "|" : "") + std::string(PQgetvalue(r, i, j));
        out.push_back(row);
    }
    PQclear(r);
    return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct Builder : ::testing::Test {
    ScratchDb db{"bv"};
    Ref<Conn> conn;
    BView* view = nullptr;
    std::unique_ptr<ViewWindow> shown;
    void SetUp() override {
        for (const char* sql : kSetup) db.exec(sql);
        conn = open_connection(db.name());
        view = corvane_interface_builder_builder_view_new();
        shown = std::make_unique<ViewWindow>(view);
        corvane_interface_builder_builder_view_initialize(view, conn.get());
    }
    void TearDown() override {
        shown.reset();
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    ExprView* page(const char* name) const { return page_of(view, name); }
};

TEST_F(Builder, PagesAndTheirActionsBuildAStatementThatRunsOnTheFixture) {
    ExprView* from = page("from");
    EXPECT_EQ(corvane_interface_builder_builder_view_get_active(view), from);
    EXPECT_EQ(statement_text(view), "");  // nothing changed yet

    // FROM: the menu's Insert on the first row (its picker is filled without a page switch), then
    // "+" for the second table, which joins the two.
    insert_picked(from, 0, "insert-general", {{"public", "orders"}});
    ASSERT_FALSE(HasFatalFailure());
    plus_picked(from, 0, {{"public", "customers"}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(rows_text(from), (std::vector<std::string>{"\"public\".\"orders\" <Alias>", ", <Add condition...>",
                                                         "\"public\".\"customers\" <Alias> [+ ()]"}));
    click_and_type(from, button_in(from, 0, "<Alias>"), "o");
    click_and_type(from, button_in(from, 2, "<Alias>"), "c");
    choose(from, button_in(from, 1, ","), "INNER JOIN");
    click_and_type(from, button_in(from, 1, "<Add condition...>"), "o.customer_id = c.id");
    ASSERT_FALSE(HasFatalFailure());

    // SELECT offers every column of the chosen tables under their aliases, and all of them.
    ExprView* select = page("select");
    show_page(view, select);
    EXPECT_EQ(corvane_interface_builder_builder_view_get_active(view), select);
    ASSERT_TRUE(spin_until([&] { return tree_lines(values_of(select)).size() == 8; }, 15000)) << tree_lines(values_of(select)).size();
    EXPECT_EQ(tree_lines(values_of(select)),
              (std::vector<std::string>{"All columns(*)", "c", "  id", "  name", "o", "  id", "  customer_id", "  total"}));
    plus_picked(select, 0, {{"c", "name"}});
    plus_picked(select, 0, {{"o", "total"}}, 1);  // SUM
    ASSERT_FALSE(HasFatalFailure());
    click_and_type(select, button_in(select, 1, "<Alias>"), "total");

    // WHERE offers the same tables without "All columns(*)".
    ExprView* where = page("where");
    show_page(view, where);
    ASSERT_TRUE(spin_until([&] { return tree_lines(values_of(where)).size() == 7; }, 15000));
    EXPECT_FALSE(has_line(tree_lines(values_of(where)), "All columns(*)"));
    insert_picked(where, 0, "insert-general", {{"o", "total"}});
    ASSERT_FALSE(HasFatalFailure());
    choose(where, button_in(where, 0, "="), ">");
    click_and_type(where, button_in(where, 0, "<Value>"), "4");

    ExprView* group = page("group");
    show_page(view, group);
    plus_picked(group, 0, {{"c", "name"}});

    ExprView* having = page("having");
    show_page(view, having);
    plus_picked(having, 0, {{"o", "total"}}, 1);  // SUM, the aggregate row of HAVING's "+"
    ASSERT_FALSE(HasFatalFailure());
    choose(having, button_in(having, 0, "="), ">");
    click_and_type(having, button_in(having, 0, "<Value>"), "10");

    ExprView* order = page("order");
    show_page(view, order);
    plus_picked(order, 0, {{"c", "name"}});
    ASSERT_FALSE(HasFatalFailure());
    choose(order, button_in(order, 0, "NONE"), "DESC");

    ExprView* limit = page("limit");
    show_page(view, limit);
    GtkWidget* count = find_widget(GTK_WIDGET(limit), [](GtkWidget* w) { return GTK_IS_EDITABLE(w) && builder::identity_of(w) == "COUNT"; });
    ASSERT_TRUE(count);
    gtk_editable_set_text(GTK_EDITABLE(count), "10");
    ASSERT_FALSE(HasFatalFailure());

    const std::string expected =
        "SELECT \n  \"c\".\"name\",\n  SUM(\"o\".\"total\") AS total \n"
        "FROM \n  \"public\".\"orders\" \"o\"\n  INNER JOIN\n  \"public\".\"customers\" \"c\"\n  ON\n    o.customer_id = c.id \n"
        "WHERE \n  \"o\".\"total\" > 4 \n"
        "GROUP BY \n  \"c\".\"name\" \n"
        "HAVING \n  SUM(\"o\".\"total\") > 10 \n"
        "ORDER BY \n  \"c\".\"name\" DESC\n"
        "LIMIT 10\nOFFSET 0\n";
    EXPECT_EQ(built(view), expected);
    // The statement pane follows every change.
    EXPECT_EQ(statement_text(view), expected);
    // Ann (20 + 5) and Bob (50); Cy's only order is under the WHERE.
    EXPECT_EQ(result_rows(db, expected), (std::vector<std::string>{"Bob|50", "Ann|25"}));
}

TEST_F(Builder, TheFromPageListsSchemasWithTablesAndViews) {
    ExprView* from = page("from");
    ExprView* where = page("where");
    show_page(view, where);
    show_page(view, from);
    Values* values = values_of(from);
    ASSERT_TRUE(spin_until([&] { return position_of(values, "public", "order_totals") != GTK_INVALID_LIST_POSITION; }, 15000));
    auto lines = tree_lines(values);
    auto at = std::find(lines.begin(), lines.end(), "public");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 4), (std::vector<std::string>{"public", "  customers", "  orders", "  order_totals"}));
    EXPECT_TRUE(has_line(lines, "pg_catalog"));
    EXPECT_FALSE(has_line(lines, "pg_toast"));
}

TEST_F(Builder, OnlyTheFromAndSelectLinesUntilAnotherPageIsTouched) {
    ExprView* from = page("from");
    plus_picked(from, 0, {{"public", "orders"}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(statement_text(view), "SELECT \n  * \nFROM \n  \"public\".\"orders\" \n");
    // An "apply-label" with no menu opened before still makes its page part of the statement; with
    // nothing to group by, its keyword alone is not written (it would cut the statement short).
    ExprView* group = page("group");
    show_page(view, group);
    ASSERT_TRUE(act(group, "apply-label", "x"));
    EXPECT_TRUE(corvane_interface_builder_expression_view_get_dirty(group));
    EXPECT_EQ(statement_text(view), "SELECT \n  * \nFROM \n  \"public\".\"orders\" \n");
    right_click(group, 0);
    ASSERT_FALSE(HasFatalFailure());
    corvane_interface_builder_expression_view_insert_expression(group, "id", FALSE);
    EXPECT_EQ(statement_text(view), "SELECT \n  * \nFROM \n  \"public\".\"orders\" \nGROUP BY \n  id \n");
    // Text typed into the statement pane is replaced by the next change of a page once the user says
    // so (BuildsWhatWasPicked.* has the rest).
    corvane_interface_editor_code_view_set_text(view->statement, "typed");
    ASSERT_TRUE(act(group, "toggle-distinct"));
    AdwMessageDialog* asked = wait_question("Build the statement again from the pages?");
    ASSERT_TRUE(asked);
    answer(asked, 1);
    EXPECT_TRUE(spin_until([&] { return statement_text(view) == "SELECT \n  * \nFROM \n  \"public\".\"orders\" \nGROUP BY \n  id \n"; }))
        << statement_text(view);
    // DISTINCT belongs to the page in front, and SELECT writes it.
    ExprView* select = page("select");
    show_page(view, select);
    ASSERT_TRUE(act(select, "toggle-distinct"));
    EXPECT_EQ(statement_text(view), "SELECT DISTINCT\n  * \nFROM \n  \"public\".\"orders\" \nGROUP BY \n  id \n");
}

TEST_F(Builder, BetweenChangesOnlyTheOperatorWhoseMenuWasOpened) {
    ExprView* from = page("from");
    plus_picked(from, 0, {{"public", "orders"}});
    ExprView* where = page("where");
    show_page(view, where);
    plus_picked(where, 0, {{"orders", "id"}});
    plus_picked(where, 0, {{"orders", "total"}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(rows_text(where).size(), 2u);
    select_rows(where, {0, 1});
    choose(where, button_in(where, 1, "="), "BETWEEN");
    EXPECT_EQ(rows_text(where), (std::vector<std::string>{"\"orders\".\"id\" = <Value> AND", "\"orders\".\"total\" BETWEEN <Value> [+ ()]"}));
}

TEST_F(Builder, RowActionsWorkOnThePageInFront) {
    ExprView* where = page("where");
    show_page(view, where);
    for (const char* name : {"a", "b", "c"}) {
        right_click(where, rows_text(where).size() - 1);
        corvane_interface_builder_expression_view_insert_expression(where, name, FALSE);
    }
    ASSERT_EQ(rows_text(where), (std::vector<std::string>{"a = <Value> AND", "b = <Value> AND", "c = <Value> [+ ()]"}));
    right_click(where, 1);
    ASSERT_TRUE(act(where, "move-up"));
    ASSERT_TRUE(act(where, "toggle-negator"));
    EXPECT_EQ(rows_text(where), (std::vector<std::string>{"NOT b = <Value> AND", "a = <Value> AND", "c = <Value> [+ ()]"}));
    right_click(where, 2);
    ASSERT_TRUE(act(where, "move-down"));  // already last: stays
    ASSERT_TRUE(act(where, "insert-bracket"));
    EXPECT_EQ(rows_text(where).size(), 6u);
    EXPECT_EQ(rows_text(where)[4], "  [+ ()]");

    // Grouping and "Remove all" on a grouped page leave one empty row.
    right_click(where, 0);
    select_rows(where, {0, 1});
    ASSERT_TRUE(act(where, "group-rows"));
    EXPECT_EQ(rows_text(where)[0], "(");
    right_click(where, 0);
    ASSERT_TRUE(act(where, "ungroup-rows"));
    EXPECT_EQ(rows_text(where)[0], "NOT b = <Value> AND");
    right_click(where, 0);
    select_rows(where, {0, 1});
    ASSERT_TRUE(act(where, "group-rows"));
    ASSERT_EQ(rows_text(where)[0], "(");
    ASSERT_TRUE(act(where, "remove-all"));
    EXPECT_EQ(rows_text(where), std::vector<std::string>{"[+ ()]"});
    EXPECT_EQ(margins(where), std::vector<int>{0});
    // A row removed through the menu; the last one leaves an empty row behind.
    right_click(where, 0);
    corvane_interface_builder_expression_view_insert_expression(where, "a", FALSE);
    right_click(where, 0);
    ASSERT_TRUE(act(where, "remove-rows"));
    EXPECT_EQ(rows_text(where), std::vector<std::string>{"[+ ()]"});
    // Other pages are left alone.
    EXPECT_EQ(rows_text(page("having")), std::vector<std::string>{"[+ ()]"});
    EXPECT_FALSE(corvane_interface_builder_expression_view_get_dirty(page("having")));
}

TEST_F(Builder, InsertCustomTakesTheTypedTextAsOneCondition) {
    ExprView* where = page("where");
    show_page(view, where);
    right_click(where, 0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(act(where, "insert-custom"));
    ASSERT_TRUE(spin_until([&] { return popover_shown(where); }));
    // The typing field takes the keyboard, as a click into it does: keys pressed now reach it.
    Values* values = values_of(where);
    gtk_stack_set_visible_child_name(GTK_STACK(template_child(values, "stack")), "customize");
    GtkWidget* field = GTK_WIDGET(template_child(values, "customize"));
    EXPECT_TRUE(gtk_widget_grab_focus(field));
    EXPECT_EQ(gtk_root_get_focus(gtk_widget_get_root(field)), field);
    type_in_popover(where, "total > 10 OR customer_id = 2");
    EXPECT_EQ(rows_text(where), std::vector<std::string>{"total > 10 OR customer_id = 2 [Custom] [+ ()]"});
    EXPECT_EQ(built(view), "SELECT \n  * \nFROM  \nWHERE \n  total > 10 OR customer_id = 2 \n");

    // A popover closed without a result inserts nothing, and its next result is inserted once.
    right_click(where, 0);
    ASSERT_TRUE(act(where, "insert-general"));
    ASSERT_TRUE(spin_until([&] { return popover_shown(where); }));
    close_popover(where);
    EXPECT_EQ(rows_text(where).size(), 1u);
    click_and_type(where, button_in(where, 0, "+"), "id = 1");
    EXPECT_EQ(rows_text(where),
              (std::vector<std::string>{"total > 10 OR customer_id = 2 [Custom] AND", "id = 1 = <Value> [+ ()]"}));
}

TEST_F(Builder, ActionsLiveAsLongAsTheirHolders) {
    auto* actions = corvane_interface_builder_builder_actions_new(view);
    GSimpleActionGroup* group = corvane_interface_builder_builder_actions_get_group(actions);
    StrV names(g_action_group_list_actions(G_ACTION_GROUP(group)));
    EXPECT_EQ(g_strv_length(names.get()), 12u);
    const GVariantType* type = g_action_group_get_action_parameter_type(G_ACTION_GROUP(group), "apply-label");
    ASSERT_TRUE(type);
    EXPECT_TRUE(g_variant_type_equal(type, G_VARIANT_TYPE_STRING));
    auto group_ref = retain(group);

    // A value holds its own reference; a taken one is handed over.
    GValue value = G_VALUE_INIT;
    g_value_init(&value, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS);
    corvane_interface_builder_value_set_builder_actions(&value, actions);
    EXPECT_EQ(actions->ref_count, 2);
    EXPECT_EQ(corvane_interface_builder_value_get_builder_actions(&value), actions);
    corvane_interface_builder_value_take_builder_actions(&value, corvane_interface_builder_builder_actions_ref(actions));
    EXPECT_EQ(actions->ref_count, 2);
    GParamSpec* spec = corvane_interface_builder_param_spec_builder_actions("actions", nullptr, nullptr,
                                                                            CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS, G_PARAM_READWRITE);
    EXPECT_EQ(G_PARAM_SPEC_VALUE_TYPE(spec), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS);
    g_param_spec_unref(g_param_spec_ref_sink(spec));
    g_value_unset(&value);
    EXPECT_EQ(actions->ref_count, 1);
    // The last reference empties the group, so a holder of the group cannot reach freed actions.
    corvane_interface_builder_builder_actions_unref(actions);
    StrV left(g_action_group_list_actions(G_ACTION_GROUP(group_ref.get())));
    EXPECT_EQ(g_strv_length(left.get()), 0u);
}

}  // namespace
