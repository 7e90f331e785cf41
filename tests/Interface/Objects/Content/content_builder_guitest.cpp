// The filter builder of the table-content browser as a user drives it: its rows, their texts, the
// toolbar, the limit entry and the forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Content/content_builder.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Builder = CorvaneInterfaceObjectsContentBuilder;

// Puts the builder on top of a vertical pane in a presented window and reaches its widgets by
// position, as the builder hands out list boxes and not single rows. The helpers look the widgets
// up afresh on each call, so they stay right after a click has added or removed rows.
struct BuilderFixture {
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    GtkPaned* paned = GTK_PANED(gtk_paned_new(GTK_ORIENTATION_VERTICAL));
    Builder* builder = corvane_interface_objects_content_builder_new();

    // The default first column is a reserved word in mixed case, so a text that left out the
    // quotes around it would show up in the comparisons.
    explicit BuilderFixture(std::vector<std::string> columns = {"Order", "b", "c"}) {
        gtk_window_set_default_size(window, 900, 600);
        gtk_paned_set_start_child(paned, GTK_WIDGET(builder));
        gtk_paned_set_end_child(paned, gtk_label_new("grid"));
        gtk_window_set_child(window, GTK_WIDGET(paned));
        gtk_window_present(window);
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "public", "t"));
        auto* list = GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get()));
        for (const auto& c : columns)
            gee_abstract_collection_add(
                list, adopt(corvane_brennic_meta_model_meta_column_new_with_type(c.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text")).get());
        corvane_interface_objects_content_builder_initialize(builder, table.get());
        // Lets the main loop lay the window out. The toolbar test reads a height and a divider
        // position, which mean nothing before the widgets have a size.
        spin_for(20);
    }
    ~BuilderFixture() {
        // Destroying the window takes the builder with it, so `builder` must not be used after
        // this. Tests that connected handlers to their own locals disconnect them first.
        gtk_window_destroy(window);
        spin_for(10);
    }

    // The boxes of a list's rows, in order.
    static std::vector<GtkWidget*> boxes(GtkListBox* list) {
        std::vector<GtkWidget*> out;
        // A list box can have children that are not rows, such as a popover, so those are passed
        // over and the vector's index is the row's index.
        for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(list)); w; w = gtk_widget_get_next_sibling(w))
            if (GTK_IS_LIST_BOX_ROW(w)) out.push_back(gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w)));
        return out;
    }
    // Counts from 0: for n = 2 the loop steps over two siblings and stops at the third child. A
    // box with too few children gives null.
    static GtkWidget* nth(GtkWidget* box, int n) {
        GtkWidget* w = gtk_widget_get_first_child(box);
        while (w && n-- > 0) w = gtk_widget_get_next_sibling(w);
        return w;
    }
    // Emits the signal without any pointer event. On a toggle button this also flips its state,
    // because GTK does that in the signal's own class handler.
    static void click(GtkWidget* button) { g_signal_emit_by_name(button, "clicked"); }
    // The "+" / "()" of the WHERE list, wherever they are.
    GtkWidget* add_box() const { return gtk_widget_get_last_child(boxes(builder->listbox_where).back()); }
    // The add box is the last child of the last row, with "+" first and "()" last in it. The list
    // must hold at least one row, as `back()` on an empty vector is undefined.
    void plus() { click(gtk_widget_get_first_child(add_box())); }
    void bracket() { click(gtk_widget_get_last_child(add_box())); }
    void order_plus() { click(gtk_widget_get_last_child(boxes(builder->listbox_order).back())); }
    // Row `row`'s value entry, connector, check button, column button.
    GtkWidget* where_part(int row, int position) const { return nth(boxes(builder->listbox_where)[size_t(row)], position); }
    void value(int row, const char* text) { gtk_editable_set_text(GTK_EDITABLE(where_part(row, 3)), text); }
    std::string wheres() const { return corvane_interface_objects_content_builder_get_wheres(builder); }
    std::string orders() const { return corvane_interface_objects_content_builder_get_orders(builder); }
    std::string label(GtkWidget* button) const { return str_or(gtk_button_get_label(GTK_BUTTON(button))); }
    // The result of the activation is dropped, so an action name that does not exist passes here
    // without a sign. The expectation after the call has to prove the effect.
    void activate(const char* action, GVariant* parameter = nullptr) {
        gtk_widget_activate_action_variant(GTK_WIDGET(builder), action, parameter);
    }
};

}  // namespace

TEST(ContentBuilder, ColumnsAreTheCheckedNamesQuoted) {
    BuilderFixture f;
    EXPECT_STREQ(corvane_interface_objects_content_builder_get_columns(f.builder), "*");
    auto check = [&](int i) {
        return GTK_CHECK_BUTTON(gtk_flow_box_child_get_child(gtk_flow_box_get_child_at_index(f.builder->flowbox_column, i)));
    };
    // Ticked in the order 2, 0 but expected as "Order", "c": the text follows the table's column
    // order and not the order of the clicks.
    gtk_check_button_set_active(check(2), TRUE);
    gtk_check_button_set_active(check(0), TRUE);
    EXPECT_STREQ(corvane_interface_objects_content_builder_get_columns(f.builder), "\"Order\", \"c\"");
    gtk_check_button_set_active(check(0), FALSE);
    gtk_check_button_set_active(check(2), FALSE);
    EXPECT_STREQ(corvane_interface_objects_content_builder_get_columns(f.builder), "*");
}

TEST(ContentBuilder, ConditionsWithAConnectorClickedOnce) {
    BuilderFixture f;
    EXPECT_EQ(f.wheres(), "");
    // Takes the defaults of a new row: the first column, "=" and a value entry. The second "+"
    // gets the second column in the same way, which is why the expected text names "Order" and
    // then "b".
    f.plus();
    f.value(0, "O'Brien");
    f.plus();
    f.value(1, "2");
    EXPECT_EQ(f.wheres(), " \"Order\" = 'O''Brien' AND \"b\" = '2'");
    // The connector belongs to the earlier of the two rows it joins, so it is row 0 that gets the
    // click which turns AND into OR.
    BuilderFixture::click(f.where_part(0, 4));
    EXPECT_EQ(f.wheres(), " \"Order\" = 'O''Brien' OR \"b\" = '2'");
    // The second condition switched off leaves the connector at the end.
    gtk_check_button_set_active(GTK_CHECK_BUTTON(f.where_part(1, 0)), FALSE);
    EXPECT_EQ(f.wheres(), " \"Order\" = 'O''Brien' OR");
}

// The presses build the rows "Order", "(", "b", ")" at indexes 0 to 3. The row at index 2 takes
// the third column, "b", because bracket rows count as rows too. AND stands before the opening
// bracket, and nothing joins the last condition to the closing one.
TEST(ContentBuilder, BracketsOpenWithAConnectorAndCloseWithout) {
    BuilderFixture f({"Order", "x", "b", "y"});
    f.plus();
    f.value(0, "1");
    f.bracket();
    f.plus();
    f.value(2, "2");
    f.bracket();
    EXPECT_EQ(f.wheres(), " \"Order\" = '1' AND ( \"b\" = '2' )");
    // The n-th row defaults to the n-th column while there are more columns than rows, then to "id".
    f.plus();
    // This is the row at index 4 of a table with four columns, 0 to 3, so no column is left for it
    // and the fallback name appears.
    EXPECT_EQ(f.label(f.where_part(4, 1)), "id");
}

TEST(ContentBuilder, ChosenColumnAndOperatorFromTheMenus) {
    BuilderFixture f;
    f.plus();
    f.value(0, "x%");
    // The click has to come before the action: the action's parameter carries the column name
    // alone and says nothing about the row it is meant for.
    BuilderFixture::click(f.where_part(0, 1));
    f.activate("contentbuilder.where-column", g_variant_new_string("c"));
    BuilderFixture::click(f.where_part(0, 2));
    f.activate("contentbuilder.where-operator", g_variant_new_string("LIKE"));
    EXPECT_EQ(f.wheres(), " \"c\" LIKE 'x%'");
    // Only the menu's operators are taken: they reach the SQL as they stand.
    f.activate("contentbuilder.where-operator", g_variant_new_string("= 1 OR 1 ="));
    EXPECT_EQ(f.wheres(), " \"c\" LIKE 'x%'");
}

TEST(ContentBuilder, OrderRows) {
    BuilderFixture f;
    EXPECT_EQ(f.orders(), "");
    f.order_plus();
    f.order_plus();
    auto rows = BuilderFixture::boxes(f.builder->listbox_order);
    // Two presses make two rows and not three, because the first "+" fills the empty row that
    // already held the button.
    ASSERT_EQ(rows.size(), 2u);
    // In an order row position 0 is the check button, 1 the column and 2 the direction, which one
    // click turns from ASC to DESC.
    BuilderFixture::click(BuilderFixture::nth(rows[1], 2));
    EXPECT_EQ(f.orders(), "\"Order\" ASC, \"b\" DESC");
    BuilderFixture::click(BuilderFixture::nth(rows[0], 1));
    f.activate("contentbuilder.order-column", g_variant_new_string("c"));
    // Unticking the second row must take its comma away as well, so the text ends after "c" ASC.
    gtk_check_button_set_active(GTK_CHECK_BUTTON(BuilderFixture::nth(rows[1], 0)), FALSE);
    EXPECT_EQ(f.orders(), "\"c\" ASC");
    f.activate("contentbuilder.listbox-order-delete-all");
    EXPECT_EQ(f.orders(), "");
    // The row that is left is the empty one carrying "+". The next press needs it, and its column
    // starts again from the first.
    EXPECT_EQ(BuilderFixture::boxes(f.builder->listbox_order).size(), 1u);
    f.order_plus();
    EXPECT_EQ(f.orders(), "\"Order\" ASC");
}

TEST(ContentBuilder, DeletingRowsKeepsTheAddButtonsAndTheBracketParity) {
    BuilderFixture f;
    f.plus();
    f.bracket();
    f.plus();
    ASSERT_EQ(BuilderFixture::boxes(f.builder->listbox_where).size(), 3u);
    // Deleting the last row (the one with "+" and "()") gives the buttons a new empty row.
    gtk_list_box_select_row(f.builder->listbox_where, gtk_list_box_get_row_at_index(f.builder->listbox_where, 2));
    f.activate("contentbuilder.listbox-where-delete");
    auto rows = BuilderFixture::boxes(f.builder->listbox_where);
    ASSERT_EQ(rows.size(), 3u);
    // The add box is the last child of the last row. When it is the first child too, the new row
    // holds nothing besides the buttons.
    EXPECT_EQ(gtk_widget_get_first_child(rows[2]), f.add_box());
    f.activate("contentbuilder.listbox-where-delete-all");
    ASSERT_EQ(BuilderFixture::boxes(f.builder->listbox_where).size(), 1u);
    EXPECT_EQ(f.wheres(), "");
    // One bracket was added before: the next one closes.
    f.bracket();
    EXPECT_EQ(f.wheres(), " )");
}

TEST(ContentBuilder, LimitEntry) {
    BuilderFixture f;
    EXPECT_EQ(corvane_interface_objects_content_builder_get_limit(f.builder), -1);
    int notified = 0;
    g_signal_connect(f.builder, "notify::limit", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }), &notified);
    corvane_interface_objects_content_builder_set_limit(f.builder, 10);
    // Setting the limit also rewrites the entry's text, yet listeners must hear of the one change
    // once.
    EXPECT_EQ(notified, 1);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(f.builder->entry_limit)), "10");
    // The number at the start of the text counts: "12xy" gives 12, leading blanks are skipped, and
    // "abc" has no digits and gives 0. A number too large stops at G_MAXINT. An empty entry
    // differs from "0": it means -1, the value the builder starts with.
    const struct { const char* text; int limit; } cases[] = {{"abc", 0}, {"12xy", 12}, {"  -1", -1}, {"99999999999", G_MAXINT}, {"0", 0}, {"", -1}};
    for (const auto& c : cases) {
        gtk_editable_set_text(GTK_EDITABLE(f.builder->entry_limit), c.text);
        EXPECT_EQ(corvane_interface_objects_content_builder_get_limit(f.builder), c.limit) << c.text;
    }
    // `notified` is declared after the fixture and so dies before it. Without this a notification
    // during the window's teardown would write to a dead variable.
    g_signal_handlers_disconnect_matched(f.builder, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &notified);
}

TEST(ContentBuilder, ToolbarOpensAndClosesPagesAndMovesTheDivider) {
    BuilderFixture f;
    auto* stack = GTK_WIDGET(f.builder->stack_customize);
    EXPECT_FALSE(gtk_widget_get_visible(stack));
    // Finds the button by its widget name, the same name the stack gives its page further down.
    GtkWidget* where = find_widget(GTK_WIDGET(f.builder->toolbar), [](GtkWidget* w) {
        return GTK_IS_TOGGLE_BUTTON(w) && g_strcmp0(gtk_widget_get_name(w), "Where") == 0;
    });
    ASSERT_TRUE(where);
    gint toolbar = corvane_interface_objects_content_builder_get_toolbar_height(f.builder);
    EXPECT_GT(toolbar, 0);
    BuilderFixture::click(where);
    EXPECT_TRUE(gtk_widget_get_visible(stack));
    EXPECT_STREQ(gtk_stack_get_visible_child_name(f.builder->stack_customize), "Where");
    // An open page needs room below the toolbar, so the divider moves down past it. Closing the
    // page puts the divider back at exactly the toolbar's height.
    EXPECT_GT(gtk_paned_get_position(f.paned), toolbar);
    BuilderFixture::click(where);
    EXPECT_FALSE(gtk_widget_get_visible(stack));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(where)));
    EXPECT_EQ(gtk_paned_get_position(f.paned), toolbar);
}

TEST(ContentBuilder, FormsAndExecuteEmitTheirSignals) {
    BuilderFixture f;
    std::vector<std::string> seen;
    // One recorder serves export and import, whose signals carry the same arguments. Both texts
    // must be non-null, as they go straight into std::string; an empty entry has to arrive as "".
    auto record = +[](Builder*, const gchar* format, const gchar* file, gpointer d) {
        static_cast<std::vector<std::string>*>(d)->push_back(std::string(format) + "|" + file);
    };
    g_signal_connect(f.builder, "data-export", G_CALLBACK(record), &seen);
    g_signal_connect(f.builder, "data-import", G_CALLBACK(record), &seen);
    g_signal_connect(f.builder, "sql-changed", G_CALLBACK(+[](Builder*, gpointer d) {
                         static_cast<std::vector<std::string>*>(d)->push_back("sql-changed");
                     }), &seen);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(f.builder->combo_export_formats), "tsv");
    gtk_editable_set_text(GTK_EDITABLE(f.builder->entry_export), "/tmp/x.tsv");
    BuilderFixture::click(f.builder->btn_action_export);
    BuilderFixture::click(f.builder->btn_action_import);
    BuilderFixture::click(f.builder->btn_execute);
    // The import entry was left alone, so its text is "csv|": its own default format and an empty
    // file name, untouched by the "tsv" chosen for export.
    EXPECT_EQ(seen, (std::vector<std::string>{"tsv|/tmp/x.tsv", "csv|", "sql-changed"}));
    g_signal_handlers_disconnect_matched(f.builder, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &seen);
}
