// The designer's canvas: picking, selection by click and rubber band, moving and resizing the
// selection, keys, creation requests, alignment, z-order and the document rectangle.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;
using namespace corvane::model;
using Node = CorvaneInterfaceModelNode;

namespace {

// A motion event reports held buttons as a modifier mask, whereas press and release take a button
// number. A drag therefore passes this mask to canvas_motion but a plain 1 to canvas_press.
constexpr auto kButton1 = GDK_BUTTON1_MASK;
constexpr auto kNoMods = GdkModifierType(0);
constexpr auto kCtrl = GDK_CONTROL_MASK;

// The mode is a set of bits, and tests below compare it with raw numbers: 1 is a node at rest, 2
// is set by the pointer, 4 is focus and 8 is editing. A node that has just been clicked reads 6,
// which is 4 + 2.
int mode(Node* n) { return corvane_interface_model_node_get_mode(n); }
double left(Node* n) { return corvane_interface_model_node_get_left(n); }
double top(Node* n) { return corvane_interface_model_node_get_top(n); }
double width(Node* n) { return corvane_interface_model_node_get_width(n); }
double height(Node* n) { return corvane_interface_model_node_get_height(n); }
// Sets the mode directly, without sending the canvas any event, so a test can build a selection of
// several nodes without depending on the click rules. The node then reads 4, with neither the rest
// bit nor the pointer bit.
void focus(Node* n) { corvane_interface_model_node_set_mode(n, CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED); }

}  // namespace

// Feeds events straight into the canvas handlers, so these tests need no window unless they depend
// on allocation or drawing. Coordinates are canvas coordinates, the same ones node positions use.
class CanvasTest : public test::ModelTest {
protected:
    // The modifiers go only to the release, since canvas_press takes none. No motion is sent
    // either, so pointer bits left by an earlier click are not refreshed on the way to the new
    // position.
    void click(double x, double y, GdkModifierType mods = kNoMods, guint button = 1) {
        canvas_press(canvas.get(), button, 1, x, y);
        canvas_release(canvas.get(), button, x, y, mods);
    }
    // Stops with the button still down, so a test can look at the state in mid-drag; the caller
    // sends canvas_release to finish. The halfway motion means the result has to come out right
    // over several steps: from 200 to 230 the canvas sees 215 first, and a width must still grow
    // by 30, not 45.
    void drag(double x0, double y0, double x1, double y1) {
        canvas_press(canvas.get(), 1, 1, x0, y0);
        canvas_motion(canvas.get(), (x0 + x1) / 2, (y0 + y1) / 2, kButton1);
        canvas_motion(canvas.get(), x1, y1, kButton1);
    }
    // Reads the node list front to back. The pointers serve only to compare identity with the
    // nodes a test created.
    std::vector<Node*> order() {
        std::vector<Node*> out;
        for (int i = 0; i < node_count(nodes.get()); i++) out.push_back(node_at(nodes.get(), i));
        return out;
    }
};

TEST_F(CanvasTest, HighestZIndexWinsAndTheEarlierAmongEquals) {
    auto* first = box(100, 100, 100, 100);
    auto* second = box(150, 150, 100, 100);
    // The point (175, 175) lies in both boxes, which cover 100 to 200 and 150 to 250 on each axis.
    // The lookup hands over a reference, which adopt takes so that it is released.
    auto picked = adopt(corvane_interface_model_canvas_get_node_at_pointer(canvas.get(), 175, 175));
    EXPECT_EQ(picked.get(), first);
    // One step above the z-index the boxes start with is enough to beat the earlier position in
    // the list.
    corvane_interface_model_node_set_zindex(second, 51);
    picked = adopt(corvane_interface_model_canvas_get_node_at_pointer(canvas.get(), 175, 175));
    EXPECT_EQ(picked.get(), second);
    EXPECT_EQ(corvane_interface_model_canvas_get_node_at_pointer(canvas.get(), 10, 10), nullptr);
    // A layer (zindex 10) under a box: the box is picked.
    auto* layer = place(CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, 90, 90);
    std::vector<Node*> list{layer, first};
    picked = adopt(corvane_interface_model_canvas_get_node_at_pointer(canvas.get(), 120, 120));
    EXPECT_EQ(picked.get(), first);
    corvane_interface_model_node_set_name(second, "Orders");
    picked = adopt(corvane_interface_model_canvas_get_node_by_name(canvas.get(), "Orders"));
    EXPECT_EQ(picked.get(), second);
}

TEST_F(CanvasTest, DraggingAHandleResizesEveryFocusedBox) {
    auto* a = box(100, 100, 100, 50);
    auto* b = box(300, 100, 80, 60);
    auto* c = box(100, 300, 120, 70);
    for (Node* n : {a, b, c}) focus(n);
    // Box a spans x 100 to 200 and y 100 to 150, so its right-edge handle sits at (200, 125). The
    // drag is 30 across and 15 down; this handle ignores the vertical part, so each width grows by
    // 30 and the heights stay.
    drag(200, 125, 230, 140);  // the right-edge handle of a
    canvas_release(canvas.get(), 1, 230, 140, kNoMods);
    EXPECT_EQ(width(a), 130);
    EXPECT_EQ(width(b), 110);
    EXPECT_EQ(width(c), 150);
    EXPECT_EQ(height(a), 50);
    EXPECT_EQ(height(b), 60);
    for (Node* n : {a, b, c}) EXPECT_TRUE(mode(n) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    // After the first drag a is 130 by 50, which puts its corner at (230, 150). The corner handle
    // applies both parts, 10 across and 20 down, and b follows with a height of 60 + 20 = 80.
    drag(230, 150, 240, 170);  // the bottom-right corner of a
    canvas_release(canvas.get(), 1, 240, 170, kNoMods);
    EXPECT_EQ(width(a), 140);
    EXPECT_EQ(height(a), 70);
    EXPECT_EQ(height(b), 80);
}

TEST_F(CanvasTest, DraggingInsideMovesTheSelectionAndAPressOnAnotherNodeTakesIt) {
    auto* a = box(100, 100, 100, 100);
    auto* b = box(300, 100, 100, 100);
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 300);
    focus(a);
    focus(line);
    // The press lands in the middle of a, clear of its edges, so it moves the nodes instead of
    // resizing them. Everything focused shifts by (20, 10), lines included, while the unfocused b
    // stays.
    drag(150, 150, 170, 160);
    EXPECT_EQ(left(a), 120);
    EXPECT_EQ(top(a), 110);
    EXPECT_EQ(left(line), 120);
    EXPECT_EQ(left(b), 300);
    // Ends the first drag before the next press; both gestures share the canvas's pointer state.
    canvas_release(canvas.get(), 1, 170, 160, kNoMods);
    // Pressing an unfocused node and dragging makes it the only focused node.
    drag(350, 150, 360, 150);
    EXPECT_EQ(left(b), 310);
    EXPECT_EQ(left(a), 120);
    // Taking b drops a from the selection, back to the resting mode, which is why a kept its
    // position of 120.
    EXPECT_EQ(mode(a), 1);
}

TEST_F(CanvasTest, DraggingALineHandleMovesOnlyThatPoint) {
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 100);
    focus(line);
    // A new horizontal line at (100, 100) ends at (300, 100), and the press lands on that end.
    drag(300, 100, 320, 140);
    gint n = 0;
    auto* points = corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(line), &n);
    // The returned points leave out the start, which is the node's own left and top, so a plain
    // two-ended line reports one point. Points are absolute canvas coordinates, and the caller
    // frees the array.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(points[0].x, 320);
    EXPECT_EQ(points[0].y, 140);
    g_free(points);
    EXPECT_EQ(left(line), 100);
}

TEST_F(CanvasTest, ANegativeWidthLeftByADragIsNormalisedOnRelease) {
    auto* a = box(100, 100, 100, 100);
    focus(a);
    // The left handle keeps the right edge fixed at 200. Moving it 150 to the right gives left 100
    // + 150 = 250 and width 100 - 150 = -50, and the negative width stays for as long as the
    // button is down.
    drag(100, 150, 250, 150);  // the left handle past the right edge
    EXPECT_EQ(width(a), -50);
    EXPECT_EQ(left(a), 250);
    // The release turns the box the right way round without moving it on screen: left becomes 250
    // - 50 = 200 and width 50, so it still covers 200 to 250.
    canvas_release(canvas.get(), 1, 250, 150, kNoMods);
    EXPECT_EQ(width(a), 50);
    EXPECT_EQ(left(a), 200);
    drag(250, 150, 250, 150);
}

TEST_F(CanvasTest, RubberBandSelectsWhatLiesWhollyInsideEitherWay) {
    auto* inside = box(100, 100, 50, 50);
    auto* partly = box(180, 100, 50, 50);
    auto* outside = box(400, 400, 50, 50);
    focus(outside);
    // The same band is drawn from each of two opposite corners. Both corners lie on empty canvas,
    // because a press on a node would start a move instead.
    for (auto [x0, y0, x1, y1] : {std::array{90.0, 90.0, 200.0, 200.0}, std::array{200.0, 200.0, 90.0, 90.0}}) {
        // Each pass needs the starting state again, since the previous band focused one box and
        // cleared the other.
        focus(outside);
        corvane_interface_model_node_set_mode(inside, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
        drag(x0, y0, x1, y1);
        EXPECT_EQ(mode(inside) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED, CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
        // The band covers x 90 to 200 and this box covers 180 to 230, so overlapping is not enough
        // to be selected. The checks come before the release: the selection is already up to date
        // while the band is being drawn.
        EXPECT_FALSE(mode(partly) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
        EXPECT_EQ(mode(outside), 1);
        test::Surface s(300, 300);
        canvas_release(canvas.get(), 1, x1, y1, kNoMods);
    }
}

TEST_F(CanvasTest, ClickRules) {
    auto* a = box(100, 100, 50, 50);
    auto* b = box(200, 100, 50, 50);
    auto* c = box(300, 100, 50, 50);
    click(120, 120);
    EXPECT_EQ(mode(a), 6);
    click(120, 120);
    EXPECT_EQ(mode(a), 14);  // the only focused node again: editing
    // With three nodes focused, a click on one of them narrows the selection to it rather than
    // starting to edit; editing needs the node to have been the only focused one.
    for (Node* n : {a, b, c}) focus(n);
    click(220, 120);
    EXPECT_EQ(mode(b), 6);
    EXPECT_EQ(mode(a), 1);
    EXPECT_EQ(mode(c), 1);
    click(320, 120, kCtrl);  // Ctrl adds without removing
    EXPECT_EQ(mode(c), 6);
    // b keeps its pointer bit although the click landed on c, because no motion event came between
    // the two clicks.
    EXPECT_EQ(mode(b), 6);
    // A plain click on empty canvas clears the focus and the pointer bits alike.
    click(10, 10);
    for (Node* n : {a, b, c}) EXPECT_EQ(mode(n), 1);
}

// Escape takes a node out of editing mode and leaves it selected; the other nodes keep their modes.
TEST_F(CanvasTest, EscapeLeavesEditingMode) {
    auto* a = box(100, 100, 50, 50);
    auto* b = box(200, 100, 50, 50);
    click(120, 120);
    click(120, 120);
    ASSERT_EQ(mode(a), 14);
    EXPECT_TRUE(canvas_key_pressed(canvas.get(), GDK_KEY_Escape, kNoMods));
    EXPECT_EQ(mode(a), 6);
    EXPECT_EQ(mode(b), 1);
    // A second Escape is still reported as handled but changes nothing: the key ends editing and
    // does not clear the selection.
    EXPECT_TRUE(canvas_key_pressed(canvas.get(), GDK_KEY_Escape, kNoMods));
    EXPECT_EQ(mode(a), 6);
}

TEST_F(CanvasTest, DoubleClickThenRelease) {
    auto* a = box(100, 100, 50, 50);
    auto* b = box(200, 100, 50, 50);
    focus(b);
    canvas_press(canvas.get(), 1, 1, 120, 120);
    canvas_release(canvas.get(), 1, 120, 120, kNoMods);
    // The third argument is the click count, so this is the second press of a double click. It
    // leaves 1 + 2 + 4 = 7, without the editing bit; editing starts only when the button comes up.
    canvas_press(canvas.get(), 1, 2, 120, 120);
    EXPECT_EQ(mode(a), 7);
    EXPECT_EQ(mode(b), 1);
    canvas_release(canvas.get(), 1, 120, 120, kNoMods);
    EXPECT_EQ(mode(a), 14);
}

TEST_F(CanvasTest, SecondaryClickKeepsASelectionForTheMenu) {
    auto* a = box(100, 100, 50, 50);
    auto* b = box(200, 100, 50, 50);
    auto* c = box(300, 100, 50, 50);
    focus(a);
    focus(b);
    // The press is on b, already part of the selection, so both nodes stay focused and a menu
    // command can act on the pair. Neither gains the pointer bit, hence 4 and not 6.
    click(220, 120, kNoMods, 3);
    EXPECT_EQ(mode(a), 4);
    EXPECT_EQ(mode(b), 4);
    click(320, 120, kNoMods, 3);  // an unfocused node becomes the selection
    EXPECT_EQ(mode(c), 1 | 2 | 4);
    EXPECT_EQ(mode(a), 1);
    click(10, 10, kNoMods, 3);
    EXPECT_EQ(mode(c), 1);
}

TEST_F(CanvasTest, HoverFollowsThePointer) {
    auto* a = box(100, 100, 50, 50);
    canvas_motion(canvas.get(), 120, 120, kNoMods);
    // Hovering adds the pointer bit and keeps the rest bit; it does not focus the node.
    EXPECT_EQ(mode(a), 1 | 2);
    canvas_motion(canvas.get(), 20, 20, kNoMods);
    EXPECT_EQ(mode(a), 1);
}

TEST_F(CanvasTest, CreationIsRequestedByAPrimaryPress) {
    struct Request { int kind = -1, n_press = 0; double x = 0, y = 0; int count = 0; } request;
    using Handler = void (*)(CorvaneInterfaceModelCanvas*, int, GtkGestureClick*, int, double, double, Request*);
    // The typed variable turns the lambda into a plain function pointer, which G_CALLBACK can
    // cast. The parameters must match what the signal emits, with the canvas first and the user
    // data last.
    Handler handler = [](CorvaneInterfaceModelCanvas*, int kind, GtkGestureClick* gesture, int n_press, double x,
                         double y, Request* r) {
        // The assignment below replaces the whole record, so the old count is read and carried
        // over with one added.
        EXPECT_TRUE(GTK_IS_GESTURE_CLICK(gesture));
        *r = {kind, n_press, x, y, r->count + 1};
    };
    g_signal_connect(canvas.get(), "node-create-request", G_CALLBACK(handler), &request);
    corvane_interface_model_canvas_create_pending(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    // A secondary press neither sends the request nor uses it up: the primary press further down
    // still finds the canvas armed.
    canvas_press(canvas.get(), 3, 1, 40, 50);
    EXPECT_EQ(request.count, 0);
    canvas_motion(canvas.get(), 60, 70, kButton1);  // motion while armed only records the pointer
    canvas_press(canvas.get(), 1, 1, 40, 50);
    EXPECT_EQ(request.count, 1);
    // The request carries the kind given to create_pending as an integer, and NOTE is 4.
    EXPECT_EQ(request.kind, 4);
    EXPECT_EQ(request.n_press, 1);
    EXPECT_EQ(request.x, 40);
    canvas_release(canvas.get(), 1, 40, 50, kNoMods);
    // Arming lasts for one request, so an identical second press leaves the count at 1.
    canvas_press(canvas.get(), 1, 1, 40, 50);
    EXPECT_EQ(request.count, 1);  // disarmed
    corvane_interface_model_canvas_create_pending(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
    // Escape cancels a pending creation, here a table, and the press that follows asks for
    // nothing.
    EXPECT_TRUE(canvas_key_pressed(canvas.get(), GDK_KEY_Escape, kNoMods));
    canvas_press(canvas.get(), 1, 1, 40, 50);
    EXPECT_EQ(request.count, 1);
}

TEST_F(CanvasTest, KeysAreConsumedAndMoveOrDelete) {
    auto* a = box(100, 100, 50, 50);
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 300);
    auto* b = box(300, 100, 50, 50);
    focus(a);
    focus(line);
    // Starts at -1 because the value expected from the signal is 0, so a handler that never ran
    // would show.
    int deletes = -1;
    g_signal_connect(canvas.get(), "node-delete-request",
                     G_CALLBACK(+[](CorvaneInterfaceModelCanvas*, int kind, int* d) { *d = kind; }), &deletes);
    // The rows run in order on the same nodes, so each expected position builds on the row before.
    // An arrow moves by 9: 100 to 91, down to 109, then back to (100, 100). Shift with an arrow,
    // Ctrl+Shift+V and a plain letter are consumed but move nothing.
    struct Case { guint key; GdkModifierType mods; double left, top; } cases[] = {
        {GDK_KEY_Left, kNoMods, 91, 100}, {GDK_KEY_Down, kNoMods, 91, 109}, {GDK_KEY_Right, kNoMods, 100, 109},
        {GDK_KEY_Up, kNoMods, 100, 100},  {GDK_KEY_Left, GDK_SHIFT_MASK, 100, 100},
        {GDK_KEY_v, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), 100, 100}, {GDK_KEY_q, kNoMods, 100, 100},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(canvas_key_pressed(canvas.get(), c.key, c.mods));
        EXPECT_EQ(left(a), c.left);
        EXPECT_EQ(top(a), c.top);
    }
    EXPECT_EQ(left(line), 100);
    gint n = 0;
    auto* points = corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(line), &n);
    EXPECT_EQ(points[0].x, 300);  // arrows move only a line's start point
    g_free(points);
    EXPECT_EQ(left(b), 300);
    // Select-all also accepts the upper-case key value. The box b was unfocused until now, so it
    // shows the effect.
    EXPECT_TRUE(canvas_key_pressed(canvas.get(), GDK_KEY_A, kCtrl));
    EXPECT_TRUE(mode(b) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    EXPECT_TRUE(canvas_key_pressed(canvas.get(), GDK_KEY_Delete, kNoMods));
    EXPECT_EQ(deletes, 0);
}

TEST_F(CanvasTest, AlignmentToTheNodeUnderTheLastPress) {
    auto* ref = box(100, 100, 100, 100);
    auto* a = box(300, 250, 40, 20);
    auto* b = box(500, 400, 60, 30);
    // The reference spans 100 to 200 on both axes. END lines up the far edges: 200 - 40 = 160 for
    // a and 200 - 60 = 140 for b. CENTER lines up the middles: 150 - 20 = 130 and 150 - 30 = 120.
    // The vertical rows do the same with heights 20 and 30, and FILL leaves the nodes alone.
    struct Case { bool horizontal; GtkAlign how; double a_pos, b_pos; } cases[] = {
        {true, GTK_ALIGN_START, 100, 100}, {true, GTK_ALIGN_END, 160, 140},   {true, GTK_ALIGN_CENTER, 130, 120},
        {false, GTK_ALIGN_START, 100, 100}, {false, GTK_ALIGN_END, 180, 170}, {false, GTK_ALIGN_CENTER, 140, 135},
        {true, GTK_ALIGN_FILL, 300, 500},
    };
    for (const auto& c : cases) {
        // Puts both nodes back, because the previous row moved them and a row that does nothing
        // could otherwise pass on old positions.
        corvane_interface_model_node_set_left(a, 300);
        corvane_interface_model_node_set_left(b, 500);
        corvane_interface_model_node_set_top(a, 250);
        corvane_interface_model_node_set_top(b, 400);
        // The reference has to be focused as well: a secondary press on an unfocused node would
        // make it the whole selection and drop a and b.
        focus(ref);
        focus(a);
        focus(b);
        canvas_press(canvas.get(), 3, 1, 150, 150);  // the node menu opens over the focused reference
        if (c.horizontal) corvane_interface_model_canvas_node_align_horizontal(canvas.get(), c.how);
        else corvane_interface_model_canvas_node_align_vertical(canvas.get(), c.how);
        EXPECT_EQ(c.horizontal ? left(a) : top(a), c.a_pos) << c.how;
        EXPECT_EQ(c.horizontal ? left(b) : top(b), c.b_pos) << c.how;
        EXPECT_EQ(width(a), 40);
    }
    EXPECT_EQ(left(ref), 100);
    canvas_press(canvas.get(), 3, 1, 5, 5);  // nothing under the press: nothing moves
    // Focused after the press, since a press on empty canvas may clear the selection. That leaves
    // the lack of a reference node as the reason a stays at 300.
    focus(a);
    corvane_interface_model_canvas_node_align_horizontal(canvas.get(), GTK_ALIGN_START);
    EXPECT_EQ(left(a), 300);
}

TEST_F(CanvasTest, ZOrderCommandsAndAStableSort) {
    auto* a = box(0, 0, 10, 10);
    auto* b = box(20, 0, 10, 10);
    auto* c = box(40, 0, 10, 10);
    auto* d = box(60, 0, 10, 10);
    focus(b);
    corvane_interface_model_canvas_update_node_zindex_focused(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_ZORDER_TOP);
    // The list runs from lowest to highest z-index, so the raised node goes to the end and the
    // others keep their order.
    EXPECT_EQ(order(), (std::vector<Node*>{a, c, d, b}));
    corvane_interface_model_canvas_update_node_zindex_focused(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_ZORDER_UP);
    EXPECT_EQ(corvane_interface_model_node_get_zindex(b), 100);
    // The commands act on every focused node, so b has to leave the selection before d is moved.
    corvane_interface_model_node_set_mode(b, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    focus(d);
    corvane_interface_model_canvas_update_node_zindex_focused(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_ZORDER_BOTTOM);
    EXPECT_EQ(order(), (std::vector<Node*>{d, a, c, b}));
    corvane_interface_model_canvas_update_node_zindex_focused(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_ZORDER_DOWN);
    // A z-index may go below zero; DOWN after BOTTOM does not stop at the lowest value.
    EXPECT_EQ(corvane_interface_model_node_get_zindex(d), -1);
    corvane_interface_model_canvas_update_node_zindex_focused(canvas.get(), CORVANE_INTERFACE_MODEL_NODE_ZORDER_GROUND);
    EXPECT_EQ(order(), (std::vector<Node*>{d, a, c, b}));  // equal z-indexes keep their order
}

TEST_F(CanvasTest, SelectionCommands) {
    auto* t1 = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 0, 0);
    auto* note = place(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 300, 0);
    auto* t2 = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 600, 0);
    // A press alone, with no release, focuses the table under it and so gives the next command its
    // type to match.
    canvas_press(canvas.get(), 3, 1, 100, 100);
    corvane_interface_model_canvas_select_nodes_with_same_type(canvas.get());
    EXPECT_TRUE(mode(t2) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    EXPECT_FALSE(mode(note) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    EXPECT_EQ(corvane_interface_model_canvas_get_selected_nodes(canvas.get()), 2);
    GeeArrayList* focused = nullptr;
    corvane_interface_model_canvas_get_node_focused(canvas.get(), &focused);
    // Stops the test here if the count is wrong, because the next line reads element 0. The list
    // is handed over to the caller, who unrefs it, and gee_list_get returns a reference of its own
    // for adopt.
    ASSERT_EQ(gee_collection_get_size(GEE_COLLECTION(focused)), 2);
    auto first = adopt(static_cast<Node*>(gee_list_get(GEE_LIST(focused), 0)));
    EXPECT_EQ(first.get(), t1);
    g_object_unref(focused);
    corvane_interface_model_canvas_make_entity_size_fit(canvas.get());
    // A new table is 200 wide and one without columns needs less. The note is not focused and
    // keeps its 200.
    EXPECT_LT(width(t1), 200);
    EXPECT_EQ(width(note), 200);
    corvane_interface_model_canvas_select_nodes_inverse(canvas.get());
    EXPECT_TRUE(mode(note) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    EXPECT_FALSE(mode(t1) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED);
    corvane_interface_model_canvas_select_nodes_all(canvas.get());
    EXPECT_EQ(corvane_interface_model_canvas_get_selected_nodes(canvas.get()), 3);
    EXPECT_TRUE(corvane_interface_model_canvas_is_node_editable(canvas.get()));
}

TEST_F(CanvasTest, AddPointInsertsIntoFocusedLinesAtTheLastPress) {
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 100);
    auto* other = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 200);
    // The press does two jobs: it focuses the line it hits, and it records where the new point
    // goes. The other line, 100 lower, is neither hit nor focused.
    canvas_press(canvas.get(), 3, 1, 150, 100);
    corvane_interface_model_canvas_add_point(canvas.get());
    gint n = 0, m = 0;
    g_free(corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(line), &n));
    g_free(corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(other), &m));
    // One end point plus the inserted one; the start is not counted.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(m, 1);
}

TEST_F(CanvasTest, DocumentRectangleHoldsEveryNode) {
    // The canvas needs an allocated size first, because the result for an empty document is
    // expressed in it.
    GtkWindow* window = test::show_in_window(GTK_WIDGET(canvas.get()), 700, 900);
    double x, y, w, h;
    corvane_interface_model_canvas_document_rectangle(canvas.get(), &x, &y, &w, &h);
    // With no nodes the origin is the far corner of the canvas and the size is zero, so callers
    // can recognise an empty document by its width and height.
    EXPECT_EQ(x, gtk_widget_get_allocated_width(GTK_WIDGET(canvas.get())));
    EXPECT_EQ(y, gtk_widget_get_allocated_height(GTK_WIDGET(canvas.get())));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    box(50, 80, 100, 40);
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL, 300, 60);  // to (300, 260)
    corvane_interface_model_line_append_point(CORVANE_INTERFACE_MODEL_LINE(line), 20, 400);
    corvane_interface_model_canvas_document_rectangle(canvas.get(), &x, &y, &w, &h);
    // The appended point (20, 400) sets the left and bottom limits and the line's start sets the
    // top at 60. The right limit is the line's x of 300, beyond the box's 150. That gives 300 - 20
    // = 280 and 400 - 60 = 340.
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(w, 280);
    EXPECT_EQ(h, 340);
    gtk_window_destroy(window);
}

TEST_F(CanvasTest, ACanvasWithEveryKindRendersOnScreen) {
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(canvas.get()));
    int request_w = 0, request_h = 0;
    gtk_widget_get_size_request(GTK_WIDGET(canvas.get()), &request_w, &request_h);
    EXPECT_EQ(request_w, 595);
    EXPECT_EQ(request_h, 841);
    // The default size is too narrow for the nodes below, which start as far right as x = 1155.
    gtk_widget_set_size_request(GTK_WIDGET(canvas.get()), 1300, 900);
    auto* table = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 30, 30);
    corvane_interface_model_node_set_name(table, "orders");
    auto* t = CORVANE_INTERFACE_MODEL_TABLE(table);
    corvane_interface_model_table_append_column(t, "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(t, "customer_id", "integer", FALSE, FALSE);
    corvane_interface_model_table_append_column(t, "placed_at", "timestamp with time zone", FALSE, FALSE);
    corvane_interface_model_table_append_column(t, "note", "text", FALSE, FALSE);
    // Called after the columns are added, since the fitted size depends on them.
    corvane_interface_model_entity_size_to_fit(CORVANE_INTERFACE_MODEL_ENTITY(table));
    auto* view = place(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, 320, 30);
    corvane_interface_model_node_set_name(view, "late_orders");
    auto* relation = place(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 230, 60);
    corvane_interface_model_line_append_point(CORVANE_INTERFACE_MODEL_LINE(relation), 275, 60);
    corvane_interface_model_line_append_point(CORVANE_INTERFACE_MODEL_LINE(relation), 275, 90);
    corvane_interface_model_line_append_point(CORVANE_INTERFACE_MODEL_LINE(relation), 320, 90);
    place(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 560, 30);
    auto* layer = place(CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, 20, 20);
    corvane_interface_model_node_set_name(layer, "Sales");
    corvane_interface_model_node_set_width(layer, 530);
    corvane_interface_model_node_set_height(layer, 260);
    place(CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT, 800, 40);
    auto* image = place(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 800, 120);
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 30, 20));
    // The colour is packed as red, green, blue, alpha, so this is opaque (53, 132, 228). It
    // differs from the header colour counted below and cannot add to that count.
    gdk_pixbuf_fill(pixbuf.get(), 0x3584e4ff);
    corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(image), pixbuf.get());
    auto* h = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 990, 60);
    corvane_interface_model_line_set_arrow_end(CORVANE_INTERFACE_MODEL_LINE(h), CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED);
    auto* v = place(CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL, 1000, 100);
    corvane_interface_model_line_set_arrow_end(CORVANE_INTERFACE_MODEL_LINE(v), CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY);
    corvane_interface_model_line_set_arrow_begin(CORVANE_INTERFACE_MODEL_LINE(v), CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE);
    place(CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE, 1050, 100);
    // Covers the remaining kinds by number, in a row 125 apart: kind 11 at x = 30 and kind 20 at
    // 30 + 9 * 125 = 1155.
    for (int kind = 11; kind <= 20; kind++)
        place(CorvaneInterfaceModelNodeKind(kind), 30 + (kind - 11) * 125, 420);
    focus(view);
    // The layer was placed after the table and view it surrounds. Sorting by ascending z-index
    // puts lower nodes first in the list.
    gee_list_sort(GEE_LIST(nodes.get()), +[](gconstpointer a, gconstpointer b, gpointer) {
        return corvane_interface_model_node_get_zindex((Node*)a) - corvane_interface_model_node_get_zindex((Node*)b);
    }, nullptr, nullptr);

    GtkWindow* window = test::show_in_window(scrolled, 1300, 900);
    canvas_motion(canvas.get(), 400, 100, kNoMods);
    auto texture = test::render_widget(GTK_WIDGET(canvas.get()));
    ASSERT_TRUE(texture);
    // The picture is written only when this variable names a directory; the test result does not
    // depend on it.
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS"))
        gdk_texture_save_to_png(texture.get(), (std::string(keep) + "/model_canvas.png").c_str());
    // The table's header band is drawn in its fill colour (55, 131, 192).
    EXPECT_GT(test::count_pixels(texture.get(), [](const test::Rgba8& p) {
                  // Only exact matches count, so pixels blended at edges or around text are left
                  // out.
                  return p.r == 55 && p.g == 131 && p.b == 192;
              }), 1000u);
    gtk_window_destroy(window);
}

TEST_F(CanvasTest, AFramePaintsTheScrolledToPartOfALargeCanvas) {
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(canvas.get()));
    gtk_widget_set_size_request(GTK_WIDGET(canvas.get()), 4000, 4000);
    auto* far = box(3000, 3000, 200, 200);
    const GdkRGBA green{0, 1, 0, 1};
    corvane_interface_model_style_set_fill_color(corvane_interface_model_node_get_style(far), &green);
    // The window shows about 400 by 300 of the canvas, from the top-left corner, so the box at
    // 3000 starts well out of view.
    GtkWindow* window = test::show_in_window(scrolled, 400, 300);
    auto is_green = [](const test::Rgba8& p) { return p.g == 255 && p.r == 0 && p.b == 0; };
    auto before = test::render_widget(scrolled);
    EXPECT_EQ(test::count_pixels(before.get(), is_green), 0u);
    // Scrolling has to follow the layout, because an adjustment clamps its value to its current
    // range. At 2950 the view reaches about 3350 across and 3250 down, which takes in the whole
    // box.
    gtk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled)), 2950);
    gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)), 2950);
    auto after = test::render_widget(scrolled);
    // The box covers 200 * 200 = 40000 pixels. Asking for half leaves room for its border and
    // other drawing over the fill, yet fails if the newly exposed area is not painted.
    EXPECT_GT(test::count_pixels(after.get(), is_green), 20000u);
    gtk_window_destroy(window);
}
