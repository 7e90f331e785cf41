// The row operations of the clause views, worked on a WHERE view through its buttons, its
// right-click and its keys, and read back as labels, margins and clause text.
#include <gtest/gtest.h>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Interface/Builder/where_view.hpp"
#include "tests/Interface/Builder/clause_views_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Steps = std::function<void(ExprView*)>;

// Goes through the value popover as a user would, so it needs a "+" on clause row `row`. That
// button sits in the action box, which a row loses once another row follows it. With no such
// button the click fails fatally, which ends this helper but not its caller.
void plus(ExprView* v, size_t row, const std::string& text) { click_and_type(v, button_in(v, row, "+"), text); }
// Emitted directly, without the wait for layout that click() makes, because this button opens no
// popover that would need a position. The row must show its action box, or there is no button to
// emit on.
void brackets(ExprView* v, size_t row) { g_signal_emit_by_name(button_in(v, row, "()"), "clicked"); }
// Rows a, b, c, d, each added with the "+" of the last row.
void four(ExprView* v) {
    // The first text fills the empty row of a new view, so "b" is also added from row 0. From then
    // on the action box moves down with each new row, and so does the index.
    plus(v, 0, "a");
    plus(v, 0, "b");
    plus(v, 1, "c");
    plus(v, 2, "d");
}
// Calls the list's key handler directly, with no controller, a zero keycode and no modifiers, so
// the result does not depend on which widget has the focus.
void press(ExprView* v, guint key) {
    corvane_interface_builder_expression_view_listbox_expression_keypress_handler(v, nullptr, key, 0, GdkModifierType(0));
}

// One operation and the state it must leave. `setup` brings a new WHERE view to the starting
// state, `last` is the operation under test, and the remaining fields are compared afterwards.
struct RowCase {
    const char* name;
    // Its "changed" signals are not counted, because the count is taken after it has run.
    Steps setup;
    Steps last;  // the operation whose "changed" is counted
    // As row_text() gives them, read while the values are still placeholders.
    std::vector<std::string> rows;
    // In pixels, one entry per clause row: 0 at the top level and 30 more for each group around
    // the row.
    std::vector<int> margins;
    // The clause read after every placeholder has been filled with "v", so it differs from `rows`
    // in more than layout.
    std::string text;
    // Whether `last` emits "changed" at least once; the exact number of signals is left open.
    bool announces;
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Row indexes in the steps count clause rows from 0 and leave out the two popover rows, while the
// case names count from 1: "rows 2 to 3" selects {1, 2}. In the expected text each condition
// starts a new line with two blanks, and brackets stay on the line before or after it. An empty
// row, or a group holding only one, writes nothing, and the connector before it is dropped too.
const RowCase kRowCases[] = {
    {"insert a then b", [](ExprView* v) { plus(v, 0, "a"); }, [](ExprView* v) { plus(v, 0, "b"); },
     {"a = <Value> AND", "b = <Value> [+ ()]"}, {0, 0}, "\n  a = v AND\n  b = v", true},
    {"three parts from one pick",
     [](ExprView* v) {
         click(button_in(v, 0, "+"));
         close_popover(v);  // no choice: the row is current and nothing was inserted
     },
     [](ExprView* v) {
         // The current row stays the one picked first. "a" fills it, "b" goes below it, and "c"
         // goes below it as well, pushing "b" down, which gives a, c, b.
         for (const char* part : {"a", "b", "c"}) corvane_interface_builder_expression_view_insert_expression(v, part, FALSE);
     },
     {"a = <Value> AND", "c = <Value> AND", "b = <Value> [+ ()]"}, {0, 0, 0},
     "\n  a = v AND\n  c = v AND\n  b = v", true},
    {"bracket on a complete last row", [](ExprView* v) { plus(v, 0, "a"); }, [](ExprView* v) { brackets(v, 0); },
     {"a = <Value> AND", "(", "  [+ ()]", ") [+ ()]"}, {0, 0, 30, 0}, "\n  a = v", true},
    {"group rows 2 to 3 of four",
     [](ExprView* v) {
         // The right-click comes after the selection and leaves it standing, so both rows are
         // grouped. "c" now ends its group and gets an action box, although "d" still follows the
         // group.
         four(v);
         select_rows(v, {1, 2});
         right_click(v, 1);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_group_rows(v); },
     {"a = <Value> AND", "(", "  b = <Value> AND", "  c = <Value> [+ ()]", ") AND", "d = <Value> [+ ()]"}, {0, 0, 30, 30, 0, 0},
     "\n  a = v AND (\n  b = v AND\n  c = v ) AND\n  d = v", true},
    {"group the last row of a group",
     [](ExprView* v) {
         // The first grouping adds two bracket rows, giving a, (, b, c, ), d, so "c" is now row 3.
         // The selection must be cleared, or the second grouping would not act on the
         // right-clicked row alone. "c" ends up two groups deep, at 60 pixels.
         four(v);
         select_rows(v, {1, 2});
         right_click(v, 1);
         corvane_interface_builder_expression_view_group_rows(v);
         gtk_list_box_unselect_all(list_of(v));
         right_click(v, 3);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_group_rows(v); },
     {"a = <Value> AND", "(", "  b = <Value> AND", "  (", "    c = <Value> [+ ()]", "  ) [+ ()]", ") AND", "d = <Value> [+ ()]"},
     {0, 0, 30, 30, 60, 30, 0, 0}, "\n  a = v AND (\n  b = v AND (\n  c = v ) ) AND\n  d = v", true},
    {"ungroup from ( across a deeper group",
     [](ExprView* v) {
         // The rows before the last step are a, (, b, (, c, ), ), d. Ungrouping at row 1 has to
         // pass the inner ")" at row 5 and take the one at row 6. What was inside moves out one
         // level: the inner brackets go from 30 to 0 and "c" from 60 to 30.
         four(v);
         select_rows(v, {1, 2});
         right_click(v, 1);
         corvane_interface_builder_expression_view_group_rows(v);
         gtk_list_box_unselect_all(list_of(v));
         right_click(v, 3);
         corvane_interface_builder_expression_view_group_rows(v);
         right_click(v, 1);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_ungroup_rows(v); },
     {"a = <Value> AND", "b = <Value> AND", "(", "  c = <Value> [+ ()]", ") AND", "d = <Value> [+ ()]"}, {0, 0, 0, 30, 0, 0},
     "\n  a = v AND\n  b = v AND (\n  c = v ) AND\n  d = v", true},
    {"ungroup a group that ends the list",
     [](ExprView* v) {
         // Grouping both rows gives (, a, b, ), with the opening bracket at row 0. No row follows
         // the group, so "b" must end the list with its action box once the brackets are gone.
         plus(v, 0, "a");
         plus(v, 0, "b");
         select_rows(v, {0, 1});
         right_click(v, 0);
         corvane_interface_builder_expression_view_group_rows(v);
         gtk_list_box_unselect_all(list_of(v));
         right_click(v, 0);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_ungroup_rows(v); },
     {"a = <Value> AND", "b = <Value> [+ ()]"}, {0, 0}, "\n  a = v AND\n  b = v", true},
    {"ungroup on a plain row",
     [](ExprView* v) {
         // Neither row is a bracket or inside a group, so nothing happens and no "changed" is
         // sent. The view is still dirty, from the two insertions.
         plus(v, 0, "a");
         plus(v, 0, "b");
         right_click(v, 0);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_ungroup_rows(v); },
     {"a = <Value> AND", "b = <Value> [+ ()]"}, {0, 0}, "\n  a = v AND\n  b = v", false},
    {"remove the last row",
     [](ExprView* v) {
         // The clause never runs out of rows: removing its only condition leaves an empty row with
         // the action box to insert from.
         plus(v, 0, "a");
         right_click(v, 0);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_remove_rows(v); }, {"[+ ()]"}, {0}, "", true},
    {"remove one of two rows",
     [](ExprView* v) {
         // "a" becomes the last row, so its AND gives way to the action box.
         plus(v, 0, "a");
         plus(v, 0, "b");
         right_click(v, 1);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_remove_rows(v); }, {"a = <Value> [+ ()]"}, {0}, "\n  a = v",
     true},
    {"move down on the last row",
     [](ExprView* v) {
         // There is no place further down, so the rows stay as they are; "changed" is expected all
         // the same, unlike when ungrouping a plain row.
         plus(v, 0, "a");
         plus(v, 0, "b");
         right_click(v, 1);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_move_rows_down(v); }, {"a = <Value> AND", "b = <Value> [+ ()]"},
     {0, 0}, "\n  a = v AND\n  b = v", true},
    {"move up a selected block",
     [](ExprView* v) {
         // "c" and "d" pass "b" together and keep their order. The rows take their buttons along,
         // so "d" still shows the action box and "b" its AND. The text goes by position instead:
         // AND is written after "d" and nothing after "b".
         four(v);
         select_rows(v, {2, 3});
         right_click(v, 2);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_move_rows_up(v); },
     {"a = <Value> AND", "c = <Value> AND", "d = <Value> [+ ()]", "b = <Value> AND"}, {0, 0, 0, 0},
     "\n  a = v AND\n  c = v AND\n  d = v AND\n  b = v", true},
    {"Delete key on a selected row",
     [](ExprView* v) {
         // No right-click here: the Delete key works on the selected rows, and row 0 goes although
         // "b" was added last.
         plus(v, 0, "a");
         plus(v, 0, "b");
         select_rows(v, {0});
     },
     [](ExprView* v) { press(v, GDK_KEY_Delete); }, {"b = <Value> [+ ()]"}, {0}, "\n  b = v", true},
    {"remove a bracket row: its group is ungrouped",
     [](ExprView* v) {
         // With the selection cleared, the right-clicked "(" is the only row to remove. Its
         // partner goes with it, while "b" and "c" stay and move back to margin 0.
         four(v);
         select_rows(v, {1, 2});
         right_click(v, 1);
         corvane_interface_builder_expression_view_group_rows(v);
         gtk_list_box_unselect_all(list_of(v));
         right_click(v, 1);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_remove_rows(v); },
     {"a = <Value> AND", "b = <Value> AND", "c = <Value> AND", "d = <Value> [+ ()]"}, {0, 0, 0, 0},
     "\n  a = v AND\n  b = v AND\n  c = v AND\n  d = v", true},
    {"remove the only row of a group: the group keeps a row to insert into",
     [](ExprView* v) {
         // The "()" button makes a, (, an empty row, ), so row 2 is the place inside the brackets
         // and "b" fills it. Removing "b" brings that empty row back at margin 30 instead of
         // leaving the brackets with nothing between them.
         plus(v, 0, "a");
         brackets(v, 0);
         plus(v, 2, "b");
         right_click(v, 2);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_remove_rows(v); },
     {"a = <Value> AND", "(", "  [+ ()]", ") [+ ()]"}, {0, 0, 30, 0}, "\n  a = v", true},
    {"remove the group that ends the list",
     [](ExprView* v) {
         // Here the brackets are selected together with what they hold, so the whole group goes,
         // "b" included, instead of being ungrouped.
         plus(v, 0, "a");
         brackets(v, 0);
         plus(v, 2, "b");
         select_rows(v, {1, 2, 3});
         right_click(v, 1);
     },
     [](ExprView* v) { corvane_interface_builder_expression_view_remove_rows(v); }, {"a = <Value> [+ ()]"}, {0}, "\n  a = v", true},
    {"Delete key on the last of two rows",
     [](ExprView* v) {
         // The key must do the same as the menu's removal: "a" loses its AND and gets the action
         // box.
         plus(v, 0, "a");
         plus(v, 0, "b");
         select_rows(v, {1});
     },
     [](ExprView* v) { press(v, GDK_KEY_Delete); }, {"a = <Value> [+ ()]"}, {0}, "\n  a = v", true},
    {"Delete key on the only row",
     [](ExprView* v) {
         // Through the key, too, one empty row remains to insert into.
         plus(v, 0, "a");
         select_rows(v, {0});
     },
     [](ExprView* v) { press(v, GDK_KEY_Delete); }, {"[+ ()]"}, {0}, "", true},
};

// Holds no state of its own: each case builds a new view and window, so no case depends on
// another's rows.
class RowOperations : public ::testing::TestWithParam<RowCase> {};

// The order matters: labels and margins are read before the values are filled in, since filling
// replaces the "<Value>" labels that `rows` expects.
TEST_P(RowOperations, GiveTheRowsAndTextOfTheClause) {
    const RowCase& c = GetParam();
    auto* view = EV(corvane_interface_builder_where_view_new());
    // The window owns the view from here on and destroys it when `shown` goes out of scope, so the
    // view must not be used after that.
    ViewWindow shown(view);
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"[+ ()]"});
    c.setup(view);
    // A failed ASSERT inside a helper only leaves that helper. Without this check the operation
    // would run on a half-built list.
    if (HasFatalFailure()) return;
    // Taken after the setup, whose insertions send "changed" too.
    const int before = shown.changed;
    c.last(view);
    spin_for(10);
    EXPECT_EQ(rows_text(view), c.rows);
    EXPECT_EQ(margins(view), c.margins);
    // The text is read with every value given: a condition without one is never written.
    fill_values(view, "v");
    EXPECT_EQ(expression_of(view), c.text);
    EXPECT_EQ(shown.changed > before, c.announces);
    // This holds even for the case that announces nothing, because every setup has already changed
    // the clause.
    EXPECT_TRUE(corvane_interface_builder_expression_view_get_dirty(view));
}

// GoogleTest accepts only letters, digits and underscores here, so every other character becomes
// an underscore: "remove the last row" turns into "remove_the_last_row". Two case names must not
// become equal by this, or the registration fails.
INSTANTIATE_TEST_SUITE_P(WhereView, RowOperations, ::testing::ValuesIn(kRowCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; p++) name += g_ascii_isalnum(*p) ? *p : '_';
    return name;
});

TEST(ExpressionView, NewViewsShowOneRowOfActionButtonsBelowThePopoverRows) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    auto all = builder::all_rows(view);
    // Two popover rows and one clause row. The popover rows come first, so clause row 0 is the
    // list's third row.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(builder::is_popover_row(all[0]));
    EXPECT_TRUE(builder::is_popover_row(all[1]));
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"[+ ()]"});
    EXPECT_FALSE(corvane_interface_builder_expression_view_get_dirty(view));
    EXPECT_EQ(expression_of(view), "");
}

// Covers both ways to take a NOT away: toggling again on the current row, and clicking the NOT
// button itself. The right-click makes the row current, which the toggle works on.
TEST(ExpressionView, NegatorTogglesAndItsButtonRemovesItself) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    right_click(view, 0);
    corvane_interface_builder_expression_view_toggle_negator(view);
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"NOT a = <Value> [+ ()]"});
    // Without its value the condition is not written, and neither is its NOT.
    EXPECT_EQ(expression_of(view), "");
    corvane_interface_builder_expression_view_toggle_negator(view);
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"a = <Value> [+ ()]"});
    corvane_interface_builder_expression_view_toggle_negator(view);
    const int before = shown.changed;
    click(button_in(view, 0, "NOT"));
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"a = <Value> [+ ()]"});
    EXPECT_GT(shown.changed, before);
}

// The connector belongs to the upper of the two rows, and its label is what the clause text uses.
// The values are filled first because a condition without one would not be written.
TEST(ExpressionView, ConnectorTogglesBetweenAndAndOr) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    plus(view, 0, "b");
    fill_values(view, "1");
    click(button_in(view, 0, "AND"));
    EXPECT_EQ(expression_of(view), "\n  a = 1 OR\n  b = 1");
    click(button_in(view, 0, "OR"));
    EXPECT_EQ(expression_of(view), "\n  a = 1 AND\n  b = 1");
}

TEST(ExpressionView, CustomRowsHaveNoValueAndTypedTextStaysWhole) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    click(button_in(view, 0, "+"));
    // Closing without a choice inserts nothing but leaves row 0 current, so the insertion below
    // knows where to go.
    close_popover(view);
    // TRUE makes it a custom expression: the row shows the text and a [Custom] button, with no
    // operator or value button.
    corvane_interface_builder_expression_view_insert_expression(view, "x IN (1, 2)", TRUE);
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"x IN (1, 2) [Custom] [+ ()]"});
    // Typed text with commas is one expression, not a list of names.
    plus(view, 0, "a = 1 OR b = 2, c");
    EXPECT_EQ(rows_text(view), (std::vector<std::string>{"x IN (1, 2) [Custom] AND", "a = 1 OR b = 2, c = <Value> [+ ()]"}));
}

TEST(ExpressionView, ValueButtonTakesTypedTextAndFallsBackToItsPlaceholder) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    // The button is looked up by its label, which is the value itself, so after this step it is
    // found as "'x, y'" and no longer as "<Value>".
    click_and_type(view, button_in(view, 0, "<Value>"), "'x, y'");
    EXPECT_EQ(expression_of(view), "\n  a = 'x, y'");
    // The popover opens with the current text and an emptied text restores the placeholder.
    click(button_in(view, 0, "'x, y'"));
    ASSERT_TRUE(spin_until([&] { return popover_shown(view); }));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(template_child(values_of(view), "customize")));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // The buffer returns a newly allocated copy, which CString frees.
    CString shown_text(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
    EXPECT_STREQ(shown_text.get(), "'x, y'");
    type_in_popover(view, "");
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"a = <Value> [+ ()]"});
    // The placeholder is no value: the condition waits for one and writes nothing.
    EXPECT_EQ(expression_of(view), "");
}

TEST(ExpressionView, ClosingThePopoverWithoutAChoiceLeavesTheButtonAndDropsTheHandler) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    // The value button and the name button open the same popover, and both must survive a close
    // without a choice. The count is taken before the click, so opening and closing are both
    // covered.
    for (const char* label : {"<Value>", "a"}) {
        GtkButton* button = button_in(view, 0, label);
        const int before = shown.changed;
        click(button);
        ASSERT_TRUE(spin_until([&] { return popover_shown(view); }));
        close_popover(view);
        EXPECT_STREQ(gtk_button_get_label(button), label);
        EXPECT_EQ(shown.changed, before);
        // A result the popover gives later (for another opener) does not reach this button.
        g_signal_emit_by_name(values_of(view), "completed", button);
        EXPECT_STREQ(gtk_button_get_label(button), label);
        EXPECT_EQ(rows_text(view), std::vector<std::string>{"a = <Value> [+ ()]"});
    }
}

TEST(ExpressionView, OperatorMenuAppliesTheOperatorToTheButtonThatOpenedIt) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    GtkButton* op = button_in(view, 0, "=");
    click(op);
    // A menu item carries only the operator's text, so the list remembers under "TARGET" which
    // button opened the menu.
    EXPECT_EQ(g_object_get_data(G_OBJECT(list_of(view)), "TARGET"), op);
    auto* menu = GTK_POPOVER_MENU(find_widget(GTK_WIDGET(list_of(view)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); }));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(menu)));
    GMenuModel* model = gtk_popover_menu_get_menu_model(menu);
    // Must be fatal, since the loop below uses the menu's index to read the operator list.
    ASSERT_EQ(g_menu_model_get_n_items(model), CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST_LENGTH);
    for (gint i = 0; i < g_menu_model_get_n_items(model); i++) {
        // New for each item, so the three strings are freed before the next round.
        CString label, action, target;
        g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", label.out());
        g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_ACTION, "s", action.out());
        g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_TARGET, "s", target.out());
        EXPECT_STREQ(label.get(), CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST[i]);
        EXPECT_STREQ(target.get(), CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST[i]);
        EXPECT_STREQ(action.get(), "builder.apply-label");
    }
    gtk_popover_popdown(GTK_POPOVER(menu));
}

TEST(ExpressionView, ContextMenuIsTheClausesMenuOfTheBuilderActions) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    right_click(view, 0);
    // right_click() has closed the menu already, but it stays a child of the list and can still be
    // found and read.
    auto* menu = GTK_POPOVER_MENU(find_widget(GTK_WIDGET(list_of(view)), [](GtkWidget* w) { return GTK_IS_POPOVER_MENU(w); }));
    GMenuModel* model = gtk_popover_menu_get_menu_model(menu);
    ASSERT_TRUE(model);
    std::vector<std::string> actions;
    for (gint s = 0; s < g_menu_model_get_n_items(model); s++) {
        // The actions sit one level down, in sections. The link is a new reference, released
        // below, and is null for an item that is not a section, which is then skipped.
        GMenuModel* section = g_menu_model_get_item_link(model, s, G_MENU_LINK_SECTION);
        for (gint i = 0; section && i < g_menu_model_get_n_items(section); i++) {
            CString action;
            g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_ACTION, "s", action.out());
            actions.emplace_back(action.get());
        }
        if (section) g_object_unref(section);
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"builder.insert-general", "builder.insert-custom", "builder.insert-bracket",
                                                 "builder.toggle-negator", "builder.group-rows", "builder.ungroup-rows",
                                                 "builder.move-up", "builder.move-down", "builder.remove-rows", "builder.remove-all"}));
    // The right-click made that row current: an insertion goes below it.
    corvane_interface_builder_expression_view_insert_expression(view, "z", FALSE);
    // The current row was empty, so it is filled instead of being followed by a second row.
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"z = <Value> [+ ()]"});
}

// The rows look the same before and after on a new view, so the dirty flag is what shows that the
// operation ran. The total of 3 checks that the two popover rows are not removed with the clause
// rows.
TEST(ExpressionView, RemoveAllLeavesOneEmptyRowAndMarksDirty) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    corvane_interface_builder_expression_view_remove_rows_all(view);
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"[+ ()]"});
    EXPECT_TRUE(corvane_interface_builder_expression_view_get_dirty(view));
    EXPECT_EQ(builder::all_rows(view).size(), 3u);
}

TEST(ExpressionView, KeysOtherThanDeleteAreClaimedWithoutEffect) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    plus(view, 0, "a");
    select_rows(view, {0});
    const int before = shown.changed;
    // TRUE tells GTK that the key was handled, so it goes no further even though nothing changes.
    EXPECT_TRUE(corvane_interface_builder_expression_view_listbox_expression_keypress_handler(view, nullptr, GDK_KEY_a, 0,
                                                                                              GdkModifierType(0)));
    EXPECT_EQ(rows_text(view), std::vector<std::string>{"a = <Value> [+ ()]"});
    EXPECT_EQ(shown.changed, before);
    // Tab still moves the focus out of the list, and Escape still reaches the window.
    EXPECT_FALSE(corvane_interface_builder_expression_view_listbox_expression_keypress_handler(view, nullptr, GDK_KEY_Tab, 0,
                                                                                               GdkModifierType(0)));
}

TEST(ExpressionView, MissingMenuResourceShowsNoMenu) {
    auto* view = EV(corvane_interface_builder_where_view_new());
    ViewWindow shown(view);
    EXPECT_EQ(corvane_interface_builder_expression_view_create_context_menu(view, "/org/gnome/Corvane/gtk/Builder/none.ui", "menu_where"),
              nullptr);
    // The caller owns the returned menu, hence adopt(). The id passed in chooses the menu, not the
    // kind of view: a WHERE view gets the entity menu here.
    Ref<GMenuModel> menu = adopt(corvane_interface_builder_expression_view_create_context_menu(
        view, "/org/gnome/Corvane/gtk/Builder/menus.ui", "menu_entity"));
    ASSERT_TRUE(menu);
    // Counts top-level items only; a section would count as one, however many actions it holds.
    EXPECT_EQ(g_menu_model_get_n_items(menu.get()), 1);
}

}  // namespace
