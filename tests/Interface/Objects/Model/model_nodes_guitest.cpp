// Nodes of the data-model designer: geometry, handles, lines, the factory and the saved members.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <adwaita.h>

#include <cmath>
#include <random>

#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/layer.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/relation.hpp"
#include "Interface/Objects/Model/Nodes/shape.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/text.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"
#include "Interface/Objects/Model/Styles/edit_style.hpp"
#include "Interface/Objects/Model/Styles/line_style.hpp"
#include "Interface/Objects/Model/Styles/none_style.hpp"
#include "Interface/Objects/Model/Styles/round_style.hpp"
#include "Interface/Objects/Model/common.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using test::ModelTest;
using Dir = CorvaneInterfaceModelSizeDirection;

namespace {

// Returns the points as pairs, so that gtest can compare whole lists and print them. The getter
// hands over an array that the caller must g_free, and n stays 0 for a line without points. The
// start of the line is not in the list: it is the node's left and top, so a line from 100,100 to
// 300,100 gives just 300,100.
std::vector<std::pair<double, double>> points_of(CorvaneInterfaceModelNode* node) {
    gint n = 0;
    CorvaneInterfaceModelLinePoint* p = corvane_interface_model_line_get_points(CORVANE_INTERFACE_MODEL_LINE(node), &n);
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < n; i++) out.emplace_back(p[i].x, p[i].y);
    g_free(p);
    return out;
}
using Points = std::vector<std::pair<double, double>>;

}  // namespace

class NodeTest : public ModelTest {};

// Handles are numbered clockwise from the top left corner: 1 top left, 2 top, 3 top right, 4
// right, 5 bottom right, 6 bottom, 7 bottom left, 8 left. 0 means that no handle is under the
// pointer.
TEST_F(NodeTest, HandleUnderThePointer) {
    auto* node = box(100, 100, 200, 100);
    // The box spans 100 to 300 across and 100 to 200 down, and a handle reaches 4 units to either
    // side of its edge, 4 included. So 104,96 is still the top left corner, 104.5,96 is only the
    // top edge, and 95.5,150 is 4.5 away from the left edge and hits nothing.
    struct Case { double x, y; int dir; } cases[] = {
        {96, 96, 1}, {104.5, 96, 2}, {104, 96, 1}, {296, 100, 3}, {300, 104.5, 4}, {300, 196, 5},
        {150, 200, 6}, {100, 200, 7}, {100, 150, 8}, {95.5, 150, 0}, {150, 150, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvane_interface_model_node_get_size_direction(node, c.x, c.y), c.dir) << c.x << "," << c.y;
    // On a node 6 units wide, a point near both sides and the bottom is bottom-right, not bottom-left.
    auto* narrow = box(0, 0, 6, 100);
    // x = 3 is 3 units from the left side and 3 from the right, so both bottom corners match. The
    // answer depends on which corner is tested first, and reordering those tests would change it.
    EXPECT_EQ(corvane_interface_model_node_get_size_direction(narrow, 3, 100), 5);
}

// A pointer on the right or bottom edge still counts as inside. For the landed check the four
// numbers are left, top, right and bottom, not a size, and the node must lie wholly within them: a
// right side of 299 is one short of 300.
TEST_F(NodeTest, ContainsAndLandedBounds) {
    auto* node = box(100, 100, 200, 100);
    EXPECT_TRUE(corvane_interface_model_node_is_contain_pointer(node, 100, 100));
    EXPECT_TRUE(corvane_interface_model_node_is_contain_pointer(node, 300, 200));
    EXPECT_FALSE(corvane_interface_model_node_is_contain_pointer(node, 300.5, 150));
    EXPECT_TRUE(corvane_interface_model_node_is_landed_bounds(node, 100, 100, 300, 200));
    EXPECT_FALSE(corvane_interface_model_node_is_landed_bounds(node, 101, 100, 300, 200));
    EXPECT_FALSE(corvane_interface_model_node_is_landed_bounds(node, 0, 0, 299, 500));
    // A width of -50 puts the right edge at 50, left of the left edge at 100. No x is both at
    // least 100 and at most 50, so the node contains no point; the span is not turned round to
    // 50..100.
    auto* negative = box(100, 100, -50, 100);
    for (double x : {50.0, 75.0, 100.0}) EXPECT_FALSE(corvane_interface_model_node_is_contain_pointer(negative, x, 150));
}

// The edge opposite the handle stays where it is. Dragging the left edge by 7 moves left to 107
// and cuts the width to 193, which keeps the right edge at 300; dragging the top by 5 gives 105
// and 95 in the same way. Directions 0 and 9 leave the box as it was.
TEST_F(NodeTest, ResizeByEachHandle) {
    struct Case { int dir; double l, t, w, h; } cases[] = {
        {1, 107, 105, 193, 95}, {2, 100, 105, 200, 95}, {3, 100, 105, 207, 95}, {4, 100, 100, 207, 100},
        {5, 100, 100, 207, 105}, {6, 100, 100, 200, 105}, {7, 107, 100, 193, 105}, {8, 107, 100, 193, 100},
        {0, 100, 100, 200, 100}, {9, 100, 100, 200, 100},
    };
    for (const auto& c : cases) {
        // A new box for each direction, since resize changes the node in place and the steps would
        // add up.
        auto* node = box(100, 100, 200, 100);
        corvane_interface_model_node_resize(node, Dir(c.dir), 7, 5);
        EXPECT_EQ(corvane_interface_model_node_get_left(node), c.l) << c.dir;
        EXPECT_EQ(corvane_interface_model_node_get_top(node), c.t) << c.dir;
        EXPECT_EQ(corvane_interface_model_node_get_width(node), c.w) << c.dir;
        EXPECT_EQ(corvane_interface_model_node_get_height(node), c.h) << c.dir;
    }
}

// The two nodes have to be made one right after the other, because every new node takes a number
// from one shared counter.
TEST_F(NodeTest, ConsecutiveIdsAndDefaults) {
    auto a = adopt(corvane_interface_model_node_new());
    auto b = adopt(corvane_interface_model_node_new());
    EXPECT_EQ(corvane_interface_model_node_get_id(b.get()), corvane_interface_model_node_get_id(a.get()) + 1);
    // The counter holds the next id to hand out, not the last one given.
    EXPECT_EQ(corvane_interface_model_node_s_node_id, corvane_interface_model_node_get_id(b.get()) + 1);
    EXPECT_EQ(corvane_interface_model_node_get_mode(a.get()), 1);
    EXPECT_EQ(corvane_interface_model_node_get_zindex(a.get()), 50);
    corvane_interface_model_node_initialize(a.get(), canvas.get(), 3, 4);
    EXPECT_EQ(corvane_interface_model_node_get_width(a.get()), 200);
    EXPECT_EQ(corvane_interface_model_node_get_height(a.get()), 230);
}

// Kinds 8, 9 and 10 share the line class, and 11 and 20 both give a shape. Numbers outside the
// known kinds, such as 25, give a plain node instead of null.
TEST_F(NodeTest, FactoryMakesTheClassOfEachKind) {
    struct Case { int kind; GType type; } cases[] = {
        {1, CORVANE_INTERFACE_MODEL_TYPE_TABLE}, {2, CORVANE_INTERFACE_MODEL_TYPE_VIEW},
        {3, CORVANE_INTERFACE_MODEL_TYPE_RELATION}, {4, CORVANE_INTERFACE_MODEL_TYPE_NOTE},
        {5, CORVANE_INTERFACE_MODEL_TYPE_IMAGE}, {6, CORVANE_INTERFACE_MODEL_TYPE_LAYER},
        {7, CORVANE_INTERFACE_MODEL_TYPE_TEXT}, {8, CORVANE_INTERFACE_MODEL_TYPE_LINE},
        {9, CORVANE_INTERFACE_MODEL_TYPE_LINE}, {10, CORVANE_INTERFACE_MODEL_TYPE_LINE},
        {11, CORVANE_INTERFACE_MODEL_TYPE_SHAPE}, {20, CORVANE_INTERFACE_MODEL_TYPE_SHAPE},
        {0, CORVANE_INTERFACE_MODEL_TYPE_NODE}, {25, CORVANE_INTERFACE_MODEL_TYPE_NODE},
    };
    for (const auto& c : cases) {
        auto node = adopt(corvane_interface_model_node_factory_model(CorvaneInterfaceModelNodeKind(c.kind)));
        EXPECT_EQ(G_OBJECT_TYPE(node.get()), c.type) << c.kind;
        // The requested kind is kept even when the class is only the fallback, so a plain node
        // made for 25 still reports 25.
        EXPECT_EQ(int(corvane_interface_model_node_get_kind(node.get())), c.kind);
    }
    // 21 and -1 lie outside the known kinds on either side and get the same cursor name as kind 0.
    struct Cursor { int kind; const char* name; } cursors[] = {
        {0, "corvane-model-diagram"}, {13, "corvane-model-user"}, {8, "corvane-model-horizontal"},
        {20, "corvane-model-bubble"}, {21, "corvane-model-diagram"}, {-1, "corvane-model-diagram"},
    };
    for (const auto& c : cursors) {
        // The caller owns the returned name, and CString releases it. The nick below is handled
        // the same way.
        CString name(corvane_interface_model_node_factory_cursor(CorvaneInterfaceModelNodeKind(c.kind)));
        EXPECT_STREQ(name.get(), c.name);
    }
    CString nick(corvane_interface_model_node_kind_to_string(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL));
    EXPECT_STREQ(nick.get(), "horizontal");
}

TEST_F(NodeTest, NodeSavesItsPropertiesAndStyleAndLoadsThemBack) {
    auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE, 40, 60);
    corvane_interface_model_node_set_name(node, "Ring");
    corvane_interface_model_style_set_opacity(corvane_interface_model_node_get_style(node), 40);
    const std::string json = test::to_json(node);
    EXPECT_NE(json.find(R"("kind":12)"), std::string::npos) << json;
    // The first and the last match are at the same offset, so the style object is not written a
    // second time.
    EXPECT_EQ(json.rfind(R"("style":{)"), json.find(R"("style":{)"));
    JsonNode* root = test::parse(json);
    auto copy = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE));
    // Initialize comes before load: it sets position and size to defaults, which the saved members
    // then replace. Run the other way round, it could overwrite what was loaded.
    corvane_interface_model_node_initialize(copy.get(), canvas.get(), -1, -1);
    corvane_interface_model_node_load(copy.get(), json_node_get_object(root));
    // The object passed to load belongs to this tree. The name is checked after the tree is
    // released, so the node must hold its own copy of it.
    json_node_unref(root);
    EXPECT_STREQ(corvane_interface_model_node_get_name(copy.get()), "Ring");
    EXPECT_EQ(corvane_interface_model_node_get_left(copy.get()), 40);
    EXPECT_EQ(corvane_interface_model_node_get_width(copy.get()), 100);
    EXPECT_EQ(corvane_interface_model_style_get_opacity(corvane_interface_model_node_get_style(copy.get())), 40);
}

// A node and its style refer to the canvas without keeping it alive. Once the last owner drops it,
// both getters must give null rather than a stale pointer, and redraw has to cope with that.
TEST_F(NodeTest, RedrawAfterTheCanvasIsGoneDoesNothing) {
    auto node = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE));
    corvane_interface_model_node_initialize(node.get(), canvas.get(), 0, 0);
    EXPECT_EQ(corvane_interface_model_node_get_canvas(node.get()), canvas.get());
    canvas.reset();
    EXPECT_EQ(corvane_interface_model_node_get_canvas(node.get()), nullptr);
    EXPECT_EQ(corvane_interface_model_style_get_canvas(corvane_interface_model_node_get_style(node.get())), nullptr);
    corvane_interface_model_node_redraw(node.get());
    test::Surface s(400, 400);
    // Modes are flags: 14 sets 2, 4 and 8 together and leaves out 1, the mode a new node has.
    // Drawing straight to a surface must work in this state without a canvas.
    corvane_interface_model_node_set_mode(node.get(), CorvaneInterfaceModelNodeMode(14));
    corvane_interface_model_node_draw(node.get(), s.cr, 0, 0);
    EXPECT_TRUE(s.ok());
}

// ---- lines

TEST_F(NodeTest, HorizontalLineHandlesAndSegments) {
    // A new horizontal line is 200 long: it starts at left, top and has one further point at
    // 300,100.
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 100);
    EXPECT_EQ(points_of(line), (Points{{300, 100}}));
    // Lines answer 9 for each of their points, a value outside the eight box handles. It applies
    // within 4 units of the start or the end; the middle of the line can be hit but has no handle.
    EXPECT_EQ(corvane_interface_model_node_get_size_direction(line, 104, 96), 9);
    EXPECT_EQ(corvane_interface_model_node_get_size_direction(line, 296, 104), 9);
    EXPECT_EQ(corvane_interface_model_node_get_size_direction(line, 200, 100), 0);
    // The line is hit up to 4 units beside it and up to 4 beyond its ends: y = 104 and x = 96 are
    // in, y = 105 and x = 95 are out.
    struct Case { double x, y; bool in; } cases[] = {{200, 104, true}, {96, 100, true}, {200, 105, false}, {95, 100, false}};
    for (const auto& c : cases) EXPECT_EQ(corvane_interface_model_node_is_contain_pointer(line, c.x, c.y), c.in) << c.x << "," << c.y;
    // Box handles mean nothing to a line, so resize leaves its points alone. Its shape changes
    // through move instead.
    corvane_interface_model_node_resize(line, Dir(5), 50, 50);
    EXPECT_EQ(points_of(line), (Points{{300, 100}}));
}

TEST_F(NodeTest, DraggingAHandleMovesOnePointAndMovingAllMovesEveryPoint) {
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL, 100, 100);
    EXPECT_EQ(points_of(line), (Points{{100, 300}}));
    // The arguments are the pointer's new position, the step it made, and whether the whole line
    // moves. Pointer less step is 100,300, where the end point was before the move, so that point
    // goes along and the start stays.
    corvane_interface_model_node_move(line, 120, 320, 20, 20, FALSE);
    EXPECT_EQ(points_of(line), (Points{{120, 320}}));
    EXPECT_EQ(corvane_interface_model_node_get_left(line), 100);
    corvane_interface_model_node_move(line, 103, 102, 3, 2, FALSE);  // grabbed at the start point
    EXPECT_EQ(corvane_interface_model_node_get_left(line), 103);
    EXPECT_EQ(corvane_interface_model_node_get_top(line), 102);
    // With TRUE the position does not matter, and the step goes to the start and to every further
    // point: 103,102 becomes 113,92 and 120,320 becomes 130,310.
    corvane_interface_model_node_move(line, 0, 0, 10, -10, TRUE);
    EXPECT_EQ(corvane_interface_model_node_get_left(line), 113);
    EXPECT_EQ(points_of(line), (Points{{130, 310}}));
    // The landed check of a line looks at its points, not at a width and height. The start 113,92
    // and the end 130,310 fit exactly up to the right side 130, and 129 leaves the end outside.
    EXPECT_TRUE(corvane_interface_model_node_is_landed_bounds(line, 100, 90, 130, 310));
    EXPECT_FALSE(corvane_interface_model_node_is_landed_bounds(line, 100, 90, 129, 310));
}

TEST_F(NodeTest, CurveAndSlopedSegments) {
    auto* curve = place(CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE, 0, 0);
    EXPECT_EQ(points_of(curve), (Points{{60, 60}, {120, 120}, {200, 200}}));
    // 62,58 is 2 units from the point 60,60 on each axis and hits. 30,30 lies on the straight line
    // from the start to that point and still misses, so a curve is not hit along the straight
    // lines between its points.
    EXPECT_TRUE(corvane_interface_model_node_is_contain_pointer(curve, 62, 58));
    EXPECT_FALSE(corvane_interface_model_node_is_contain_pointer(curve, 30, 30));
    // The new point does not land at the pointer. The pointer is next to 120,120, and the new
    // point goes before it, with x halfway between 60 and 120 and y taken from 120.
    corvane_interface_model_line_insert_point(CORVANE_INTERFACE_MODEL_LINE(curve), 119, 121);
    EXPECT_EQ(points_of(curve), (Points{{60, 60}, {90, 120}, {120, 120}, {200, 200}}));

    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 0, 0);
    corvane_interface_model_line_append_point(CORVANE_INTERFACE_MODEL_LINE(line), 100, 100);
    // Distance is measured at right angles to the slope: 50,53 is about 2.1 from the diagonal,
    // 50,60 about 7.1. 105,105 is exactly in line with it but too far beyond the end.
    struct Case { double x, y; bool in; } cases[] = {{50, 53, true}, {50, 47, true}, {50, 60, false}, {105, 105, false}};
    for (const auto& c : cases) EXPECT_EQ(corvane_interface_model_node_is_contain_pointer(line, c.x, c.y), c.in) << c.x << "," << c.y;
    // A pointer that is not on the line inserts nothing. One on a segment adds a point there,
    // between the two ends of that segment, so the list keeps its order along the line.
    corvane_interface_model_line_insert_point(CORVANE_INTERFACE_MODEL_LINE(line), 500, 500);
    EXPECT_EQ(points_of(line), (Points{{100, 100}}));
    corvane_interface_model_line_insert_point(CORVANE_INTERFACE_MODEL_LINE(line), 50, 50);
    EXPECT_EQ(points_of(line), (Points{{50, 50}, {100, 100}}));
}

TEST_F(NodeTest, RelationFromTheFactory) {
    auto rel = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION));
    corvane_interface_model_node_initialize(rel.get(), canvas.get(), 10, 10);
    EXPECT_EQ(corvane_interface_model_node_get_kind(rel.get()), 3);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_begin(CORVANE_INTERFACE_MODEL_LINE(rel.get())), 9);
    EXPECT_EQ(corvane_interface_model_line_get_arrow_end(CORVANE_INTERFACE_MODEL_LINE(rel.get())), 9);
    // Unlike the other line kinds, a relation starts without any point, so it has only its start
    // until one is appended.
    EXPECT_TRUE(points_of(rel.get()).empty());
    auto* r = CORVANE_INTERFACE_MODEL_RELATION(rel.get());
    // An unset schema is an empty string, but an unset entity is null, so code that uses the
    // entity has to check for it.
    EXPECT_STREQ(corvane_interface_model_relation_get_schema(r), "");
    EXPECT_EQ(corvane_interface_model_relation_get_entity_source(r), nullptr);
    corvane_interface_model_relation_set_field_target(r, "customer_id");
    EXPECT_STREQ(corvane_interface_model_relation_get_field_target(r), "customer_id");
}

TEST_F(NodeTest, PointsAreSavedAsWholeNumbersAfterTheSerializerMembers) {
    auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 100);
    corvane_interface_model_line_append_point(CORVANE_INTERFACE_MODEL_LINE(line), 300, 250.4);
    const std::string json = test::to_json(line);
    const auto points = json.find(R"("points":"300,100 300,250")");
    ASSERT_NE(points, std::string::npos) << json;
    // Base class, line and style members are written in a fixed order, and the points go between
    // the line's own properties and the style object.
    EXPECT_LT(json.find(R"("arrow-end":)"), points);
    EXPECT_LT(points, json.find(R"("style":)"));
    // A line without points still writes the member, as an empty text. Loading an empty text keeps
    // the points a line already has, and for a relation those are none.
    auto* empty = place(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 0, 0);
    EXPECT_NE(test::to_json(empty).find(R"("points":"")"), std::string::npos);

    CorvaneInterfaceModelLinePoint p{260, 100};
    CString a(corvane_interface_model_line_point_to_string(&p));
    // Coordinates are rounded to the nearest whole number, not cut off: 99.6 is written as 100 and
    // 260.4 as 260.
    p = {260.4, 99.6};
    CString b(corvane_interface_model_line_point_to_string(&p));
    EXPECT_STREQ(a.get(), "260,100");
    EXPECT_STREQ(b.get(), "260,100");
}

TEST_F(NodeTest, PointsTextIsReadWithBlanksAndBadPieces) {
    // Points from a usable text replace those of initialize. A part that is not a number or is
    // missing counts as 0, so abc,5 gives 0,5 and a lone 7 gives 7,0. Reading stops at the decimal
    // point, so 260.4 gives 260.
    struct Case { const char* json; Points points; } cases[] = {
        {R"({"points":"  10,20   30,40  "})", {{10, 20}, {30, 40}}},
        {R"({"points":"10,20 abc,5 7 260.4,99"})", {{10, 20}, {0, 5}, {7, 0}, {260, 99}}},
        {R"({"points":"   "})", {{199, -1}}},  // blank: the points of initialize stay
        {R"({"points":3})", {{199, -1}}},       // not a text: likewise
        {R"({})", {{199, -1}}},
    };
    for (const auto& c : cases) {
        auto line = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL));
        // Starting at -1,-1 puts the default end point at 199,-1, which none of the texts
        // contains, so points that were kept can be told from points that were read.
        corvane_interface_model_node_initialize(line.get(), canvas.get(), -1, -1);
        JsonNode* root = test::parse(c.json);
        corvane_interface_model_node_load(line.get(), json_node_get_object(root));
        json_node_unref(root);
        EXPECT_EQ(points_of(line.get()), c.points) << c.json;
    }
}

// The points text read as g_strsplit reads it: split at spaces, each piece stripped and skipped
// when empty, then split at its first comma, each part a whole number by g_ascii_strtoll.
Points points_by_splitting(const char* value, const Points& before) {
    // g_strstrip works in place and returns the pointer it was given, so it needs a copy of the
    // text, and that same pointer can be freed later.
    CString text(g_strstrip(g_strdup(value)));
    // A text of blanks alone changes nothing, which differs from a text with pieces in it, where
    // the old points are dropped.
    if (!*text.get()) return before;
    Points out;
    StrV pieces(g_strsplit(text.get(), " ", -1));
    for (char** piece = pieces.get(); *piece; piece++) {
        // Only the space separates pieces, so tabs and line breaks can still be at the ends of
        // one. A piece made of nothing else becomes empty and is skipped.
        g_strstrip(*piece);
        if (!**piece) continue;
        // At most two parts: 1,2,3 becomes 1 and 2,3, and the second is read as 2.
        StrV xy(g_strsplit(*piece, ",", 2));
        // A piece without a comma has the closing null of the array as its second part, which
        // counts as 0. Numbers too large for 64 bits stop at the limit of the type.
        const auto number = [](const char* t) { return t ? double(g_ascii_strtoll(t, nullptr, 10)) : 0.0; };
        out.push_back({number(xy.get()[0]), number(xy.get()[1])});
    }
    return out;
}

// Loads each text into a fresh line and compares the result with the slow reference above. A
// change to how the loader reads points has to keep both in step.
TEST_F(NodeTest, PointsTextIsReadAsSplittingItReadsIt) {
    // The hand-picked texts aim at separators and odd numbers. In 1,\t7 the tab is inside one
    // piece and is skipped before the 7, giving 1,7; in 1,\t 7 the space splits it into 1,0 and
    // 7,0. With base 10, 0x1f reads as 0 and 08 as 8.
    std::vector<std::string> texts = {"1,", ",5", "1,2,3", " 1 ,2", "+5,-7", "1,\t7", "1,\t 7", "\t3,4\n5,6",
                                      "99999999999999999999,-99999999999999999999", "1, 5,6", ",", " , ", "0x1f,08",
                                      "1e3,2", "-,+", "12a,3b 4 ,, 5"};
    const char alphabet[] = " ,\t\n\r\v\f0123456789-+xa.";
    // The fixed seed gives the same 300 texts on every run, so a failing text shows up again.
    std::mt19937 random(46);
    for (int i = 0; i < 300; i++) {
        std::string text;
        const int n = int(random() % 24);
        // The last element of the array is its closing zero. Picking it would put a zero byte in
        // the text and cut it short for the C functions.
        for (int k = 0; k < n; k++) text += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    for (const auto& text : texts) {
        auto line = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL));
        corvane_interface_model_node_initialize(line.get(), canvas.get(), -1, -1);
        const Points before = points_of(line.get());
        // The object is built directly, so tabs and other control characters reach the loader
        // without JSON escaping.
        JsonObject* object = json_object_new();
        json_object_set_string_member(object, "points", text.c_str());
        corvane_interface_model_node_load(line.get(), object);
        json_object_unref(object);
        EXPECT_EQ(points_of(line.get()), points_by_splitting(text.c_str(), before)) << "\"" << text << "\"";
    }
}

// Every node has the style of its kind from construction on, one given at construction replaces
// it, and an entity lets go of its style's font size when it goes while the style stays.
TEST_F(NodeTest, EachKindHasTheStyleOfItsClassFromTheStart) {
    struct Case { CorvaneInterfaceModelNodeKind kind; GType style; } cases[] = {
        {CORVANE_INTERFACE_MODEL_NODE_KIND_UNKNOWN, CORVANE_INTERFACE_MODEL_TYPE_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, CORVANE_INTERFACE_MODEL_TYPE_ROUND_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW, CORVANE_INTERFACE_MODEL_TYPE_ROUND_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, CORVANE_INTERFACE_MODEL_TYPE_LINE_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, CORVANE_INTERFACE_MODEL_TYPE_EDIT_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, CORVANE_INTERFACE_MODEL_TYPE_NONE_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, CORVANE_INTERFACE_MODEL_TYPE_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT, CORVANE_INTERFACE_MODEL_TYPE_NONE_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE, CORVANE_INTERFACE_MODEL_TYPE_LINE_STYLE},
        {CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE, CORVANE_INTERFACE_MODEL_TYPE_NONE_STYLE},
    };
    for (const auto& c : cases) {
        // No initialize here: the style has to exist as soon as the object is constructed.
        auto node = adopt(corvane_interface_model_node_factory_model(c.kind));
        CorvaneInterfaceModelStyle* style = corvane_interface_model_node_get_style(node.get());
        ASSERT_TRUE(style) << c.kind;
        EXPECT_EQ(G_OBJECT_TYPE(style), c.style) << c.kind;
        GObject* by_property = nullptr;
        // g_object_get returns a new reference, which is dropped below. The plain getter returns
        // the same style without one.
        g_object_get(node.get(), "style", &by_property, nullptr);
        EXPECT_EQ(by_property, G_OBJECT(style));
        g_object_unref(by_property);
    }
    auto layer = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER));
    GdkRGBA fill{};
    corvane_interface_model_style_get_fill_color(corvane_interface_model_node_get_style(layer.get()), &fill);
    EXPECT_NEAR(fill.alpha, 0.2, 1e-6);  // set in layer_init, on the plain style

    auto given = adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_none_style_new()));
    auto table = adopt(CORVANE_INTERFACE_MODEL_NODE(
        g_object_new(CORVANE_INTERFACE_MODEL_TYPE_TABLE, "style", given.get(), nullptr)));
    EXPECT_EQ(corvane_interface_model_node_get_style(table.get()), given.get());

    auto entity = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE));
    corvane_interface_model_node_initialize(entity.get(), canvas.get(), 10, 10);
    // The extra reference keeps the old style alive after the entity has let go of it, so its font
    // size can still be changed.
    auto kept = retain(corvane_interface_model_node_get_style(entity.get()));
    corvane_interface_model_style_set_font_size(kept.get(), 20);  // the entity rescales its icons
    // Replacing the style must also end the entity's link to the old one. If the link remained,
    // the font size change after the entity is gone would reach a freed object.
    corvane_interface_model_node_set_style(entity.get(), given.get());
    entity.reset();
    corvane_interface_model_style_set_font_size(kept.get(), 9);  // nobody left to rescale
    EXPECT_EQ(corvane_interface_model_style_get_font_size(kept.get()), 9);
}

// ---- entities

TEST(EntityRows, VisibleRowsAndSummary) {
    // The cases fit a header of 14 + 2 * 5 = 24 and rows of 14 + 5 = 19. Ten columns need 24 + 190
    // = 214, so at 214 all are shown. At 213 nine rows fit, but one is given up for the summary,
    // which leaves 8. A height below one row gives 0, never a negative count.
    struct Case { int columns; double height; int rows; } cases[] = {
        {10, 100, 3}, {10, 120, 4}, {10, 213, 8}, {10, 214, 10}, {10, 500, 10}, {10, 30, 0}, {3, 20, 0}, {0, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvane::model::entity_visible_rows(c.columns, c.height, 14, 5), c.rows) << c.columns << " " << c.height;
}

TEST_F(NodeTest, SizeToFit) {
    auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 0, 0);
    auto* entity = CORVANE_INTERFACE_MODEL_ENTITY(node);
    auto* style = corvane_interface_model_node_get_style(node);
    corvane_interface_model_node_set_name(node, "orders");
    corvane_interface_model_entity_set_schema(entity, "sales");
    // The text height is measured, not written as a number, so the expected sizes hold with any
    // installed font.
    const int th = corvane_interface_model_style_get_text_height(style, "Hello world!");
    ASSERT_GT(th, 0);
    corvane_interface_model_entity_size_to_fit(entity);
    // Without columns the height is two bands of text height plus 10, and the width comes from
    // schema and name measured as one string, plus 36.
    EXPECT_EQ(corvane_interface_model_node_get_height(node), 2 * (th + 10));
    EXPECT_EQ(corvane_interface_model_node_get_width(node),
              corvane_interface_model_style_get_text_width(style, "salesorders") + 20 + 16);
    auto* table = CORVANE_INTERFACE_MODEL_TABLE(node);
    corvane_interface_model_table_append_column(table, "id", "integer", TRUE, FALSE);
    corvane_interface_model_table_append_column(table, "a_rather_long_column_name", "character varying", FALSE, TRUE);
    corvane_interface_model_entity_size_to_fit(entity);
    // With columns it is the header, a gap of 5 and one row of text height plus 5 per column; a
    // text height of 14 would give 24 + 5 + 38 = 67. The widest row sets the width, with its name
    // and type measured together.
    EXPECT_EQ(corvane_interface_model_node_get_height(node), th + 10 + 5 + 2 * (th + 5));
    EXPECT_EQ(corvane_interface_model_node_get_width(node),
              corvane_interface_model_style_get_text_width(style, "a_rather_long_column_namecharacter varying") + 36);
}

TEST_F(NodeTest, ViewDefaultsAndTableRoundTrip) {
    auto view = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW));
    auto* style = corvane_interface_model_node_get_style(view.get());
    CString dash(corvane_interface_model_line_dash_to_string(corvane_interface_model_style_get_line_dash(style)));
    EXPECT_STREQ(dash.get(), "7,3");
    GdkRGBA fill;
    corvane_interface_model_style_get_fill_color(style, &fill);
    EXPECT_NEAR(fill.alpha, 0.3, 1e-6);
    EXPECT_EQ(corvane_interface_model_node_get_kind(view.get()), 2);

    auto* table = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 20, 30);
    corvane_interface_model_node_set_name(table, "orders");
    corvane_interface_model_table_append_column(CORVANE_INTERFACE_MODEL_TABLE(table), "id", "integer", TRUE, FALSE);
    const std::string json = test::to_json(table);
    // The table member follows the style, so what the subclass saves comes after everything of the
    // base node.
    EXPECT_LT(json.find(R"("style":)"), json.find(R"("table":)"));
    auto copy = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE));
    corvane_interface_model_node_initialize(copy.get(), canvas.get(), -1, -1);
    JsonNode* root = test::parse(json);
    corvane_interface_model_node_load(copy.get(), json_node_get_object(root));
    json_node_unref(root);
    // The column list and each item taken from it come with a reference of their own, which adopt
    // releases.
    auto columns = adopt(corvane_interface_model_entity_get_columns(CORVANE_INTERFACE_MODEL_ENTITY(copy.get())));
    ASSERT_EQ(gee_collection_get_size(GEE_COLLECTION(columns.get())), 1);
    auto column = adopt(G_OBJECT(gee_list_get(columns.get(), 0)));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column.get())), "id");
    EXPECT_TRUE(corvane_brennic_meta_model_meta_column_get_is_primary_key(CORVANE_BRENNIC_META_MODEL_META_COLUMN(column.get())));

    // A table object without "table": a warning and an empty column list.
    test::MainLogProbe log;
    // This node is never initialized, so load has to work without a canvas.
    auto bare = adopt(corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE));
    JsonNode* without = test::parse(R"({"kind":1,"name":"lost"})");
    corvane_interface_model_node_load(bare.get(), json_node_get_object(without));
    json_node_unref(without);
    EXPECT_TRUE(log.has("lost table node not exist")) << log.lines();
    // A missing table member leaves an empty list, while one of the wrong type leaves null, as
    // checked below. Code that reads the columns has to handle both.
    auto none = adopt(corvane_interface_model_entity_get_columns(CORVANE_INTERFACE_MODEL_ENTITY(bare.get())));
    EXPECT_EQ(gee_collection_get_size(GEE_COLLECTION(none.get())), 0);
    // A "table" that is not a table object leaves no meta object and no columns.
    JsonNode* wrong = test::parse(R"({"kind":1,"table":"x"})");
    // The second load runs on the same node, so the empty list from the first one must be replaced
    // as well.
    corvane_interface_model_node_load(bare.get(), json_node_get_object(wrong));
    json_node_unref(wrong);
    EXPECT_EQ(corvane_interface_model_table_get_meta(CORVANE_INTERFACE_MODEL_TABLE(bare.get())), nullptr);
    EXPECT_EQ(corvane_interface_model_entity_get_columns(CORVANE_INTERFACE_MODEL_ENTITY(bare.get())), nullptr);
}

// ---- note, text, image, layer

TEST_F(NodeTest, AnnotationDefaults) {
    auto* note = place(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 10, 20);
    EXPECT_STREQ(corvane_interface_model_note_get_text(CORVANE_INTERFACE_MODEL_NOTE(note)), "Note");
    GdkRGBA fill;
    corvane_interface_model_style_get_fill_color(corvane_interface_model_node_get_style(note), &fill);
    // gdk_rgba_equal compares exactly, so the expected colour is built from the same float
    // divisions and not from rounded decimals.
    const GdkRGBA yellow{1, 232 / 255.0f, 107 / 255.0f, 1};
    EXPECT_TRUE(gdk_rgba_equal(&fill, &yellow));
    EXPECT_EQ(corvane_interface_model_node_get_width(note), 200);
    EXPECT_EQ(corvane_interface_model_node_get_height(note), 230);

    auto* text = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT, 10, 20);
    EXPECT_EQ(corvane_interface_model_node_get_left(text), 10);
    EXPECT_EQ(corvane_interface_model_node_get_width(text), 120);
    EXPECT_EQ(corvane_interface_model_node_get_height(text), 60);
    EXPECT_EQ(corvane_interface_model_style_get_font_size(corvane_interface_model_node_get_style(text)), 50);
    EXPECT_STREQ(corvane_interface_model_text_get_text(CORVANE_INTERFACE_MODEL_TEXT(text)), "Text");

    auto* image = place(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 0, 0);
    EXPECT_EQ(corvane_interface_model_node_get_width(image), 150);
    EXPECT_EQ(corvane_interface_model_node_get_height(image), 150);

    auto* layer = place(CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, 0, 0);
    // A layer gets 10, below the 50 of a plain node.
    EXPECT_EQ(corvane_interface_model_node_get_zindex(layer), 10);
}

TEST_F(NodeTest, ImageFileLoadsThroughItsNameAndKeepsThePictureOnFailure) {
    test::TempDir dir;
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 30));
    // The pixel value is read as red, green, blue, alpha, so this is opaque red.
    gdk_pixbuf_fill(pixbuf.get(), 0xff0000ff);
    const std::string path = dir.file("red.png");
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", nullptr, nullptr));

    auto* image = CORVANE_INTERFACE_MODEL_IMAGE(place(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 0, 0));
    int notified = 0;
    // The plus sign turns the lambda into a plain function pointer, as G_CALLBACK needs. The
    // swapped connection passes the counter as the first argument.
    g_signal_connect_swapped(image, "notify::filename", G_CALLBACK(+[](int* n) { (*n)++; }), &notified);
    // This image is already initialized, so setting the name loads the file at once. The reset
    // that follows gives the node the picture's size, 40 wide.
    corvane_interface_model_image_set_filename(image, path.c_str());
    ASSERT_NE(corvane_interface_model_image_get_pixbuf(image), nullptr);
    corvane_interface_model_image_reset(image);
    EXPECT_EQ(corvane_interface_model_node_get_width(CORVANE_INTERFACE_MODEL_NODE(image)), 40);
    test::MainLogProbe log;
    // The name changes even though the file cannot be read, so the notification comes a second
    // time, while the earlier picture stays.
    corvane_interface_model_image_set_filename(image, dir.file("missing.png").c_str());
    EXPECT_EQ(notified, 2);
    EXPECT_NE(corvane_interface_model_image_get_pixbuf(image), nullptr);
    EXPECT_TRUE(log.has("Failed to load file")) << log.lines();

    // The constructor only keeps the name. The file is read in initialize, so there is no picture
    // before that.
    auto with_file = adopt(corvane_interface_model_image_new_with_file(path.c_str()));
    EXPECT_EQ(corvane_interface_model_image_get_pixbuf(with_file.get()), nullptr);
    corvane_interface_model_node_initialize(CORVANE_INTERFACE_MODEL_NODE(with_file.get()), canvas.get(), 0, 0);
    EXPECT_NE(corvane_interface_model_image_get_pixbuf(with_file.get()), nullptr);
    // Loading in initialize does not fit the node to the picture: the width is 200, not 40, until
    // a reset.
    EXPECT_EQ(corvane_interface_model_node_get_width(CORVANE_INTERFACE_MODEL_NODE(with_file.get())), 200);
    EXPECT_TRUE(corvane_interface_model_image_save_image(with_file.get(), dir.file("out.png").c_str(), "png", nullptr));
    EXPECT_TRUE(g_file_test(dir.file("out.png").c_str(), G_FILE_TEST_EXISTS));
}

// ---- common types

TEST(ModelCommon, BoundsOverlapOnBothAxes) {
    // Bounds are left, top, width and height. A box that starts at x = 100 only touches the right
    // edge and does not overlap, one that meets the other on a single axis does not either, and
    // null gives false.
    CorvaneInterfaceModelNodeBounds a{0, 0, 100, 100};
    struct Case { CorvaneInterfaceModelNodeBounds b; bool overlaps; } cases[] = {
        {{50, 50, 100, 100}, true}, {{50, 200, 10, 10}, false}, {{200, 50, 10, 10}, false},
        {{100, 0, 10, 10}, false}, {{10, 10, 10, 10}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(corvane_interface_model_node_bounds_overlaps(&a, &c.b), c.overlaps);
    EXPECT_FALSE(corvane_interface_model_node_bounds_overlaps(&a, nullptr));
}

TEST(ModelCommon, RecordsCopyWhatTheyHold) {
    CorvaneInterfaceModelEntityColumn column;
    corvane_interface_model_entity_column_init(&column, "id", "integer");
    EXPECT_STREQ(column.comment, "");
    EXPECT_EQ(column.flags, 0u);
    auto* copy = corvane_interface_model_entity_column_dup(&column);
    // The original is cleared before the copy is read, so the copy must have its own strings.
    // Destroy empties a record on the stack; free also releases a record made by dup.
    corvane_interface_model_entity_column_destroy(&column);
    EXPECT_STREQ(copy->column_name, "id");
    EXPECT_STREQ(copy->data_type, "integer");
    corvane_interface_model_entity_column_free(copy);
    const GdkRGBA c{0.1f, 0.2f, 0.3f, 0.4f};
    CorvaneInterfaceModelNodeInfo info;
    corvane_interface_model_node_info_init(&info, 1, 2, &c);
    EXPECT_TRUE(gdk_rgba_equal(&info.c, &c));
    EXPECT_TRUE(G_TYPE_IS_BOXED(CORVANE_INTERFACE_MODEL_TYPE_LINE_POINT));
    EXPECT_STREQ(g_type_name(CORVANE_INTERFACE_MODEL_TYPE_NODE_MODE), "CorvaneInterfaceModelNodeMode");
    // Being a flags type is what lets modes be combined, as with the 14 used in the redraw test.
    EXPECT_TRUE(G_TYPE_IS_FLAGS(CORVANE_INTERFACE_MODEL_TYPE_NODE_MODE));
}

TEST(ModelCommon, ArrowAndNotationLabelsOfEnumListRows) {
    // The type is fetched first because it is registered on first use, and g_type_from_name finds
    // only registered types.
    const GType arrow_kind = CORVANE_INTERFACE_MODEL_TYPE_ARROW_KIND;
    EXPECT_EQ(g_type_from_name("CorvaneInterfaceModelArrowKind"), arrow_kind);  // the name templates use
    auto arrows = adopt(adw_enum_list_model_new(arrow_kind));
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(arrows.get())), 11u);
    for (guint i = 0; i < 11; i++) {
        auto item = adopt(ADW_ENUM_LIST_ITEM(g_list_model_get_item(G_LIST_MODEL(arrows.get()), i)));
        // Values run from 0 to 10 without gaps, so a row's position in the list is also its enum
        // value.
        EXPECT_EQ(adw_enum_list_item_get_value(item.get()), int(i));
    }
    auto last = adopt(ADW_ENUM_LIST_ITEM(g_list_model_get_item(G_LIST_MODEL(arrows.get()), 10)));
    CString label(get_enum_arrow_name(last.get()));
    EXPECT_STREQ(label.get(), "Minimum one, maximum many");
    auto notations = adopt(adw_enum_list_model_new(CORVANE_INTERFACE_MODEL_TYPE_NOTATION));
    auto first = adopt(ADW_ENUM_LIST_ITEM(g_list_model_get_item(G_LIST_MODEL(notations.get()), 0)));
    // The two label functions differ in one letter, Foot and foot, and each text is checked
    // exactly, so neither can stand in for the other.
    CString crow(get_enum_notation_name(first.get()));
    CString helper(corvane_interface_model_model_helper_enum_notation_type(first.get()));
    EXPECT_STREQ(crow.get(), "Crow's Foot");
    EXPECT_STREQ(helper.get(), "Crow's foot");
    // The template closures are found by name in the running program.
    auto module = g_module_open(nullptr, G_MODULE_BIND_LAZY);
    gpointer symbol = nullptr;
    EXPECT_TRUE(g_module_symbol(module, "get_enum_arrow_name", &symbol));
    EXPECT_TRUE(g_module_symbol(module, "get_enum_notation_name", &symbol));
    g_module_close(module);
}

TEST_F(NodeTest, EveryCreationCursorAndEntityIconIsBundled) {
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    // Kind 20 is the last with a cursor of its own; higher numbers fall back to the name of kind
    // 0, which the loop already covers.
    for (int kind = 0; kind <= 20; kind++) {
        CString name(corvane_interface_model_node_factory_cursor(CorvaneInterfaceModelNodeKind(kind)));
        EXPECT_TRUE(gtk_icon_theme_has_icon(theme, name.get())) << name.get();
    }
    for (const char* name : {"corvane-entity-key", "corvane-entity-checked", "corvane-entity-uncheck"})
        EXPECT_TRUE(gtk_icon_theme_has_icon(theme, name)) << name;
}
