// The model inspector: the page a pressed node selects, the "Diagram" tab, pages holding their own
// nodes, what the rows read from a node and write into it (numbers, colours, fonts, dash patterns,
// arrows, note text, image files), and the panel and its pages seen in the light and dark styles.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <adwaita.h>

#include <string>
#include <vector>

#include "Interface/Compat/spin_row.hpp"
#include "Interface/Dialogs/text_view_dialog.hpp"
#include "Interface/Objects/Model/Inspectors/entity_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/iinspect.hpp"
#include "Interface/Objects/Model/Inspectors/image_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/line_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/note_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/relation_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/text_inspector.hpp"
#include "Interface/Objects/Model/Nodes/entity.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/relation.hpp"
#include "Interface/Objects/Model/Nodes/text.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using Node = CorvaneInterfaceModelNode;
using Base = CorvaneInterfaceModelInspectorBase;
namespace ins = corvane::model::inspector;

namespace {

// Reads a row through its GtkEditable. When no editable is found the result is a marker text
// instead of a crash, so a missing row shows up as a readable mismatch in the failing comparison.
std::string text_of(Base* page, const char* row) {
    GtkEditable* editable = ins::editable_of(ins::row(page, row));
    return editable ? str_or(gtk_editable_get_text(editable)) : "<no row>";
}
// A text put into a row as one edit (the change is looked at once the main loop turns).
void type_into(Base* page, const char* row, const char* text) {
    // There is no null check here, unlike in text_of: the page must have this row and the row must
    // be editable.
    gtk_editable_set_text(ins::editable_of(ins::row(page, row)), text);
    // GTK replaces a text by deleting the old one and inserting the new one. Turning the loop
    // before returning lets the caller's next assertion see the node after the finished edit, not
    // halfway through it.
    test::spin_for(1);
}
CorvaneInterfaceModelStyle* style_of(Node* node) { return corvane_interface_model_node_get_style(node); }
// Copies the pattern into a vector, so a test can compare it with == and keep it after a later
// edit replaces the style's array. A count of 0 gives an empty vector, which is what an emptied
// dash row must produce.
std::vector<double> dash_of(Node* node) {
    gint n = 0;
    const gdouble* values = corvane_interface_model_line_dash_get_pattern(
        corvane_interface_model_style_get_line_dash(style_of(node)), &n);
    return std::vector<double>(values, values + n);
}

// Gives each test a fresh panel that is in no window. Tests that work on rows call bind() and need
// no diagram; tests about selection put the panel beside a diagram and press on it.
class InspectorTest : public test::ModelTest {
protected:
    void SetUp() override {
        test::ModelTest::SetUp();
        // A new widget starts with a floating reference. Sinking it makes a real reference that
        // the fixture holds, so the panel outlives a window that a test shows it in and then
        // destroys.
        inspector = adopt(CORVANE_INTERFACE_MODEL_INSPECTOR(g_object_ref_sink(corvane_interface_model_inspector_new())));
    }
    // Finds a page by its name in the stack. It works for pages that are not showing, so a test
    // can check what a hidden page is still bound to.
    Base* page(const char* name) {
        return CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(gtk_stack_get_child_by_name(model::inspector_stack(inspector.get()), name));
    }
    std::string visible() { return str_or(gtk_stack_get_visible_child_name(model::inspector_stack(inspector.get()))); }
    // 0 is the "Object" tab with the stack of pages, 1 is the "Diagram" tab.
    int tab() { return gtk_notebook_get_current_page(model::inspector_notebook(inspector.get())); }
    // Nodes made with the default position lie on top of each other. That does no harm as long as
    // the test never presses the canvas to pick one of them.
    Node* make(CorvaneInterfaceModelNodeKind kind, double x = 40, double y = 40) { return place(kind, x, y); }
    // Binds `node` through the page's IInspect contract, as the panel does.
    void bind(const char* name, Node* node) {
        // Goes straight to one page: the stack is not asked to show it, so visible() says nothing
        // about a node bound this way. It also lets a test hand a page a node of the wrong kind.
        corvane_interface_model_iinspect_bind(CORVANE_INTERFACE_MODEL_IINSPECT(page(name)), node);
    }
    Ref<CorvaneInterfaceModelInspector> inspector;
};

}  // namespace

// --- The panel follows a diagram ------------------------------------------------------------------

TEST_F(InspectorTest, APressedNodeSelectsItsPageAndEmptyCanvasTurnsToTheDiagramTab) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    auto* diagram = corvane_interface_model_diagram_new();
    gtk_widget_set_hexpand(GTK_WIDGET(diagram), TRUE);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(diagram));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(inspector.get()));
    GtkWindow* window = test::show_in_window(box, 1200, 700);
    auto* canvas = corvane_interface_model_diagram_get_canvas(diagram);
    // Creates a node the way a user does: the kind is armed first, then a primary press places it.
    // The result is the last entry of the node list, so this relies on new nodes being appended.
    auto create = [&](CorvaneInterfaceModelNodeKind kind, double x, double y) {
        corvane_interface_model_canvas_create_pending(canvas, kind);
        model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, x, y);
        GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
        return model::node_at(nodes, model::node_count(nodes) - 1);
    };
    // The three nodes lie far apart, and the later presses land 10 pixels inside each corner: (60,
    // 60) hits the table, (410, 60) the view and (60, 410) the note.
    Node* table = create(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 50, 50);
    Node* view = create(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 400, 50);
    Node* note = create(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 50, 400);
    // The relation comes from the factory and not from a press, and the test holds its own
    // reference to it. It is therefore announced to the panel further down by emitting the signal
    // by hand.
    auto relation = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION));
    corvane_interface_model_node_initialize(relation.get(), canvas, 300, 300);
    corvane_interface_model_node_set_name(relation.get(), "orders_customer_fk");

    corvane_interface_model_inspector_initialize(inspector.get(), diagram);
    // A second call with the same diagram must be harmless, because it happens whenever a
    // worksheet comes to the front. EveryKindOfNodeHasItsPage counts the connections this leaves.
    corvane_interface_model_inspector_initialize(inspector.get(), diagram);  // brought to the front again
    EXPECT_EQ(model::inspector_diagram(inspector.get()), diagram);
    // Nothing pressed yet: the model's selection is empty.
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(visible(), "none");

    // One press has to do three things: turn the notebook to "Object", choose the stack page for
    // the kind, and bind the node so that the rows fill.
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    EXPECT_EQ(tab(), 0);
    EXPECT_EQ(visible(), "entity");
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), table);
    EXPECT_EQ(text_of(page("entity"), "object_name"), "New table 1");

    g_signal_emit_by_name(diagram, "node-changed", relation.get());
    EXPECT_EQ(visible(), "relation");  // a relation is a line, but has a page of its own
    EXPECT_EQ(text_of(page("relation"), "object_name"), "orders_customer_fk");
    // The line page must stay empty, which shows that the relation was matched as a relation
    // before it could be taken for a plain line.
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("line")), nullptr);

    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 60, 410, GdkModifierType(0));
    EXPECT_EQ(visible(), "note");
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 410, 60, GdkModifierType(0));
    EXPECT_EQ(visible(), "entity");
    // The same page served the table before. Tables and views share it, so the press has to rebind
    // it even though the stack shows the same name.
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), view);
    // Pages of other kinds keep what they were bound to.
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("relation")), relation.get());
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("note")), note);

    // Empty canvas: the "Diagram" tab; the "Object" tab still edits the view.
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 900, 600, GdkModifierType(0));
    // A press on nothing changes the tab but leaves the page and its node alone, which is why the
    // rename below still reaches the view.
    EXPECT_EQ(tab(), 1);
    EXPECT_EQ(visible(), "entity");
    gtk_notebook_set_current_page(model::inspector_notebook(inspector.get()), 0);
    type_into(page("entity"), "object_name", "open_orders");
    EXPECT_STREQ(corvane_interface_model_node_get_name(view), "open_orders");
    // The entity page was bound to the table earlier, so this makes sure that the edit went to the
    // node bound last and not to the former one as well.
    EXPECT_STREQ(corvane_interface_model_node_get_name(table), "New table 1");

    // The table's colour rows: colour text with the alpha in percent, 64 when opaque.
    const GdkRGBA red{1, 0, 0, 1}, black{0, 0, 0, 1}, half_blue{0, 0, 1, 0.5};
    // The colours are set while the page is bound to the view, so the rows can show them only
    // after the next press binds the table again.
    corvane_interface_model_style_set_fill_color(style_of(table), &red);
    corvane_interface_model_style_set_font_color(style_of(table), &black);
    corvane_interface_model_style_set_line_color(style_of(table), &half_blue);
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    EXPECT_EQ(text_of(page("entity"), "fill_color"), "#ff000064");
    EXPECT_EQ(text_of(page("entity"), "font_color"), "#00000064");
    // An alpha of 0.5 is 50 percent, and 50 is 32 in hexadecimal; the opaque colours above end in
    // 64 because 100 is 64 in hexadecimal.
    EXPECT_EQ(text_of(page("entity"), "line_color"), "#0000ff32");

    // Unbinding has to clear the nodes held by the pages as well as the connection to the diagram,
    // since the panel lives longer than the model it was showing.
    corvane_interface_model_inspector_unbind(inspector.get(), diagram);
    EXPECT_EQ(model::inspector_diagram(inspector.get()), nullptr);
    // The panel lets go of the model's nodes, and its presses no longer reach it.
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), nullptr);
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 60, 410, GdkModifierType(0));
    // Had the press still reached the panel, the note page would be showing here.
    EXPECT_EQ(visible(), "none");
    corvane_interface_model_diagram_close(diagram);
    gtk_window_destroy(window);
}

// --- Rows to node ---------------------------------------------------------------------------------

TEST_F(InspectorTest, TheDashTextIsReadAsAListOfWholeNumbers) {
    Node* line = make(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL);
    bind("line", line);
    // A text that is no list of whole numbers is refused: the pattern stays the one before it.
    const struct {
        // Commas and blanks both separate numbers, and empty pieces between separators are
        // skipped, so "5,,20" reads as 5 and 20. "600000" is a whole number but is refused, so the
        // values have an upper limit too. An empty text is accepted and clears the pattern.
        const char* text;
        std::vector<double> pattern;
    } cases[] = {
        {"10,5,20,5", {10, 5, 20, 5}},
        {"10 5 20 5", {10, 5, 20, 5}},
        {" 10 , 5,,20  ,5 ", {10, 5, 20, 5}},
        {"2.5", {1}},
        {"dashed", {1}},
        {"4 px, 2 px", {1}},
        {"600000", {1}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // This also sets the fallback that the table expects: after a refused text the pattern is
        // still {1}. Without it, a refused text would leave the result of the case before.
        type_into(page("line"), "line_style", "1");  // a change even when the text repeats
        type_into(page("line"), "line_style", c.text);
        EXPECT_EQ(dash_of(line), c.pattern);
    }
    // What the page shows for a pattern reads back unchanged.
    type_into(page("line"), "line_style", "10,5,20,5");
    // Binding the same node again fills the row from the stored pattern, and the row's text may in
    // turn be read back into the node. Both directions have to agree, or merely selecting a line
    // would alter it.
    bind("line", line);
    EXPECT_EQ(text_of(page("line"), "line_style"), "10,5,20,5");
    EXPECT_EQ(dash_of(line), (std::vector<double>{10, 5, 20, 5}));
}

TEST_F(InspectorTest, StyleIntegersAreWholeNumbersInTheirRange) {
    Node* note = make(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    bind("note", note);
    auto* base = page("note");
    // The handlers are called directly with this loose entry, so texts that the page's own rows
    // might not accept can be tried as well. It has no parent to own it, hence the sunk reference
    // and the unref at the end.
    GtkWidget* entry = g_object_ref_sink(gtk_entry_new());
    // A text that is no whole number from 0 to 100 is refused: the value stays the one before it.
    const struct {
        // The order of the cases matters, because a refused text is expected to leave the value of
        // the case before. "12ab" keeps the 30 set first, "  +7" is accepted as 7, and the four
        // refused texts after it all keep 7. "100" and "101" stand on either side of the upper
        // limit.
        const char* text;
        int value;
    } cases[] = {{"30", 30}, {"12ab", 30}, {"abc", 30}, {"  +7", 7}, {"", 7}, {"101", 7}, {"-1", 7}, {"7.5", 7}, {"100", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gtk_editable_set_text(GTK_EDITABLE(entry), c.text);
        // Padding, opacity and line width follow the same rule, so one table serves all three.
        // They write into the bound note, which is why the page had to be bound first.
        corvane_interface_model_inspector_base_padding_value_change_handler(base, GTK_EDITABLE(entry));
        EXPECT_EQ(corvane_interface_model_style_get_padding(style_of(note)), c.value);
        corvane_interface_model_inspector_base_opacity_value_change_handler(base, GTK_EDITABLE(entry));
        EXPECT_EQ(corvane_interface_model_style_get_opacity(style_of(note)), c.value);
        corvane_interface_model_inspector_base_line_width_value_change_handler(base, GTK_EDITABLE(entry));
        EXPECT_EQ(corvane_interface_model_style_get_line_width(style_of(note)), c.value);
        test::spin_for(1);  // each text is an edit of its own
    }
    // Positions are numbers with a decimal point whatever the locale; no text is no number.
    gtk_editable_set_text(GTK_EDITABLE(entry), "12.5");
    // A position may have a fraction, so "12.5" is taken here, while the style numbers above
    // refuse "7.5".
    corvane_interface_model_inspector_base_left_value_change_handler(base, GTK_EDITABLE(entry));
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(note), 12.5);
    // The starting value is read and not assumed, because the check is that an empty text leaves
    // it as it was instead of setting it to 0.
    const double top = corvane_interface_model_node_get_top(note);
    gtk_editable_set_text(GTK_EDITABLE(entry), "");
    corvane_interface_model_inspector_base_top_value_change_handler(base, GTK_EDITABLE(entry));
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_top(note), top);
    g_object_unref(entry);
}

TEST_F(InspectorTest, APickedFontIsStoredAsFamilyAndWholePoints) {
    Node* table = make(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    bind("entity", table);
    GtkWidget* button = ins::row(page("entity"), "font_size");
    // An assertion that stops the test, because the loop below casts this row to a font chooser.
    ASSERT_TRUE(GTK_IS_FONT_CHOOSER(button));
    const struct {
        const char* font;
        const char* name;
        // The fraction of a size is cut off, so 10.5 points become 10. Weight words are not part
        // of the stored name: "Serif Bold 10.5" gives "Serif", and "Bold 14", which has no family
        // at all, falls back to "Sans".
        int size;
    } cases[] = {{"Monospace 12", "Monospace", 12}, {"Serif Bold 10.5", "Serif", 10}, {"10.5", "Sans", 10},
                 {"Bold 14", "Sans", 14}};  // a description without a family
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        gtk_font_chooser_set_font(GTK_FONT_CHOOSER(button), c.font);
        // GTK emits "font-set" when the user picks a font, not when the program sets one, so the
        // test emits it to get the choice stored.
        g_signal_emit_by_name(button, "font-set");
        EXPECT_STREQ(corvane_interface_model_style_get_font_name(style_of(table)), c.name);
        EXPECT_EQ(corvane_interface_model_style_get_font_size(style_of(table)), c.size);
    }
}

TEST_F(InspectorTest, BindingWritesBackWhatTheSpinRowsShow) {
    Node* table = make(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    const struct {
        // The first five values go into the node and the want_ values are what it must hold after
        // binding. In the first case 10.6 becomes 11, 20.2 becomes 20 and 95.5 becomes 96. In the
        // second, -40 is raised to 0, 700000 is lowered to 500000, a height of 0.4 becomes 1 and a
        // padding of 150 becomes 100.
        double left, top, width, height;
        int padding;
        double want_left, want_top, want_width, want_height;
        int want_padding;
    } cases[] = {
        {10.6, 20.2, 180.0, 95.5, 5, 11, 20, 180, 96, 5},
        {-40, 700000, 500000.4, 0.4, 150, 0, 500000, 500000, 1, 100},  // no node is too small to see
        {10.6, 20.2, 180.0, 95.5, -3, 11, 20, 180, 96, 0},  // the same texts as two binds ago
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        corvane_interface_model_node_set_left(table, c.left);
        corvane_interface_model_node_set_top(table, c.top);
        corvane_interface_model_node_set_width(table, c.width);
        corvane_interface_model_node_set_height(table, c.height);
        corvane_interface_model_style_set_padding(style_of(table), c.padding);
        // Binding is not a pure read: the spin rows round and limit the values, and the result
        // goes back into the node. A drag behaves differently, as
        // ThePositionAndSizeRowsFollowADragAndAResize shows: there the node keeps its fraction.
        bind("entity", table);
        EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(table), c.want_left);
        EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_top(table), c.want_top);
        EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_width(table), c.want_width);
        EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_height(table), c.want_height);
        EXPECT_EQ(corvane_interface_model_style_get_padding(style_of(table)), c.want_padding);
    }
}

TEST_F(InspectorTest, ColourRowsAndTheEntitySchemaWriteTheNode) {
    Node* table = make(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    corvane_interface_model_entity_set_schema(CORVANE_INTERFACE_MODEL_ENTITY(table), "public");
    bind("entity", table);
    EXPECT_EQ(text_of(page("entity"), "schema"), "public");
    type_into(page("entity"), "schema", "sales");
    EXPECT_STREQ(corvane_interface_model_entity_get_schema(CORVANE_INTERFACE_MODEL_ENTITY(table)), "sales");
    type_into(page("entity"), "fill_color", "#FF000032");
    GdkRGBA fill;
    corvane_interface_model_style_get_fill_color(style_of(table), &fill);
    EXPECT_DOUBLE_EQ(fill.red, 1.0);
    EXPECT_DOUBLE_EQ(fill.green, 0.0);
    // The last two digits, 32, are hexadecimal for 50 percent, so the alpha is compared with 0.5.
    // A small tolerance is allowed because the value comes from a division.
    EXPECT_NEAR(fill.alpha, 0.5, 1e-9);
    // The text page has no font colour row: its colours are the fill and the line.
    Node* text = make(CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT);
    bind("text", text);
    EXPECT_EQ(ins::row(page("text"), "font_color"), nullptr);
    GdkRGBA font_before, font_after, line;
    // The font colour is saved before the edit and compared after it, since a page without a row
    // for it must not change it by way of another colour row.
    corvane_interface_model_style_get_font_color(style_of(text), &font_before);
    type_into(page("text"), "line_color", "#00FF0064");
    corvane_interface_model_style_get_line_color(style_of(text), &line);
    corvane_interface_model_style_get_font_color(style_of(text), &font_after);
    EXPECT_DOUBLE_EQ(line.green, 1.0);
    EXPECT_TRUE(gdk_rgba_equal(&font_before, &font_after));
}

TEST_F(InspectorTest, ArrowRowsChangeTheLineAndBindingKeepsItsArrows) {
    Node* line = make(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL);
    auto* as_line = CORVANE_INTERFACE_MODEL_LINE(line);
    // The arrows are set before the bind and differ from each other, so a bind that reset them, or
    // swapped the beginning and the end, would be noticed.
    corvane_interface_model_line_set_arrow_begin(as_line, CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID);
    corvane_interface_model_line_set_arrow_end(as_line, CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY);
    bind("line", line);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_begin(as_line), CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_end(as_line), CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY);
    auto* end = ADW_COMBO_ROW(ins::row(page("line"), "line_end_style"));
    // The index in the combo row is used directly as the arrow kind. The order of the row's items
    // therefore has to match the order of the enum; a kind inserted in just one of them would
    // shift the arrows that follow.
    EXPECT_EQ(adw_combo_row_get_selected(end), guint(CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY));
    // Changing the selection notifies at once, so the line is checked without turning the main
    // loop, unlike the text rows that go through type_into.
    adw_combo_row_set_selected(end, CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_end(as_line), CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED);
    adw_combo_row_set_selected(ADW_COMBO_ROW(ins::row(page("line"), "line_begin_style")),
                               CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_begin(as_line), CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE);

    // The relation page: arrows and the relation's ends.
    Node* relation = make(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION);
    auto* as_relation = CORVANE_INTERFACE_MODEL_RELATION(relation);
    corvane_interface_model_relation_set_entity_source(as_relation, "orders");
    corvane_interface_model_line_set_arrow_begin(CORVANE_INTERFACE_MODEL_LINE(relation), CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_ONE);
    bind("relation", relation);
    EXPECT_EQ(text_of(page("relation"), "entity_source"), "orders");
    EXPECT_EQ(adw_combo_row_get_selected(ADW_COMBO_ROW(ins::row(page("relation"), "line_begin_style"))),
              guint(CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_ONE));
    // The three remaining ends are typed one after the other and checked together, so a row that
    // wrote into another row's field would be caught.
    type_into(page("relation"), "entity_target", "customers");
    type_into(page("relation"), "field_source", "customer_id");
    type_into(page("relation"), "field_target", "id");
    EXPECT_STREQ(corvane_interface_model_relation_get_entity_target(as_relation), "customers");
    EXPECT_STREQ(corvane_interface_model_relation_get_field_source(as_relation), "customer_id");
    EXPECT_STREQ(corvane_interface_model_relation_get_field_target(as_relation), "id");
    // The line page still holds the plain line.
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("line")), line);
}

TEST_F(InspectorTest, ANodeOfAnotherKindStaysBoundAndChangesNoRow) {
    Node* table = make(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    Node* note = make(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    corvane_interface_model_node_set_name(table, "orders");
    corvane_interface_model_node_set_name(note, "memo");
    bind("entity", table);
    // The entity page accepts the note as its node but fills no row from it, so the name of the
    // table stays on show.
    bind("entity", note);
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), note);
    EXPECT_EQ(text_of(page("entity"), "object_name"), "orders");
    // The row still says "orders" while the note is bound; that old text must not be written into
    // the note.
    EXPECT_STREQ(corvane_interface_model_node_get_name(note), "memo");
}

TEST_F(InspectorTest, TheNoteChangesOnEveryKeystrokeAndTheImageLoadsTypedPaths) {
    Node* note = make(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    bind("note", note);
    // Starts from an empty row, so that the note's text can be compared with exactly the keys
    // inserted so far.
    type_into(page("note"), "text", "");
    GtkEditable* text = ins::editable_of(ins::row(page("note"), "text"));
    std::string typed;
    for (const char* key : {"s", "h", "i", "p"}) {
        int pos = gtk_editable_get_position(text);
        pos = int(typed.size());
        // The position counts characters, and these keys take one byte each, so the length of the
        // string is the end of the text. -1 tells GTK that the key is null-terminated.
        gtk_editable_insert_text(text, key, -1, &pos);
        typed += key;
        // Checked without turning the main loop: the note has to change during the insertion
        // itself.
        EXPECT_STREQ(corvane_interface_model_note_get_text(CORVANE_INTERFACE_MODEL_NOTE(note)), typed.c_str());
    }

    test::TempDir dir;
    const std::string png = dir.file("logo.png");
    // The picture is 16 wide and 12 high, so the width read at the end shows that the pixels came
    // from this file.
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 12));
    gdk_pixbuf_fill(pixbuf.get(), 0x3366ccff);
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf.get(), png.c_str(), "png", nullptr, nullptr));
    Node* image = make(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE);
    bind("image", image);
    type_into(page("image"), "image", png.c_str());
    auto* as_image = CORVANE_INTERFACE_MODEL_IMAGE(image);
    EXPECT_STREQ(corvane_interface_model_image_get_filename(as_image), png.c_str());
    GdkPixbuf* loaded = corvane_interface_model_image_get_pixbuf(as_image);
    // The test stops here if nothing was loaded, because the next line reads the width through
    // this pointer.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(gdk_pixbuf_get_width(loaded), 16);
}

TEST_F(InspectorTest, RebindingKeepsEveryNodesOwnTexts) {
    // The row already shows text when the next node is bound: each node keeps its own name,
    // whether it differs from the shown one or equals it.
    const struct {
        // The second pair is equal on purpose: setting a row to the text it already shows may
        // cause no change, and the node must still end up with its name. The third pair goes from
        // a long text to a short one, so nothing of the old text may remain.
        const char* first;
        const char* second;
    } cases[] = {{"customers", "orders"}, {"orders_fk", "orders_fk"}, {"a longer name than the next", "b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        Node* one = make(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION);
        Node* two = make(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION);
        corvane_interface_model_node_set_name(one, c.first);
        corvane_interface_model_node_set_name(two, c.second);
        // The same text also goes into a second row, so that the check covers a row of the
        // relation page itself as well as the name row.
        corvane_interface_model_relation_set_field_source(CORVANE_INTERFACE_MODEL_RELATION(one), c.first);
        corvane_interface_model_relation_set_field_source(CORVANE_INTERFACE_MODEL_RELATION(two), c.second);
        bind("relation", one);
        // This is the critical moment: the rows change from the first node's texts to the second's
        // while the page changes its node. A row signal handled against the wrong node would give
        // one of them the other's text, so both are checked below.
        bind("relation", two);
        EXPECT_STREQ(corvane_interface_model_node_get_name(one), c.first);
        EXPECT_STREQ(corvane_interface_model_node_get_name(two), c.second);
        EXPECT_STREQ(corvane_interface_model_relation_get_field_source(CORVANE_INTERFACE_MODEL_RELATION(two)), c.second);
        EXPECT_EQ(text_of(page("relation"), "object_name"), c.second);
    }
}

TEST_F(InspectorTest, TheColourIconPicksAColourForItsRowAndTheTextIconOpensTheEditor) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(inspector.get()));
    // The panel is put in a real window, because both icons open windows of their own, which the
    // test then looks up by type among the visible ones.
    GtkWindow* window = test::show_in_window(box, 400, 700);
    Node* note = make(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    bind("note", note);

    g_signal_emit_by_name(ins::row(page("note"), "fill_color"), "icon-press", GTK_ENTRY_ICON_SECONDARY);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    std::vector<GtkWindow*> choosers;
    // The condition also stores the windows it finds, so after success the list is filled and its
    // first entry can be used.
    ASSERT_TRUE(test::spin_until([&] { return !(choosers = test::visible_windows(GTK_TYPE_COLOR_CHOOSER_DIALOG)).empty(); }));
    const GdkRGBA green{0, 1, 0, 0.5};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(choosers[0]), &green);
    // Answers the dialog as its OK button would. The alpha of 0.5 is expected in the row as 32,
    // and the digits must be upper case because the texts are compared exactly.
    gtk_dialog_response(GTK_DIALOG(choosers[0]), GTK_RESPONSE_OK);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(text_of(page("note"), "fill_color"), "#00FF0032");
    GdkRGBA fill;
    // The row's text alone is not enough: the picked colour must also have reached the note's
    // style.
    corvane_interface_model_style_get_fill_color(style_of(note), &fill);
    EXPECT_DOUBLE_EQ(fill.green, 1.0);
    EXPECT_NEAR(fill.alpha, 0.5, 1e-9);

    g_signal_emit_by_name(ins::row(page("note"), "text"), "icon-press", GTK_ENTRY_ICON_SECONDARY);
    std::vector<GtkWindow*> editors;
    // The dialog may not be visible right after the signal, so the main loop runs until it is.
    ASSERT_TRUE(test::spin_until(
        [&] { return !(editors = test::visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_TEXT_VIEW_DIALOG)).empty(); }));
    EXPECT_STREQ(gtk_window_get_title(editors[0]), "Edit text in editor");
    gtk_window_destroy(editors[0]);
    gtk_window_destroy(window);
}

TEST_F(InspectorTest, EveryKindOfNodeHasItsPage) {
    // This diagram is never put in a window, so no parent owns it. The test sinks the reference
    // and releases it at the end.
    auto* diagram = CORVANE_INTERFACE_MODEL_DIAGRAM(g_object_ref_sink(corvane_interface_model_diagram_new()));
    // The panel in a window, as in the program (following a diagram turns its notebook).
    GtkWindow* window = test::show_in_window(GTK_WIDGET(inspector.get()), 400, 700);
    const struct {
        // Several kinds share a page: tables and views use "entity", straight lines and curves use
        // "line", and the rectangle, database and bubble use "shape". A relation and a text have
        // pages of their own.
        CorvaneInterfaceModelNodeKind kind;
        const char* page;
    } cases[] = {
        {CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, "entity"},      {CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, "entity"},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, "relation"}, {CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, "line"},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE, "line"},        {CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "note"},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, "image"},       {CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, "layer"},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT, "text"},         {CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE, "shape"},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_DATABASE, "shape"},    {CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE, "shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Node* node = make(c.kind);
        // Calls the handler directly, with the arguments in the order the signal would pass them:
        // diagram, node, then the panel as user data. No connection to the diagram is needed yet.
        corvane_interface_model_inspector_node_change_handler(diagram, node, inspector.get());
        EXPECT_EQ(visible(), c.page);
        EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page(c.page)), node);
    }
    // A worksheet brought to the front again and again is followed through one connection.
    for (int i = 0; i < 3; i++) corvane_interface_model_inspector_initialize(inspector.get(), diagram);
    // Blocking returns how many handlers matched, which is used here as a way to count them.
    // Matching on both function and data leaves out handlers that belong to anything else.
    const guint connections = g_signal_handlers_block_matched(
        diagram, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
        reinterpret_cast<gpointer>(corvane_interface_model_inspector_node_change_handler), inspector.get());
    EXPECT_EQ(connections, 1u);
    // Undoes the block made for counting, with the same match, so the connection is back to normal
    // before the panel is unbound.
    g_signal_handlers_unblock_matched(diagram, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
                                      reinterpret_cast<gpointer>(corvane_interface_model_inspector_node_change_handler),
                                      inspector.get());
    // The panel lets go of the diagram before the test drops its own reference to it.
    corvane_interface_model_inspector_unbind(inspector.get(), diagram);
    g_object_unref(diagram);
    gtk_window_destroy(window);
}

// --- The panel follows what happens on the canvas ---------------------------------------------------

// A node dragged or resized on the canvas: the shown page's position and size rows follow it as it
// goes, and what they show is what the node holds (nothing is written back into it).
TEST_F(InspectorTest, ThePositionAndSizeRowsFollowADragAndAResize) {
    auto* diagram = corvane_interface_model_diagram_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(GTK_WIDGET(diagram), TRUE);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(diagram));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(inspector.get()));
    GtkWindow* window = test::show_in_window(box, 1200, 700);
    auto* canvas = corvane_interface_model_diagram_get_canvas(diagram);
    corvane_interface_model_canvas_create_pending(canvas, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 40, 40);
    Node* table = model::node_at(corvane_interface_model_diagram_get_nodes(diagram), 0);
    corvane_interface_model_inspector_initialize(inspector.get(), diagram);
    // This press selects the node for the panel; the canvas_press calls further down start the
    // drags.
    model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    ASSERT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), table);
    EXPECT_EQ(text_of(page("entity"), "left"), "40");
    EXPECT_EQ(text_of(page("entity"), "top"), "40");

    // Dragged by its body, in two steps, then let go.
    model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 60, 60);
    model::canvas_motion(canvas, 110, 90, GDK_BUTTON1_MASK);
    // Read between two motions, before the button is released: the rows must follow during the
    // drag, not just at its end.
    EXPECT_EQ(text_of(page("entity"), "left"), "90");
    EXPECT_EQ(text_of(page("entity"), "top"), "70");
    model::canvas_motion(canvas, 180, 140, GDK_BUTTON1_MASK);
    model::canvas_release(canvas, GDK_BUTTON_PRIMARY, 180, 140, GDK_BUTTON1_MASK);
    // The same distance applies to the second step: 180 - 20 is 160 and 140 - 20 is 120. The
    // offset is taken from the press, so the steps do not add up any error.
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(table), 160);
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_top(table), 120);
    EXPECT_EQ(text_of(page("entity"), "left"), "160");
    EXPECT_EQ(text_of(page("entity"), "top"), "120");

    // Resized by its bottom-right corner.
    const double right = 160 + corvane_interface_model_node_get_width(table);
    const double bottom = 120 + corvane_interface_model_node_get_height(table);
    model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, right, bottom);
    model::canvas_motion(canvas, right + 40, bottom + 30, GDK_BUTTON1_MASK);
    model::canvas_release(canvas, GDK_BUTTON_PRIMARY, right + 40, bottom + 30, GDK_BUTTON1_MASK);
    EXPECT_EQ(text_of(page("entity"), "width"), std::to_string(int(corvane_interface_model_node_get_width(table))));
    EXPECT_EQ(text_of(page("entity"), "height"), std::to_string(int(corvane_interface_model_node_get_height(table))));
    // Pulling the bottom-right corner must change the size and leave the opposite side where it
    // was.
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(table), 160);

    // A fractional step is shown rounded and stays in the node as it is.
    model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 200, 200);
    // A move of 0.4 takes the left from 160 to 160.4. The row rounds that to 160, and if following
    // the drag wrote the row back, the node would lose the 0.4.
    model::canvas_motion(canvas, 200.4, 200, GDK_BUTTON1_MASK);
    model::canvas_release(canvas, GDK_BUTTON_PRIMARY, 200.4, 200, GDK_BUTTON1_MASK);
    EXPECT_NEAR(corvane_interface_model_node_get_left(table), 160.4, 1e-9);
    EXPECT_EQ(text_of(page("entity"), "left"), "160");

    // Typed into the row, the node moves as before.
    type_into(page("entity"), "left", "300");
    EXPECT_DOUBLE_EQ(corvane_interface_model_node_get_left(table), 300);
    corvane_interface_model_diagram_close(diagram);
    gtk_window_destroy(window);
}

// A model shown for the first time (a new model tab) has the panel show its own selection: none,
// so the "Diagram" page, and an "Object" page that edits nothing of another model. Back on the
// first model, the panel shows that model's pressed node again.
TEST_F(InspectorTest, AnotherModelShowsItsOwnSelectionNotThePreviousModelsNode) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    auto* first = corvane_interface_model_diagram_new();
    auto* second = corvane_interface_model_diagram_new();
    for (auto* d : {first, second}) {
        gtk_widget_set_hexpand(GTK_WIDGET(d), TRUE);
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(d));
    }
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(inspector.get()));
    GtkWindow* window = test::show_in_window(box, 1400, 700);
    auto* canvas = corvane_interface_model_diagram_get_canvas(first);
    corvane_interface_model_canvas_create_pending(canvas, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 40, 40);
    Node* table = model::node_at(corvane_interface_model_diagram_get_nodes(first), 0);
    corvane_interface_model_node_set_name(table, "customers");
    // The node is created before the panel starts to follow the diagram, and then pressed, so the
    // selection at this point comes from that press.
    corvane_interface_model_inspector_initialize(inspector.get(), first);
    model::diagram_press(first, GDK_BUTTON_PRIMARY, 60, 60, GdkModifierType(0));
    ASSERT_EQ(tab(), 0);
    ASSERT_EQ(text_of(page("entity"), "object_name"), "customers");

    // The new model in front.
    corvane_interface_model_inspector_initialize(inspector.get(), second);
    // Bringing the second model to the front is enough to change the tab; no press happens on it.
    EXPECT_EQ(tab(), 1);
    EXPECT_NE(visible(), "entity");
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), nullptr);
    // Turns to the "Object" tab by hand, as a user could, to make sure that the first model's page
    // is not waiting behind it.
    gtk_notebook_set_current_page(model::inspector_notebook(inspector.get()), 0);
    EXPECT_NE(visible(), "entity");
    // The row still exists although its page is hidden and has no node. Typing into it must not
    // reach the table that it showed last.
    type_into(page("entity"), "object_name", "changed elsewhere");
    EXPECT_STREQ(corvane_interface_model_node_get_name(table), "customers");

    // Back on the first model: its pressed table again.
    corvane_interface_model_inspector_initialize(inspector.get(), first);
    // No new press is made here. The panel had let go of the table, so it must get the node back
    // from the selection of the first diagram.
    EXPECT_EQ(tab(), 0);
    EXPECT_EQ(visible(), "entity");
    EXPECT_EQ(corvane_interface_model_inspector_base_get_node(page("entity")), table);
    EXPECT_EQ(text_of(page("entity"), "object_name"), "customers");
    for (auto* d : {first, second}) corvane_interface_model_diagram_close(d);
    gtk_window_destroy(window);
}
