// The text each clause view makes of its rows, for the cases the clause views are known to meet,
// and the menus their buttons open.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Interface/Builder/from_view.hpp"
#include "Interface/Builder/group_view.hpp"
#include "Interface/Builder/having_view.hpp"
#include "Interface/Builder/limit_view.hpp"
#include "Interface/Builder/order_view.hpp"
#include "Interface/Builder/select_view.hpp"
#include "Interface/Builder/where_view.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Clicks the "+" of the given row and types the text into what it opens. The button is looked up
// afresh on each call, because the "+" moves on to the new last row. On an empty row the text
// fills that row; on a filled one it adds the next, so plus(v, 0, "a") and then plus(v, 0, "b")
// give rows 0 and 1.
void plus(gpointer v, size_t row, const std::string& text) { click_and_type(v, button_in(v, row, "+"), text); }
// Takes no row, so the tests right-click one first to say where the text goes. Passing TRUE for
// custom makes a row in the condition views whose operator button starts as "[Custom]".
void insert(gpointer v, const char* text, gboolean custom = FALSE) {
    corvane_interface_builder_expression_view_insert_expression(EV(v), text, custom);
}
// Relabels a button directly, without going through its menu or popover. The button is found by
// the label it shows now, so a caller that changes the same button twice must pass the label set
// the time before.
void set_label(gpointer v, size_t row, const std::string& from, const std::string& to) {
    GtkButton* b = button_in(v, row, from);
    // A fatal assertion returns from this helper only. It keeps a null button from reaching GTK,
    // while the calling test goes on with the failure recorded.
    ASSERT_TRUE(b) << from;
    gtk_button_set_label(b, to.c_str());
}

// Reads a flat menu into pairs of shown label and action target, in menu order, so that comparing
// the result also checks the order. The action is checked here for each item with EXPECT, as
// ASSERT cannot be used in a function that returns a value.
std::vector<std::pair<std::string, std::string>> menu_items(GMenuModel* model) {
    std::vector<std::pair<std::string, std::string>> out;
    for (gint i = 0; i < g_menu_model_get_n_items(model); i++) {
        // Declared inside the loop so that each item starts with empty holders. The "s" format
        // hands out newly allocated strings, which these holders own.
        CString label, action, target;
        g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", label.out());
        g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_ACTION, "s", action.out());
        g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_TARGET, "s", target.out());
        EXPECT_STREQ(action.get(), "builder.apply-label");
        out.emplace_back(label.get(), target.get());
    }
    return out;
}

// The menu a button opened, after checking that the button is stored as its target.
GMenuModel* opened_menu(gpointer view, GtkButton* button) {
    // A widget has no width until GTK has laid it out, and a click needs a place to land.
    spin_until([&] { return gtk_widget_get_width(GTK_WIDGET(button)) > 0; }, 2000);
    spin_for(30);
    click(button);
    EXPECT_EQ(g_object_get_data(G_OBJECT(list_of(view)), "TARGET"), button);
    // The popover is searched for by type among the descendants of the list, so the lookup depends
    // on the view attaching its menu there.
    auto* menu = GTK_POPOVER_MENU(find_widget(GTK_WIDGET(list_of(view)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); }));
    // Null goes back to the caller, which stops its test with ASSERT_TRUE; a fatal assertion is
    // not possible in this function.
    if (!menu) return nullptr;
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(menu)));
    // The model is borrowed from the popover, not a new reference. Callers must not release it and
    // should read it while the view still exists.
    GMenuModel* model = gtk_popover_menu_get_menu_model(menu);
    gtk_popover_popdown(GTK_POPOVER(menu));
    return model;
}

// ---- FROM ------------------------------------------------------------------------------------------

// A FROM view with a statement generator (a connection that was never opened: nothing is read).
struct From : ::testing::Test {
    // Declared ahead of the window because members are destroyed in reverse order, so this
    // reference is still held while the window is torn down.
    Ref<CorvaneBrennicContractsDatabaseIConnection> conn = adopt(
        CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    ExprView* view = EV(corvane_interface_builder_from_view_new());
    // Must stay below view, since member initializers run in declaration order. The constructor
    // body runs after them, so the view is already in its window when it is initialized.
    ViewWindow shown{view};
    From() { corvane_interface_builder_expression_view_initialize(view, conn.get(), TRUE); }

    // Tables as the tree gives them, each added to the last table row (a join row comes between).
    void tables(std::initializer_list<const char*> labels) {
        // The row count is read again for each label because an insert changes it. A new view has
        // one empty row, so the first table goes to row 0; the second adds a join and itself,
        // making three rows, and the third is then added from row 2.
        for (const char* label : labels) {
            right_click(view, clause_rows(view).size() - 1);
            insert(view, label);
        }
    }
};

// The placeholder "<Alias>" shows in the row but is left out of the text until an alias is given.
TEST_F(From, SingleTableIsItsQuotedName) {
    tables({"\"public\".\"Order Items\""});
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"\"public\".\"Order Items\" <Alias> [+ ()]"});
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"Order Items\"");
}

TEST_F(From, CommaJoinHasNoOnLine) {
    tables({"\"public\".\"a\"", "\"public\".\"b\""});
    EXPECT_EQ(rows_text(view),
              (std::vector<std::string>{"\"public\".\"a\" <Alias>", ", <Add condition...>", "\"public\".\"b\" <Alias> [+ ()]"}));
    // A real condition is set so that the check covers more than the placeholder: the comma join
    // drops even a chosen condition, and the text ends up the same as without one.
    set_label(view, 1, "<Add condition...>", "a.id = b.id");
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"a\",\n  \"public\".\"b\"");
}

// The cases run one after another on a single view, so each starts from the labels the one before
// it left. An ON line needs both a join that takes one and a condition other than the placeholder:
// INNER JOIN with the placeholder has none, and CROSS JOIN has none even with "c".
TEST_F(From, JoinsWriteTheirKeywordAndAnOnLineOnlyForAChosenCondition) {
    struct Case {
        const char* keyword;
        const char* condition;
        std::string text;
    } cases[] = {
        {"INNER JOIN", "<Add condition...>", "\n  \"public\".\"a\"\n  INNER JOIN\n  \"public\".\"b\" \"x\""},
        {"INNER JOIN", "\"a\".\"id\" = \"x\".\"id\"",
         "\n  \"public\".\"a\"\n  INNER JOIN\n  \"public\".\"b\" \"x\"\n  ON\n    \"a\".\"id\" = \"x\".\"id\""},
        {"LEFT JOIN", "c", "\n  \"public\".\"a\"\n  LEFT JOIN\n  \"public\".\"b\" \"x\"\n  ON\n    c"},
        {"FULL OUTER JOIN", "c", "\n  \"public\".\"a\"\n  FULL OUTER JOIN\n  \"public\".\"b\" \"x\"\n  ON\n    c"},
        {"CROSS JOIN", "c", "\n  \"public\".\"a\"\n  CROSS JOIN\n  \"public\".\"b\" \"x\""},
    };
    tables({"\"public\".\"a\"", "\"public\".\"b\""});
    // The label is set without quotes, and the text writes it as "x" in quotes. It stays in place
    // for all the cases.
    set_label(view, 2, "<Alias>", "x");
    // These hold what the two buttons of the join row show now, starting with the labels of a new
    // join row. Without them, set_label would look for labels that the previous round had already
    // replaced.
    std::string keyword = ",", condition = "<Add condition...>";
    for (const auto& c : cases) {
        set_label(view, 1, keyword, c.keyword);
        set_label(view, 1, condition, c.condition);
        keyword = c.keyword;
        condition = c.condition;
        EXPECT_EQ(expression_of(view), c.text) << c.keyword << " " << c.condition;
    }
}

// Only the comma has a label that differs from its target: the menu shows "Comma", while the row
// and the text use ",". The targets are the very labels that the join button carries.
TEST_F(From, JoinMenuOffersTheJoinsByTheirKeywords) {
    tables({"\"public\".\"a\"", "\"public\".\"b\""});
    GMenuModel* model = opened_menu(view, button_in(view, 1, ","));
    ASSERT_TRUE(model);
    EXPECT_EQ(menu_items(model), (std::vector<std::pair<std::string, std::string>>{{"Comma", ","},
                                                                                   {"INNER JOIN", "INNER JOIN"},
                                                                                   {"LEFT JOIN", "LEFT JOIN"},
                                                                                   {"RIGHT JOIN", "RIGHT JOIN"},
                                                                                   {"CROSS JOIN", "CROSS JOIN"},
                                                                                   {"FULL OUTER JOIN", "FULL OUTER JOIN"}}));
}

TEST_F(From, BracketsIndentTheirTablesAndTheJoinBeforeThemTakesItsOnLineAfterTheClosingLine) {
    tables({"\"public\".\"a\""});
    corvane_interface_builder_expression_view_insert_bracket(view);
    // The bracket brings its own join row, so the new rows are 1 to 4: join, opening line, empty
    // inner row and closing line.
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"\"public\".\"a\" <Alias>", ", <Add condition...>", "(", "  [+ ()]", ") [+ ()]"}));
    // Row 3 is the empty row inside the bracket, so the insert fills it instead of adding a table
    // after the closing line.
    right_click(view, 3);
    insert(view, "\"public\".\"b\"");
    // The condition is set on row 1, ahead of the bracket, but its ON line is written only after
    // the closing line, because the join applies to the bracket as a whole.
    set_label(view, 1, ",", "INNER JOIN");
    set_label(view, 1, "<Add condition...>", "c");
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"a\"\n  INNER JOIN\n  (\n    \"public\".\"b\"\n  )\n  ON\n    c");
}

TEST_F(From, AliasesAreQuotedAndMappedToTheirTables) {
    tables({"\"public\".\"a\"", "\"public\".\"b\""});
    click_and_type(view, button_in(view, 2, "<Alias>"), "Bee");
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"a\",\n  \"public\".\"b\" \"Bee\"");
    // The map is handed over to the caller, so adopt takes the reference without adding one. Its
    // keys are the table names with their quotes, as they were inserted.
    Ref<GeeMap> map = adopt(corvane_interface_builder_from_view_get_entity_mapping(CORVANE_INTERFACE_BUILDER_FROM_VIEW(view)));
    EXPECT_EQ(gee_map_get_size(map.get()), 2);
    // Each value is a string the caller has to free, which the CString does.
    CString a(static_cast<gchar*>(gee_map_get(map.get(), "\"public\".\"a\"")));
    CString b(static_cast<gchar*>(gee_map_get(map.get(), "\"public\".\"b\"")));
    // A table without an alias is still in the map, with an empty string. STREQ tells that apart
    // from a null, which would mean the key was not found.
    EXPECT_STREQ(a.get(), "");
    EXPECT_STREQ(b.get(), "Bee");
}

// Text that is not a plain table name, such as a subquery, is written without added quotes, while
// its alias is quoted like that of any table.
TEST_F(From, TypedTablesStayAsTyped) {
    right_click(view, 0);
    insert(view, "(SELECT 1 AS one)");
    click_and_type(view, button_in(view, 0, "<Alias>"), "s");
    EXPECT_EQ(expression_of(view), "\n  (SELECT 1 AS one) \"s\"");
}

TEST_F(From, GroupAndUngroupLeaveATextThatReadsWithoutFailing) {
    tables({"\"public\".\"a\"", "\"public\".\"b\"", "\"public\".\"c\""});
    // Rows: a, join, b, join, c. Grouping b alone takes its last button (the alias) and leaves an
    // AND connector without condition in the closing row.
    right_click(view, 2);
    corvane_interface_builder_expression_view_group_rows(view);
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"\"public\".\"a\" <Alias>", ", <Add condition...>", "(", "  \"public\".\"b\" [+ ()]",
                                                         ") AND", ", <Add condition...>", "\"public\".\"c\" <Alias> [+ ()]"}));
    // The AND shown in the closing row is not written; the comma after the bracket comes from the
    // join row that follows it.
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"a\",\n  (\n    \"public\".\"b\"\n  ),\n  \"public\".\"c\"");
    // Row 2 is now the opening line of the bracket. Ungrouping removes both bracket lines, so b
    // moves back to row 2 and takes over the AND, which again stays out of the text.
    right_click(view, 2);
    corvane_interface_builder_expression_view_ungroup_rows(view);
    EXPECT_EQ(rows_text(view)[2], "\"public\".\"b\" AND");
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"a\",\n  \"public\".\"b\",\n  \"public\".\"c\"");
}

TEST_F(From, ARemovedTableTakesItsJoinAlong) {
    // The last table: the join before it goes, and the first table gets the "+".
    tables({"\"public\".\"a\"", "\"public\".\"b\""});
    right_click(view, 2);
    corvane_interface_builder_expression_view_remove_rows(view);
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"\"public\".\"a\" <Alias> [+ ()]"}));
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"a\"");
    // The first table: the join after it goes.
    right_click(view, 0);
    // With row 0 selected, this adds a join and then c, so the next removal has a following join
    // to take along.
    insert(view, "\"public\".\"c\"");
    right_click(view, 0);
    corvane_interface_builder_expression_view_remove_rows(view);
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"\"public\".\"c\" <Alias> [+ ()]"}));
    EXPECT_EQ(expression_of(view), "\n  \"public\".\"c\"");
}

// Both views go through the same steps and differ only in what follows the name in a row: NONE for
// order, the alias placeholder for select.
TEST(ListViews, TheLastRowRemovedLeavesItsPlusToTheRowBefore) {
    for (bool order : {false, true}) {
        auto* view = EV(order ? GTK_WIDGET(corvane_interface_builder_order_view_new()) : GTK_WIDGET(corvane_interface_builder_select_view_new()));
        ViewWindow shown(view);
        right_click(view, 0);
        insert(view, "a");
        // No second right-click is needed: the first insert filled the empty row, and this one
        // adds a row after it. The size is asserted next because the removal needs row 1.
        insert(view, "b");
        ASSERT_EQ(rows_text(view).size(), 2u);
        right_click(view, 1);
        corvane_interface_builder_expression_view_remove_rows(view);
        EXPECT_EQ(rows_text(view), std::vector<std::string>{order ? "a NONE [+]" : "a <Alias> [+]"}) << order;
    }
}

// ---- WHERE and HAVING ------------------------------------------------------------------------------

TEST(ConditionViews, TextsOfBracketsNegationsAndEmptyRows) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything. Each one runs once per
        // view and may use only rows and buttons that both kinds of view have.
        void (*build)(ExprView*);
        std::string where, having;
        bool filled = true;  // the value buttons are given "1" before the texts are read
    } cases[] = {
        {"one general row", [](ExprView* v) { plus(v, 0, "a"); }, "\n  a = 1", "\n  a = 1"},
        {"two rows joined by OR",
         [](ExprView* v) {
             plus(v, 0, "a");
             plus(v, 0, "b");
             // The connector is a button in the row before the condition it leads to, so row 0
             // holds the one between a and b. A click turns AND into OR.
             click(button_in(v, 0, "AND"));
         },
         "\n  a = 1 OR\n  b = 1", "\n  a = 1 OR\n  b = 1"},
        {"negated first row",
         [](ExprView* v) {
             plus(v, 0, "a");
             plus(v, 0, "b");
             right_click(v, 0);
             corvane_interface_builder_expression_view_toggle_negator(v);
         },
         "\n  NOT a = 1 AND\n  b = 1", "\n  NOT a = 1 AND\n  b = 1"},
        {"NOT on a bracket row",
         [](ExprView* v) {
             plus(v, 0, "a");
             // This adds a bracket after row 0: the opening line is row 1, the empty inner row is
             // row 2 and the closing line is row 3. So b goes into row 2, and the right-click on
             // row 1 negates the whole bracket.
             g_signal_emit_by_name(button_in(v, 0, "()"), "clicked");
             plus(v, 2, "b");
             right_click(v, 1);
             corvane_interface_builder_expression_view_toggle_negator(v);
         },
         "\n  a = 1 AND\n  NOT ( b = 1 )", "\n  a = 1 AND\n  NOT (\n  b = 1\n  )"},
        {"a bracketed pair",
         [](ExprView* v) {
             plus(v, 0, "a");
             g_signal_emit_by_name(button_in(v, 0, "()"), "clicked");
             plus(v, 2, "b");
             // Adding from row 2, inside the bracket, puts c there as well, ahead of the closing
             // line.
             plus(v, 2, "c");
         },
         "\n  a = 1 AND (\n  b = 1 AND\n  c = 1 )", "\n  a = 1 AND\n  (\n  b = 1 AND\n  c = 1\n  )"},
        {"an empty row before a bracket",
         [](ExprView* v) {
             // Row 0 is left empty and keeps its place, which is why the inner row is still row 2.
             // It writes neither a condition nor a connector before the bracket.
             g_signal_emit_by_name(button_in(v, 0, "()"), "clicked");
             plus(v, 2, "b");
         },
         " (\n  b = 1 )", "\n  (\n  b = 1\n  )"},
        {"only empty rows", [](ExprView*) {}, "", ""},
        {"custom row set to IS NULL",
         [](ExprView* v) {
             right_click(v, 0);
             insert(v, "lower(x)", TRUE);
             set_label(v, 0, "[Custom]", "IS NULL");
         },
         "\n  lower(x) IS NULL", "\n  lower(x) IS NULL"},
        {"custom row left as typed: its mark writes nothing",
         [](ExprView* v) {
             right_click(v, 0);
             insert(v, "a = 1 OR b = 2", TRUE);
         },
         "\n  a = 1 OR b = 2", "\n  a = 1 OR b = 2"},
        {"general row set to IS NULL",
         [](ExprView* v) {
             plus(v, 0, "a");
             // The value button is left untouched here, as filled is false: IS NULL needs no
             // value, so the row is written all the same.
             set_label(v, 0, "=", "IS NULL");
         },
         "\n  a IS NULL", "\n  a IS NULL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inner block closes the WHERE window before the HAVING view is made.
        auto* where = EV(corvane_interface_builder_where_view_new());
        {
            ViewWindow shown(where);
            c.build(where);
            // A comparison whose value was never given is left out of the text, so without this
            // step most of the expected conditions would be missing.
            if (c.filled) fill_values(where, "1");
            EXPECT_EQ(expression_of(where), c.where);
        }
        auto* having = EV(corvane_interface_builder_having_view_new());
        ViewWindow shown(having);
        c.build(having);
        if (c.filled) fill_values(having, "1");
        EXPECT_EQ(expression_of(having), c.having);
    }
}

// No values are filled in for the cases here; each sets just the ones it wants. A row still
// showing "<Value>" is left out together with the connector that has lost one of its sides.
TEST(ConditionViews, OnlyConditionsThatCanRunAreWritten) {
    struct Case {
        const char* name;
        void (*build)(ExprView*);
        std::string where, having;
    } cases[] = {
        {"the second value untouched",
         [](ExprView* v) {
             plus(v, 0, "a");
             plus(v, 0, "b");
             // Both rows have a button labelled "<Value>", so the row index decides which
             // condition becomes complete. Row 1 stays incomplete, and the AND in row 0 goes with
             // it.
             set_label(v, 0, "<Value>", "1");
         },
         "\n  a = 1", "\n  a = 1"},
        {"the first value untouched takes its OR along",
         [](ExprView* v) {
             plus(v, 0, "a");
             plus(v, 0, "b");
             click(button_in(v, 0, "AND"));
             set_label(v, 1, "<Value>", "2");
         },
         "\n  b = 2", "\n  b = 2"},
        {"a middle value untouched: the row before keeps its own connector",
         [](ExprView* v) {
             plus(v, 0, "a");
             plus(v, 0, "b");
             plus(v, 1, "c");
             // The rows are a AND, b OR, c. With b left out, its OR goes too, and the AND of row 0
             // now joins a to c. The two connectors differ so that the text shows which one was
             // kept.
             click(button_in(v, 1, "AND"));
             set_label(v, 0, "<Value>", "1");
             set_label(v, 2, "<Value>", "3");
         },
         "\n  a = 1 AND\n  c = 3", "\n  a = 1 AND\n  c = 3"},
        {"a group with nothing that can run",
         [](ExprView* v) {
             // The inner row b never gets a value, so the bracket has nothing to hold. Both
             // bracket lines and the AND of row 0 are left out, not written as an empty pair.
             plus(v, 0, "a");
             g_signal_emit_by_name(button_in(v, 0, "()"), "clicked");
             plus(v, 2, "b");
             set_label(v, 0, "<Value>", "1");
         },
         "\n  a = 1", "\n  a = 1"},
        {"NOT on an empty row negates nothing",
         [](ExprView* v) {
             right_click(v, 0);
             corvane_interface_builder_expression_view_toggle_negator(v);
         },
         "", ""},
        {"IS NOT NULL takes no value",
         [](ExprView* v) {
             plus(v, 0, "a");
             set_label(v, 0, "=", "IS NOT NULL");
         },
         "\n  a IS NOT NULL", "\n  a IS NOT NULL"},
        {"no value anywhere", [](ExprView* v) { plus(v, 0, "a"); }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* where = EV(corvane_interface_builder_where_view_new());
        {
            ViewWindow shown(where);
            c.build(where);
            EXPECT_EQ(expression_of(where), c.where);
        }
        auto* having = EV(corvane_interface_builder_having_view_new());
        ViewWindow shown(having);
        c.build(having);
        EXPECT_EQ(expression_of(having), c.having);
    }
}

TEST(ConditionViews, HavingOpensThePickerWithTheAggregateRowAndWhereWithout) {
    for (bool having : {false, true}) {
        auto* view = EV(having ? GTK_WIDGET(corvane_interface_builder_having_view_new()) : GTK_WIDGET(corvane_interface_builder_where_view_new()));
        ViewWindow shown(view);
        // The order matters: "+" is clicked while the view is still empty, and the second round
        // first adds "a", which then becomes the label of the button that opens the picker for a
        // change.
        for (const char* button : {"+", "a"}) {
            if (std::string(button) == "a") plus(view, 0, "a");
            click(button_in(view, 0, button));
            // Waits for the popover to show before looking at its contents, and stops the test if
            // it does not.
            ASSERT_TRUE(spin_until([&] { return popover_shown(view); }));
            EXPECT_EQ(gtk_widget_get_visible(template_child(values_of(view), "additional")), having) << button;
            // Closed at the end of each round, so that the wait in the next one is not satisfied
            // by a popover that is still open.
            close_popover(view);
        }
    }
}

// ---- SELECT, GROUP BY, ORDER BY --------------------------------------------------------------------

TEST(ListViews, SelectText) {
    auto* view = EV(corvane_interface_builder_select_view_new());
    ViewWindow shown(view);
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"[+]"});
    // A select view without columns still gives text that can run, by writing "*". The first real
    // column replaces it.
    EXPECT_EQ(expression_of(view), "\n  *");
    corvane_interface_builder_expression_view_toggle_distinct(view);
    // DISTINCT comes before the line break, so it stands on the line of the keyword and not among
    // the columns.
    EXPECT_EQ(expression_of(view), "DISTINCT\n  *");
    plus(view, 0, "a");
    EXPECT_EQ(expression_of(view), "DISTINCT\n  a");
    corvane_interface_builder_expression_view_toggle_distinct(view);
    plus(view, 0, "b");
    // An alias is written here with AS and without quotes, whereas the FROM view writes it in
    // quotes and without AS.
    click_and_type(view, button_in(view, 1, "<Alias>"), "x");
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"a <Alias>", "b x [+]"}));
    EXPECT_EQ(expression_of(view), "\n  a,\n  b AS x");
}

TEST(ListViews, GroupText) {
    auto* view = EV(corvane_interface_builder_group_view_new());
    ViewWindow shown(view);
    EXPECT_EQ(expression_of(view), "");
    plus(view, 0, "a");
    plus(view, 0, "b");
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"a", "b [+]"}));
    EXPECT_EQ(expression_of(view), "\n  a,\n  b");
}

// NONE is shown in the row but not written, so a row left at NONE gives just its name; ASC and
// DESC are the other choices in the menu.
TEST(ListViews, OrderTextAndMethodMenu) {
    auto* view = EV(corvane_interface_builder_order_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    plus(view, 0, "b");
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"a NONE", "b NONE [+]"}));
    EXPECT_EQ(expression_of(view), "\n  a,\n  b");
    GMenuModel* model = opened_menu(view, button_in(view, 1, "NONE"));
    ASSERT_TRUE(model);
    EXPECT_EQ(menu_items(model), (std::vector<std::pair<std::string, std::string>>{{"NONE", "NONE"}, {"ASC", "ASC"}, {"DESC", "DESC"}}));
    set_label(view, 1, "NONE", "DESC");
    EXPECT_EQ(expression_of(view), "\n  a,\n  b DESC");
}

// ---- LIMIT -----------------------------------------------------------------------------------------

TEST(LimitView, ReadsItsEntries) {
    struct Case {
        // An offset that is empty or cannot be read counts as 0, and the OFFSET line is written in
        // each case.
        const char* offset;
        // An empty count writes no LIMIT line, while one that is filled but unreadable or too
        // large gives 1000. Spaces around it are ignored, and numbers are read as decimal: "010"
        // is 10, and "0x10" stops at the x and gives 0.
        const char* count;
        std::string text;
    } cases[] = {
        {"", "", "OFFSET 0"},
        {"5", "", "OFFSET 5"},
        {"5", "abc", "LIMIT 1000\nOFFSET 5"},
        {"", " 20 ", "LIMIT 20\nOFFSET 0"},
        {"0x10", "0x10", "LIMIT 0\nOFFSET 0"},
        {"010", "010", "LIMIT 10\nOFFSET 10"},
        {"x", "99999999999", "LIMIT 1000\nOFFSET 0"},
    };
    auto* view = EV(corvane_interface_builder_limit_view_new());
    ViewWindow shown(view);
    EXPECT_EQ(clause_rows(view).size(), 2u);
    // The entries are found by walking the rows and are keyed by their identity, so the test does
    // not depend on which row comes first.
    std::map<std::string, GtkEditable*> entries;
    for (GtkListBoxRow* row : clause_rows(view))
        for (GtkWidget* child : builder::children_of(GTK_WIDGET(builder::row_box(row))))
            if (GTK_IS_EDITABLE(child)) entries[builder::identity_of(child)] = GTK_EDITABLE(child);
    // Fatal because indexing the map with a missing key would add a null entry and pass it on to
    // GTK.
    ASSERT_EQ(entries.size(), 2u);
    // Has to come before any typing. A new view is not dirty, and the single edit that follows
    // must both mark it and report a change.
    EXPECT_FALSE(corvane_interface_builder_expression_view_get_dirty(view));
    gtk_editable_set_text(entries["COUNT"], "7");
    EXPECT_TRUE(corvane_interface_builder_expression_view_get_dirty(view));
    EXPECT_GT(shown.changed, 0);
    for (const auto& c : cases) {
        // The view is reused for all the cases, so both entries are set in each round; otherwise a
        // value from the case before would carry over.
        gtk_editable_set_text(entries["OFFSET"], c.offset);
        gtk_editable_set_text(entries["COUNT"], c.count);
        EXPECT_EQ(expression_of(view), c.text) << "offset '" << c.offset << "' count '" << c.count << "'";
    }
}

}  // namespace
