// Styles of the data-model designer: dash text, colours and the style object, drawing steps,
// arrow heads, entity rows, shapes and every node kind drawn in every mode.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <vector>

#include "Interface/Objects/Model/Nodes/entity.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/shape.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Styles/line_style.hpp"
#include "Interface/Objects/Model/Styles/round_style.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"

using namespace corvane;
using test::ModelTest;
using Point = CorvaneInterfaceModelLinePoint;

namespace {

// The array from get_pattern stays with the dash, so it is copied here and nothing is freed. With
// a count of 0 the range is empty even if p is null, because adding zero to a null pointer is
// allowed in C++.
std::vector<double> pattern_of(CorvaneInterfaceModelLineDash* dash) {
    gint n = 0;
    const gdouble* p = corvane_interface_model_line_dash_get_pattern(dash, &n);
    return std::vector<double>(p, p + n);
}

// Saves through a JSON builder and hands the text back as a std::string, copied before the CString
// frees its buffer. The root from the builder is a reference of its own and is released here.
std::string style_json(CorvaneInterfaceModelStyle* style) {
    auto builder = adopt(json_builder_new());
    corvane_interface_model_style_save(style, builder.get());
    JsonNode* root = json_builder_get_root(builder.get());
    CString text(json_to_string(root, FALSE));
    json_node_unref(root);
    return text.get();
}

// The object passed to the load belongs to root, so root is released after the load has finished
// reading it.
void load_style(CorvaneInterfaceModelStyle* style, const char* json) {
    JsonNode* root = test::parse(json);
    corvane_interface_model_style_load(style, json_node_get_object(root));
    json_node_unref(root);
}

// Sum of the ink of a blue line (1 - red) over the pixels from (x, y0) to (x, y1) or from (x0, y) to (x1, y).
double ink_along(test::Surface& s, int x0, int y0, int x1, int y1) {
    double sum = 0;
    // Each coordinate steps by 1 if its end is larger than its start, and the loop ends when both
    // ends are met exactly. The start must therefore not lie past the end, and the run must be
    // horizontal or vertical; otherwise the loop can miss its end and run on. Both end pixels are
    // counted.
    for (int x = x0, y = y0;; x += (x1 > x0), y += (y1 > y0)) {
        auto px = s.at(x, y);
        // Index 1 is red, since at() returns a, r, g, b. White has red 255 and adds 0, full blue
        // has red 0 and adds 1, and a half-covered pixel with red 128 adds about 0.5. The sum
        // across a line is thus its width in pixels, provided the background was painted white
        // first.
        sum += 1 - px[1] / 255.0;
        if (x == x1 && y == y1) break;
    }
    return sum;
}

}  // namespace

class StyleTest : public ModelTest {};

TEST(LineDash, TextForms) {
    // Text that is not a number reads as 0, as does the empty piece after a trailing comma, and
    // spaces are dropped. Fractions survive in the pattern but not in the text: 5.4 is kept as 5.4
    // and written back as 5.
    struct Case { const char* text; std::vector<double> pattern; const char* back; } cases[] = {
        {"10,5,20,5", {10, 5, 20, 5}, "10,5,20,5"}, {"", {}, ""},           {" 4, 2", {4, 2}, "4,2"},
        {"a,3", {0, 3}, "0,3"},                      {"5,", {5, 0}, "5,0"}, {"10,5.4", {10, 5.4}, "10,5"},
    };
    // One dash serves all cases, so each parse has to replace the previous pattern. The empty text
    // comes right after a four-number pattern and would show numbers left behind.
    auto dash = adopt(corvane_interface_model_line_dash_new(nullptr, 0));
    for (const auto& c : cases) {
        corvane_interface_model_line_dash_parse(dash.get(), c.text);
        EXPECT_EQ(pattern_of(dash.get()), c.pattern) << c.text;
        CString back(corvane_interface_model_line_dash_to_string(dash.get()));
        EXPECT_STREQ(back.get(), c.back);
    }
}

TEST(LineDash, PatternsCairoRefusesAreDrawnSolid) {
    // The expected count is what cairo holds afterwards, where 0 means a solid line. Cairo rejects
    // a negative length and a pattern whose lengths are all zero, but {0, 3} is valid because one
    // length is positive, so it must arrive with both its numbers.
    struct Case { std::vector<double> pattern; int count; } cases[] = {
        {{4, 2}, 2}, {{0, 0}, 0}, {{-1, 4}, 0}, {{}, 0}, {{0, 3}, 2}, {{NAN, 1}, 0},
    };
    for (const auto& c : cases) {
        test::Surface s(10, 10);
        auto dash = adopt(corvane_interface_model_line_dash_new(c.pattern.data(), int(c.pattern.size())));
        corvane_interface_model_line_dash_apply(dash.get(), s.cr);
        // A cairo error stays on the context and turns later calls into no-ops, so the status is
        // checked after the dash is applied and again after a real stroke.
        EXPECT_TRUE(s.ok());
        EXPECT_EQ(cairo_get_dash_count(s.cr), c.count);
        cairo_move_to(s.cr, 0, 5);
        cairo_line_to(s.cr, 10, 5);
        cairo_stroke(s.cr);
        EXPECT_TRUE(s.ok());
    }
}

TEST_F(StyleTest, DefaultStyleObjectAndColourText) {
    auto style = adopt(corvane_interface_model_style_new());
    // The two digits after the colour are the alpha in percent, written in hexadecimal: 64 is 100,
    // so alpha 1.0. Key order and number format count too, as the whole text is compared.
    EXPECT_EQ(style_json(style.get()),
              R"({"padding":5,"opacity":100,"fill_color":"#3783c064","line_dash":"","line_width":2,)"
              R"("line_color":"#0000ff64","font_name":"Sans","font_size":11,"font_color":"#00000064"})");
    int notified = 0;
    // The swapped connection passes the counter as the first argument, and the plus sign turns the
    // lambda into a plain function pointer that G_CALLBACK can cast. The signal has no property
    // name attached, so a change of any property is counted.
    g_signal_connect_swapped(style.get(), "notify", G_CALLBACK(+[](int* n) { (*n)++; }), &notified);
    // Loading back the values the style already holds must raise no notification, so a property
    // has to compare before it reports a change.
    load_style(style.get(), style_json(style.get()).c_str());
    EXPECT_EQ(notified, 0);

    // A colour without the two alpha digits is opaque, and 1e is 30, giving alpha 0.3. Unknown
    // keys are skipped. A value of the wrong JSON type, such as padding as a string or a colour as
    // a number, leaves that default in place while the valid opacity beside it is still loaded.
    struct Case { const char* json; double alpha; int opacity; int padding; } cases[] = {
        {R"({"fill_color":"#3783c0"})", 1.0, 100, 5},
        {R"({"fill_color":"#3783c000"})", 0.0, 100, 5},
        {R"({"fill_color":"#3783c01e","mystery":3})", 0.3, 100, 5},
        {R"({"opacity":50})", 1.0, 50, 5},
        {R"({"padding":"7","fill_color":12,"opacity":80})", 1.0, 80, 5},
    };
    for (const auto& c : cases) {
        // A fresh style for each case makes every key missing from the JSON show its default
        // rather than a value from the case before.
        auto s = adopt(corvane_interface_model_style_new());
        load_style(s.get(), c.json);
        GdkRGBA fill;
        corvane_interface_model_style_get_fill_color(s.get(), &fill);
        // GdkRGBA stores floats, so 0.3 comes back slightly off the double 0.3 and needs a
        // tolerance.
        EXPECT_NEAR(fill.alpha, c.alpha, 1e-6) << c.json;
        EXPECT_EQ(corvane_interface_model_style_get_opacity(s.get()), c.opacity) << c.json;
        EXPECT_EQ(corvane_interface_model_style_get_padding(s.get()), c.padding) << c.json;
        EXPECT_EQ(corvane_interface_model_style_get_line_width(s.get()), 2) << c.json;
    }
    auto dashed = adopt(corvane_interface_model_style_new());
    load_style(dashed.get(), R"({"line_dash":"6,2"})");
    EXPECT_EQ(pattern_of(corvane_interface_model_style_get_line_dash(dashed.get())), (std::vector<double>{6, 2}));
}

TEST_F(StyleTest, FontReachesTheLayoutOnlyThroughApplyFont) {
    // The pointer is borrowed: place() gives up its own reference and the fixture's node list
    // keeps the node alive.
    auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 0, 0);
    auto* style = corvane_interface_model_node_get_style(node);
    const int before = corvane_interface_model_style_get_text_height(style, "Hello world!");
    ASSERT_GT(before, 0);
    EXPECT_GT(corvane_interface_model_style_get_char_width(style), 0);
    corvane_interface_model_style_set_font_size(style, 20);
    // Setting the size records it but does not touch the measurements, so the height stays the
    // same until apply_font is called.
    EXPECT_EQ(corvane_interface_model_style_get_text_height(style, "Hello world!"), before);
    corvane_interface_model_style_apply_font(style);
    EXPECT_GT(corvane_interface_model_style_get_text_height(style, "Hello world!"), before);
    PangoLayout* layout = corvane_interface_model_style_get_text_layout(style);
    // The helper measures the layout itself, while the style measures text on its own. The two
    // must agree to within one unit, which leaves room for rounding.
    EXPECT_NEAR(corvane_interface_model_model_helper_get_line_height(layout),
                corvane_interface_model_style_get_text_height(style, "Hello world!"), 1);
}

// The same whether the style's layout is made before the first measurement or after the font
// changed: a style measures in the font last applied.
TEST_F(StyleTest, TextHeightFollowsTheAppliedFontBeforeAndAfterTheLayoutIsMade) {
    for (bool layout_first : {false, true}) {
        SCOPED_TRACE(layout_first ? "layout made first" : "no layout yet");
        auto* style = corvane_interface_model_node_get_style(place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 0, 0));
        // Asking for the layout here makes it exist before any measurement; in the other pass it
        // is first asked for after the font has changed.
        if (layout_first) {
            ASSERT_NE(corvane_interface_model_style_get_text_layout(style), nullptr);
        }
        const int before = corvane_interface_model_style_get_text_height(style, "Hello world!");
        ASSERT_GT(before, 0);
        corvane_interface_model_style_set_font_size(style, 24);
        EXPECT_EQ(corvane_interface_model_style_get_text_height(style, "Hello world!"), before);
        corvane_interface_model_style_apply_font(style);
        const int after = corvane_interface_model_style_get_text_height(style, "Hello world!");
        EXPECT_GT(after, before);
        // A style still in the old font measures as before, from the same shared measurements.
        auto* other = corvane_interface_model_node_get_style(place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 0, 0));
        // The larger font applied to the first style must not leak into a style that still has the
        // default one.
        EXPECT_EQ(corvane_interface_model_style_get_text_height(other, "Hello world!"), before);
        PangoLayout* layout = corvane_interface_model_style_get_text_layout(style);
        ASSERT_NE(layout, nullptr);
        // Pango counts font sizes in units of 1/PANGO_SCALE point, so the size must be multiplied
        // before comparing. A layout made after the change must already carry the applied size.
        EXPECT_EQ(pango_font_description_get_size(pango_layout_get_font_description(layout)), 24 * PANGO_SCALE);
        // Creating or fetching the layout must not alter what the style measures.
        EXPECT_EQ(corvane_interface_model_style_get_text_height(style, "Hello world!"), after);
    }
}

// Styles know their canvas while it lives, each its own, and forget it when it goes.
TEST_F(StyleTest, StylesForgetTheirCanvasWhenItGoes) {
    auto other_nodes = adopt(gee_array_list_new(CORVANE_INTERFACE_MODEL_TYPE_NODE, g_object_ref, g_object_unref, nullptr,
                                                nullptr, nullptr));
    // A new widget has a floating reference; sinking it makes the test the owner, so the unref
    // further down is what lets this canvas go.
    auto* other = CORVANE_INTERFACE_MODEL_CANVAS(g_object_ref_sink(corvane_interface_model_canvas_new(other_nodes.get(), TRUE)));
    std::vector<Ref<CorvaneInterfaceModelStyle>> on_other, moved;
    for (int i = 0; i < 3; i++) {
        auto style = adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_round_style_new()));
        corvane_interface_model_style_initialize(style.get(), other);
        on_other.push_back(style);
    }
    auto mover = adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_round_style_new()));
    corvane_interface_model_style_initialize(mover.get(), other);
    // Initialising a second time moves the style to the fixture's canvas. The first canvas must
    // stop tracking it, or its end would clear a link that now points elsewhere.
    corvane_interface_model_style_initialize(mover.get(), canvas.get());
    auto* kept = corvane_interface_model_node_get_style(place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 0, 0));
    for (auto& style : on_other) EXPECT_EQ(corvane_interface_model_style_get_canvas(style.get()), other);
    EXPECT_EQ(corvane_interface_model_style_get_canvas(mover.get()), canvas.get());
    // The vector holds the test's reference to this style, so it is released while the canvas
    // still lives. The canvas must not reach for it later when it goes itself.
    on_other.pop_back();  // a style that goes before its canvas
    g_object_unref(other);
    for (auto& style : on_other) {
        // The link must read as null, not as a pointer to the freed canvas.
        EXPECT_EQ(corvane_interface_model_style_get_canvas(style.get()), nullptr);
        // Still measures and draws nothing harmful without its canvas.
        EXPECT_GT(corvane_interface_model_style_get_text_height(style.get(), "Hello world!"), 0);
    }
    EXPECT_EQ(corvane_interface_model_style_get_canvas(mover.get()), canvas.get());
    EXPECT_EQ(corvane_interface_model_style_get_canvas(kept), canvas.get());
    // A style put on a canvas again after the old one went.
    corvane_interface_model_style_initialize(on_other[0].get(), canvas.get());
    EXPECT_EQ(corvane_interface_model_style_get_canvas(on_other[0].get()), canvas.get());
}

TEST(ModelHelper, SetColourWithAndWithoutFactor) {
    test::Surface s(2, 2);
    const GdkRGBA blue{0, 0, 1, 1};
    const double half = 0.5;
    // The factor acts on the alpha: alpha 1 with factor 0.5 gives 0.5. With a null factor, as in
    // the second call, the colour's own 0.25 is used.
    corvane_interface_model_model_helper_set_color(s.cr, &blue, &half);
    double r, g, b, a;
    cairo_pattern_get_rgba(cairo_get_source(s.cr), &r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(a, 0.5);
    const GdkRGBA faint{0, 0, 1, 0.25};
    corvane_interface_model_model_helper_set_color(s.cr, &faint, nullptr);
    cairo_pattern_get_rgba(cairo_get_source(s.cr), &r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(a, 0.25);
}

TEST_F(StyleTest, HoverOutlineGrowsWithTheLineWidth) {
    // The same pixel is read for both widths, so the result depends on the line width alone: at 2
    // the outline covers it, at 0 it does not reach fully that far.
    struct Case { int line_width; bool solid_red_at_5_outside; } cases[] = {{2, true}, {0, false}};
    for (const auto& c : cases) {
        auto node = adopt(corvane_interface_model_node_new());
        corvane_interface_model_node_initialize(node.get(), canvas.get(), 100, 100);
        corvane_interface_model_style_set_line_width(corvane_interface_model_node_get_style(node.get()), c.line_width);
        corvane_interface_model_node_set_mode(node.get(), CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED);
        test::Surface s(400, 400);
        s.clear_white();
        corvane_interface_model_node_draw(node.get(), s.cr, 0, 0);
        auto px = s.at(95, 200);  // covers x 95..96, 5 units left of the box
        // Red at 255 with green at 0 means the red covers the whole pixel. Partial cover over
        // white would leave some green and count as not solid.
        EXPECT_EQ(px[1] == 255 && px[2] == 0, c.solid_red_at_5_outside) << c.line_width;
    }
}

TEST_F(StyleTest, OpacityZeroHidesTheFrameButNotHoverOrHandles) {
    auto node = adopt(corvane_interface_model_node_new());
    corvane_interface_model_node_initialize(node.get(), canvas.get(), 100, 100);
    corvane_interface_model_style_set_opacity(corvane_interface_model_node_get_style(node.get()), 0);
    test::Surface s(400, 400);
    s.clear_white();
    corvane_interface_model_node_draw(node.get(), s.cr, 0, 0);
    EXPECT_EQ(s.at(100, 200)[3], 255);  // no blue frame: still white
    // Blue at 255 cannot tell a blue frame from white, as both have it. Red decides: a blue frame
    // would pull it below 255.
    EXPECT_EQ(s.at(100, 200)[1], 255);
    // Modes are bits that can be combined, so the hover outline and the handles are drawn in one
    // pass. The surface is not cleared, which is fine because the first draw left these pixels
    // white.
    corvane_interface_model_node_set_mode(node.get(), CorvaneInterfaceModelNodeMode(2 | 4));
    corvane_interface_model_node_draw(node.get(), s.cr, 0, 0);
    auto red = s.at(96, 200);
    EXPECT_TRUE(red[1] > 200 && red[3] < 60);
    // The right handle's left edge, at x 297 from y 211.5: half a pixel of blue over white.
    auto handle_edge = s.at(296, 214);
    // Half blue over white keeps blue at 255 and brings red to about 128, so high blue with
    // lowered red marks the handle's edge.
    EXPECT_GT(handle_edge[3], 200);
    EXPECT_LT(handle_edge[1], 200);
}

TEST_F(StyleTest, RoundedOutlineRadius) {
    auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 0, 0);
    test::Surface s(10, 10);
    corvane_interface_model_round_style_build_outline_rectangle_path(
        CORVANE_INTERFACE_MODEL_ROUND_STYLE(corvane_interface_model_node_get_style(node)), s.cr, node, 0);
    cairo_path_t* path = cairo_copy_path(s.cr);
    // In a cairo path each element is a header followed by its points, so data[0] is the header of
    // the first move and data[1] its point. Two entries are needed before either is read.
    ASSERT_GE(path->num_data, 2);
    EXPECT_EQ(path->data[0].header.type, CAIRO_PATH_MOVE_TO);
    // The path starts on the top edge, one corner radius in from the left: with the outline's
    // corner at -1 and a radius of 12.625, x is 11.625.
    EXPECT_DOUBLE_EQ(path->data[1].point.x, -1 + 12.625);
    EXPECT_DOUBLE_EQ(path->data[1].point.y, -1);
    cairo_path_destroy(path);
}

TEST(LineStyle, SolidFilledHeadCorners) {
    auto style = adopt(corvane_interface_model_line_style_new());
    Point from{100, 100}, to{300, 100}, a, b;
    // The head's sides are 13.5 long and open 0.5 radians to each side of the line. Back from the
    // tip, 300 - 13.5 * cos(0.5) is 288.15; across it, 13.5 * sin(0.5) is 6.47, which gives 93.53
    // and 106.47.
    corvane_interface_model_line_style_calc_triangle_vertexes(style.get(), 13.5, 0.5, &from, &to, &a, &b);
    EXPECT_NEAR(a.x, 288.15, 0.005);
    EXPECT_NEAR(b.x, 288.15, 0.005);
    // Taking the smaller and larger y keeps the check independent of which corner is returned
    // first.
    EXPECT_NEAR(std::min(a.y, b.y), 93.53, 0.005);
    EXPECT_NEAR(std::max(a.y, b.y), 106.47, 0.005);
}

TEST_F(StyleTest, FilledAndHollowHeadsOfAHorizontalLine) {
    struct Case { CorvaneInterfaceModelArrowKind kind; bool filled; } cases[] = {
        {CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED, true}, {CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID, false},
        {CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED, true}, {CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND, false},
    };
    for (const auto& c : cases) {
        auto* line = place(CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL, 100, 100);
        corvane_interface_model_line_set_arrow_end(CORVANE_INTERFACE_MODEL_LINE(line), c.kind);
        test::Surface s(400, 200);
        s.clear_white();
        corvane_interface_model_node_draw(line, s.cr, 0, 0);
        ASSERT_TRUE(s.ok());
        // The pixel lies inside the head but below the line at y 100, so only a filled head can
        // colour it blue.
        auto inside = s.at(292, 103);
        EXPECT_EQ(inside[3] > 200 && inside[1] < 60, c.filled) << c.kind;  // blue when filled, white when hollow
    }
}

TEST_F(StyleTest, EntityShowsTheRowsThatFitAndASummary) {
    auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE, 10, 10);
    auto* table = CORVANE_INTERFACE_MODEL_TABLE(node);
    for (int i = 0; i < 10; i++) {
        CString name(g_strdup_printf("column_%d", i));
        corvane_interface_model_table_append_column(table, name.get(), "integer", i == 0, FALSE);
    }
    auto* style = corvane_interface_model_node_get_style(node);
    const int th = corvane_interface_model_style_get_text_height(style, "Hello world!");
    // The first count of rows that overflows is 5, so 3 rows show and the summary counts 7.
    corvane_interface_model_node_set_height(node, th + 10 + 5 * (th + 5) - 1);
    test::Surface s(400, 400);
    corvane_interface_model_node_draw(node, s.cr, 0, 0);
    ASSERT_TRUE(s.ok());
    // The style has one layout that is reused for each text, so after a draw it holds the last
    // text drawn, here the summary line.
    EXPECT_STREQ(pango_layout_get_text(corvane_interface_model_style_get_text_layout(style)), "7 more columns...");
    // Once the entity is high enough for all ten rows no summary follows, and the last text drawn
    // is the type of the last column.
    corvane_interface_model_entity_size_to_fit(CORVANE_INTERFACE_MODEL_ENTITY(node));
    corvane_interface_model_node_draw(node, s.cr, 0, 0);
    EXPECT_STREQ(pango_layout_get_text(corvane_interface_model_style_get_text_layout(style)), "integer");
}

TEST_F(StyleTest, EllipseOutlineIsThinnerWhereTheShapeIsFlattened) {
    auto* ellipse = place(CORVANE_INTERFACE_MODEL_NODE_KIND_ELLIPSE, 10, 10);
    // The box spans x 10 to 210 and y 10 to 110, so its centre is (110, 60). The outline is
    // squeezed with the shape: across the top a width of 2 shrinks by 100 / 200 to 1, while across
    // the left edge it stays 2.
    corvane_interface_model_node_set_width(ellipse, 200);
    corvane_interface_model_node_set_height(ellipse, 100);
    test::Surface s(220, 120);
    s.clear_white();
    corvane_interface_model_node_draw(ellipse, s.cr, 0, 0);
    // Across the top edge at the middle, and across the left edge at the middle.
    EXPECT_NEAR(ink_along(s, 110, 2, 110, 20), 1.0, 0.15);
    EXPECT_NEAR(ink_along(s, 2, 60, 30, 60), 2.0, 0.15);
}

TEST_F(StyleTest, UserFigureHeadAndLegs) {
    auto* user = place(CORVANE_INTERFACE_MODEL_NODE_KIND_USER, 0, 0);
    EXPECT_EQ(corvane_interface_model_node_get_width(user), 60);
    EXPECT_EQ(corvane_interface_model_node_get_height(user), 100);
    // A recording surface without extents is unbounded, so the ink box also reveals drawing that
    // strays outside the figure's 60 by 100.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(recording);
    corvane_interface_model_shape_draw_user(CORVANE_INTERFACE_MODEL_SHAPE(user), cr);
    ASSERT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    double x, y, w, h;
    // The expected top is 13.33 - 11.25 - 1 = 1.08, where the last 1 is half the stroke width. The
    // figure sits at y 0, so y + h is the bottom of the legs and should match the height of 100.
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    // Head of radius 11.25 centred 13.33 below the top, drawn 2 wide; legs end on the bottom edge.
    EXPECT_NEAR(y, 100.0 * 1.6 / 12 - 11.25 - 1, 1.0);
    EXPECT_NEAR(y + h, 100, 1.0);
    cairo_destroy(cr);
    cairo_surface_destroy(recording);
}

TEST_F(StyleTest, ShapesWithoutAreaAndDegenerateDashesKeepTheContextUsable) {
    for (int kind = 11; kind <= 20; kind++) {
        // Each size has a zero or negative side. Scaling by zero gives a matrix cairo cannot
        // invert, and that error would stay on the context for everything drawn afterwards.
        for (auto [w, h] : {std::pair{0.0, 100.0}, std::pair{100.0, 0.0}, std::pair{-40.0, 30.0}}) {
            auto* shape = place(CorvaneInterfaceModelNodeKind(kind), 50, 50);
            corvane_interface_model_node_set_width(shape, w);
            corvane_interface_model_node_set_height(shape, h);
            // An all-zero dash is refused by cairo as well, so both hazards are met in the same
            // draw.
            const double zeros[] = {0, 0};
            auto dash = adopt(corvane_interface_model_line_dash_new(zeros, 2));
            corvane_interface_model_style_set_line_dash(corvane_interface_model_node_get_style(shape), dash.get());
            // A new surface for each combination keeps one failure from spoiling the results of
            // the next.
            test::Surface s(300, 300);
            corvane_interface_model_node_draw(shape, s.cr, 0, 0);
            EXPECT_TRUE(s.ok()) << kind << " " << w << "x" << h << ": " << cairo_status_to_string(cairo_status(s.cr));
        }
    }
}

TEST_F(StyleTest, ImageIsStretchedAndPaintedAtTheStyleOpacity) {
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 30));
    // The colour is packed as red, green, blue, alpha, so this is opaque red. The fill is needed
    // because a new pixbuf's pixels are not initialised.
    gdk_pixbuf_fill(pixbuf.get(), 0xff0000ff);
    auto* node = place(CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, 10, 10);
    test::Surface empty(200, 200);
    corvane_interface_model_node_draw(node, empty.cr, 0, 0);
    EXPECT_EQ(empty.at(50, 50)[0], 0);  // no picture: nothing drawn
    corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(node), pixbuf.get());
    corvane_interface_model_node_set_width(node, 100);
    corvane_interface_model_node_set_height(node, 60);
    test::Surface s(200, 200);
    corvane_interface_model_node_draw(node, s.cr, 0, 0);
    // The picture is 40 by 30 but must fill the node from (10, 10) to (110, 70). Unstretched it
    // would end at (50, 40) and leave this pixel empty; (111, 71) lies just outside. The surface
    // is left transparent so that alpha shows what was painted.
    EXPECT_EQ(s.at(108, 68)[0], 255);
    EXPECT_EQ(s.at(108, 68)[1], 255);
    EXPECT_EQ(s.at(111, 71)[0], 0);
    corvane_interface_model_style_set_opacity(corvane_interface_model_node_get_style(node), 50);
    test::Surface half(200, 200);
    corvane_interface_model_node_draw(node, half.cr, 0, 0);
    // Half of 255 is 127.5, so alpha must be near 128.
    EXPECT_NEAR(half.at(50, 50)[0], 128, 2);
}

TEST_F(StyleTest, LayerTabIsTheNamePlusPadding) {
    auto* layer = place(CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER, 0, 0);
    corvane_interface_model_node_set_name(layer, "Sales");
    auto* style = corvane_interface_model_node_get_style(layer);
    const int tw = corvane_interface_model_style_get_text_width(style, "Sales");
    // No white is painted here: the tab and the area are told apart by alpha, which an opaque
    // background would hide.
    test::Surface s(300, 300);
    corvane_interface_model_node_draw(layer, s.cr, 0, 0);
    // Tab: the fill colour at full alpha; the area beside it: alpha 0.2.
    EXPECT_GT(s.at(tw + 10 - 1, 2)[0], 240);
    // The tab is tw + 10 wide, 5 of padding on each side, so tw + 9 is its last column and tw + 12
    // lies beside it. There alpha 0.2 gives about 51, well below 80.
    EXPECT_LT(s.at(tw + 10 + 2, 2)[0], 80);
}

TEST_F(StyleTest, NoteShowsTextThatIsNotMarkupAsItIs) {
    auto* note = place(CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, 0, 0);
    // The bare < and & and the unclosed tag make this invalid as Pango markup, so the text must
    // appear literally. The later text is valid markup, and its tags vanish from the layout's
    // text.
    corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_NOTE(note), "a < b & <b>c");
    test::Surface s(300, 300);
    corvane_interface_model_node_draw(note, s.cr, 0, 0);
    EXPECT_TRUE(s.ok());
    auto* layout = corvane_interface_model_style_get_text_layout(corvane_interface_model_node_get_style(note));
    EXPECT_STREQ(pango_layout_get_text(layout), "a < b & <b>c");
    corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_NOTE(note), "<b>bold</b>");
    corvane_interface_model_node_draw(note, s.cr, 0, 0);
    // The layout pointer was taken before the second draw, so this also relies on the style
    // keeping the same layout between draws.
    EXPECT_STREQ(pango_layout_get_text(layout), "bold");
}

TEST_F(StyleTest, EveryKindInEveryModeDrawsWithoutACairoError) {
    test::Surface s(1200, 900);
    s.clear_white();
    for (int kind = 0; kind <= 20; kind++) {
        // The values are mode bits and sums of them, such as 6 = 2 + 4 and 14 = 2 + 4 + 8, so
        // combined states are drawn as well.
        for (int mode : {1, 2, 4, 6, 8, 14, 16}) {
            // The kinds are spread over seven columns, 160 apart, and rows 290 apart: kind 9 lands
            // in column 2 of row 1, at (340, 310).
            auto* node = place(CorvaneInterfaceModelNodeKind(kind), 20 + (kind % 7) * 160, 20 + (kind / 7) * 290);
            // A column gives the table a row to draw; without it the row drawing would not be
            // exercised.
            if (kind == CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE)
                corvane_interface_model_table_append_column(CORVANE_INTERFACE_MODEL_TABLE(node), "id", "integer", TRUE, TRUE);
            corvane_interface_model_node_set_mode(node, CorvaneInterfaceModelNodeMode(mode));
            corvane_interface_model_node_draw(node, s.cr, 30, 60);
            // All draws share one context and a cairo error sticks, so the test stops at the first
            // failure; the message then names the kind and mode that caused it.
            ASSERT_TRUE(s.ok()) << kind << " mode " << mode << ": " << cairo_status_to_string(cairo_status(s.cr));
        }
    }
    // A relation as the factory makes it has no points: it draws its start only.
    auto* relation = place(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION, 5, 5);
    corvane_interface_model_node_set_mode(relation, CorvaneInterfaceModelNodeMode(2 | 4));
    corvane_interface_model_node_draw(relation, s.cr, 0, 0);
    EXPECT_TRUE(s.ok());
}
