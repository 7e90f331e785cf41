/*
 * Draws ten symbols with cairo, stretched to fit the box of their node. The node's kind picks both
 * the starting size in real_initialize and the drawing function in real_draw_content, so it has to
 * be set before either runs. Each drawing opens with BEGIN_DRAWING, which checks the arguments and
 * reads box and style into a Frame named s, then lays out its path in fractions of the box. Two
 * symbols also use whole-pixel regions for areas with a hole or gap in them.
 */
#include "Interface/Objects/Model/Nodes/shape.hpp"

#include <algorithm>
#include <cmath>

#include "Common/ref.hpp"
#include "Interface/Objects/Model/Styles/none_style.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

G_DEFINE_TYPE(CorvaneInterfaceModelShape, corvane_interface_model_shape, CORVANE_INTERFACE_MODEL_TYPE_NODE)

#define NODE(self) CORVANE_INTERFACE_MODEL_NODE(self)

namespace {

// The box of the node and its style's colours; at(a, b) is the point (L + a W, T + b H).
struct Frame {
    cairo_t* cr;
    CorvaneInterfaceModelStyle* style;
    // f is the style's opacity turned from a percentage into a factor: 50 becomes 0.5.
    double L, T, W, H, f;
    GdkRGBA fill, line;

    Frame(CorvaneInterfaceModelShape* shape, cairo_t* c) : cr(c) {
        auto* node = NODE(shape);
        style = corvane_interface_model_node_get_style(node);
        L = corvane_interface_model_node_get_left(node);
        T = corvane_interface_model_node_get_top(node);
        W = corvane_interface_model_node_get_width(node);
        H = corvane_interface_model_node_get_height(node);
        f = corvane_interface_model_style_get_opacity(style) / 100.0;
        corvane_interface_model_style_get_fill_color(style, &fill);
        corvane_interface_model_style_get_line_color(style, &line);
    }
    // Turns a fraction of the width into a position: with L = 20 and W = 100, x(0.5) is 20 + 50 =
    // 70. The drawings write their fractions as units on a grid, such as 1.6 / 12.
    double x(double a) const { return L + a * W; }
    double y(double b) const { return T + b * H; }
    void move(double a, double b) const { cairo_move_to(cr, x(a), y(b)); }
    void line_to(double a, double b) const { cairo_line_to(cr, x(a), y(b)); }
    void use_fill() const { corvane_interface_model_model_helper_set_color(cr, &fill, &f); }
    // Sets colour, width and dash together, because use_fill replaces the colour and cairo_restore
    // can undo all three. width_factor multiplies the style's width.
    void use_line(double width_factor = 1) const {
        corvane_interface_model_model_helper_set_color(cr, &line, &f);
        cairo_set_line_width(cr, corvane_interface_model_style_get_line_width(style) * width_factor);
        corvane_interface_model_line_dash_apply(corvane_interface_model_style_get_line_dash(style), cr);
    }
    // The fill keeps the path so that the stroke can use it, and comes first so that it does not
    // cover the inner half of the outline.
    void fill_then_stroke() const {
        use_fill();
        cairo_fill_preserve(cr);
        use_line();
        cairo_stroke(cr);
    }
    // A box without area has nothing to show, and the symbols that scale by W / H, H / W or the
    // like would otherwise give cairo a matrix it refuses, losing the rest of the frame.
    bool drawable() const { return std::isfinite(W) && std::isfinite(H) && W != 0 && H != 0; }
};

// The parent runs first, so the size set here is the one that stands. The size is 100 x 100 unless
// the kind says otherwise: a cloud gets 100 x 60, a desktop 100 x 90, and the four tall symbols 60
// x 100.
void real_initialize(CorvaneInterfaceModelNode* node, CorvaneInterfaceModelCanvas* canvas, double x, double y) {
    CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_shape_parent_class)->initialize(node, canvas, x, y);
    double w = 100, h = 100;
    switch (int(corvane_interface_model_node_get_kind(node))) {
    case CORVANE_INTERFACE_MODEL_NODE_KIND_CLOUD: h = 60; break;
    case CORVANE_INTERFACE_MODEL_NODE_KIND_DESKTOP: h = 90; break;
    case CORVANE_INTERFACE_MODEL_NODE_KIND_USER:
    case CORVANE_INTERFACE_MODEL_NODE_KIND_SERVER:
    case CORVANE_INTERFACE_MODEL_NODE_KIND_MOBILE:
    case CORVANE_INTERFACE_MODEL_NODE_KIND_TRIGGER: w = 60; break;
    default: break;
    }
    corvane_interface_model_node_set_width(node, w);
    corvane_interface_model_node_set_height(node, h);
}

void real_draw_content(CorvaneInterfaceModelNode* node, cairo_t* cr, double, double) {
    auto* self = CORVANE_INTERFACE_MODEL_SHAPE(node);
    using Draw = void (*)(CorvaneInterfaceModelShape*, cairo_t*);
    // Indexed by kind minus RECTANGLE, so the entries must follow the order of the kind values; a
    // new kind needs its entry at the same position.
    static const Draw drawings[] = {
        corvane_interface_model_shape_draw_rectangle, corvane_interface_model_shape_draw_ellipse,
        corvane_interface_model_shape_draw_user,      corvane_interface_model_shape_draw_database,
        corvane_interface_model_shape_draw_server,    corvane_interface_model_shape_draw_cloud,
        corvane_interface_model_shape_draw_desktop,   corvane_interface_model_shape_draw_mobile,
        corvane_interface_model_shape_draw_trigger,   corvane_interface_model_shape_draw_bubble,
    };
    const int kind = corvane_interface_model_node_get_kind(node);
    // Keeps the index inside the table. A kind outside this range draws nothing.
    if (kind < CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE || kind > CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE) return;
    // The drawings append to whatever path cr holds, so an old one would be painted with the
    // symbol.
    cairo_new_path(cr);
    drawings[kind - CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE](self, cr);
    cairo_new_path(cr);
}

// The integer region of `outer` minus `inner` (each truncated to whole pixels); NULL when the
// region operation fails. A box turned inside out while it is resized has no region.
cairo_region_t* band_region(double ox, double oy, double ow, double oh, double ix, double iy, double iw, double ih) {
    const cairo_rectangle_int_t outer{int(ox), int(oy), int(ow), int(oh)};
    const cairo_rectangle_int_t inner{int(ix), int(iy), int(iw), int(ih)};
    // Tested after truncation, so a width of -0.5 counts as 0 and passes, while -1.5 becomes -1
    // and is refused.
    if (outer.width < 0 || outer.height < 0 || inner.width < 0 || inner.height < 0) return nullptr;
    cairo_region_t* region = cairo_region_create_rectangle(&outer);
    // Cairo reports a failed creation through the region's status and not by returning NULL, so
    // the status has to be asked for.
    if (cairo_region_status(region) != CAIRO_STATUS_SUCCESS ||
        cairo_region_subtract_rectangle(region, &inner) != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(region);
        return nullptr;
    }
    return region;
}

// Adds the region's rectangles to the current path without painting. The path keeps its own copy
// of the numbers, so the region can be destroyed before the fill.
void region_path(cairo_t* cr, const cairo_region_t* region) {
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; i++) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
}

}  // namespace

static void corvane_interface_model_shape_class_init(CorvaneInterfaceModelShapeClass* klass) {
    auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(klass);
    node_class->initialize = real_initialize;
    node_class->draw_content = real_draw_content;
}

static void corvane_interface_model_shape_init(CorvaneInterfaceModelShape* self) {
    auto style = corvane::adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_none_style_new()));
    corvane_interface_model_style_set_line_width(style.get(), 2);
    const GdkRGBA clear{0, 0, 0, 0};
    corvane_interface_model_style_set_fill_color(style.get(), &clear);
    corvane_interface_model_node_set_style(NODE(self), style.get());
}

CorvaneInterfaceModelShape* corvane_interface_model_shape_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_SHAPE(corvane_interface_model_node_construct(object_type));
}

// The kind is not chosen here; the caller sets it on the node before the shape is initialized or
// drawn.
CorvaneInterfaceModelShape* corvane_interface_model_shape_new(void) {
    return corvane_interface_model_shape_construct(CORVANE_INTERFACE_MODEL_TYPE_SHAPE);
}

// Works on parameters that must be named self and ctx, and leaves s and cr declared in the calling
// function. Its returns leave that function too. The type check has to precede the Frame, whose
// constructor reads the node.
#define BEGIN_DRAWING()                                           \
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_SHAPE(self));     \
    g_return_if_fail(ctx != NULL);                                \
    const Frame s(self, ctx);                                     \
    if (!s.drawable()) return;                                    \
    [[maybe_unused]] cairo_t* cr = ctx

void corvane_interface_model_shape_draw_rectangle(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    cairo_rectangle(cr, s.L, s.T, s.W, s.H);
    s.fill_then_stroke();
}

// Draws a circle of radius W / 2 and squeezes it by H / W. For a 100 x 50 box the circle's centre
// (50, 50) lands at (50, 25), with radii 50 and 25. The stroke happens under the same scale, so
// the pen is squeezed as well.
void corvane_interface_model_shape_draw_ellipse(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    cairo_save(cr);
    cairo_translate(cr, s.L, s.T);
    cairo_scale(cr, 1, s.H / s.W);
    cairo_arc(cr, s.W / 2, s.W / 2, s.W / 2, 0, 2 * G_PI);
    s.fill_then_stroke();
    cairo_restore(cr);
}

void corvane_interface_model_shape_draw_user(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    // The smaller of the two units keeps the head a true circle: in a 60 x 100 box, min(11.57,
    // 11.25) = 11.25.
    const double r = std::min(s.W / 7 * 1.35, s.H / 12 * 1.35);
    cairo_arc(cr, s.x(0.5), s.y(1.6 / 12), r, 0, 2 * G_PI);
    s.use_fill();
    cairo_fill_preserve(cr);
    const double bx = s.x(2.2 / 7), by = s.y(3.2 / 12), bw = s.W / 7 * 2.5, bh = s.H / 12 * 5;
    cairo_rectangle(cr, bx, by, bw, bh);
    cairo_fill_preserve(cr);
    cairo_move_to(cr, bx, by);
    cairo_line_to(cr, s.L + 2, by + s.H / 12 * 4);
    cairo_move_to(cr, bx + bw, by);
    cairo_line_to(cr, s.L + s.W - 2, by + s.H / 12 * 4);
    // The legs end exactly on the bottom edge, since 3.2 + 5 + 3.8 = 12 of the 12 units. Head,
    // body, arms and legs are still one path here, so the stroke below outlines them together.
    cairo_move_to(cr, bx, by + bh);
    cairo_line_to(cr, bx, by + bh + s.H / 12 * 3.8);
    cairo_move_to(cr, bx + bw, by + bh);
    cairo_line_to(cr, bx + bw, by + bh + s.H / 12 * 3.8);
    s.use_line();
    cairo_stroke(cr);
}

// k flattens circles into the rims of a cylinder. In a 100 x 100 box k is 0.3 and r is 45, so the
// lid is centred at (50, 15) with radii 45 and 13.5. Dividing a y position by k cancels the scale
// for the centre.
void corvane_interface_model_shape_draw_database(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    const double k = (s.H / 10 * 3) / s.W, r = s.W / 10 * 9 * 0.5;
    cairo_save(cr);
    cairo_translate(cr, s.L, s.T);
    cairo_scale(cr, 1, k);
    cairo_arc(cr, s.W / 2, (s.H / 10 * 3) / k * 0.5, r, 0, 2 * G_PI);
    s.fill_then_stroke();
    cairo_restore(cr);
    cairo_move_to(cr, s.x(0.5 / 10), s.y(1.5 / 10));
    cairo_line_to(cr, s.x(0.5 / 10), s.y(1.5 / 10 + 7.0 / 10));
    cairo_move_to(cr, s.x(0.5 / 10 + 9.0 / 10), s.y(1.5 / 10));
    cairo_line_to(cr, s.x(0.5 / 10 + 9.0 / 10), s.y(1.5 / 10 + 7.0 / 10));
    // Needed again because cairo_restore dropped the settings made by fill_then_stroke. The bands
    // below inherit these through cairo_save.
    s.use_line();
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, s.L, s.T);
    cairo_scale(cr, 1, k);
    // Going negatively from pi to 2 pi passes through pi / 2, which points down in cairo, so these
    // are the front halves of the rims. For H = 100 they are centred at 38.3, 61.6 and 84.9, the
    // last about where the sides end.
    for (double band : {3.83, 6.16, 8.49}) {
        cairo_new_path(cr);
        cairo_arc_negative(cr, s.W / 2, (s.H * band / 10) / k, r, G_PI, 2 * G_PI);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void corvane_interface_model_shape_draw_server(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    // The front face. In a 60 x 100 box it runs from (3, 10) to (51, 95); the lines after it add
    // the top and the right side, whose far corners are at (57, 5) and (57, 85).
    const double fx = s.x(0.3 / 6), fy = s.y(1.0 / 10), fw = s.W / 6 * 4.8, fh = s.H / 10 * 8.5;
    cairo_rectangle(cr, fx, fy, fw, fh);
    cairo_move_to(cr, fx, fy);
    s.line_to(1.7 / 6, 1.0 / 20);
    s.line_to(1.7 / 6 + 4.0 / 6, 1.0 / 20);
    cairo_line_to(cr, fx + fw, fy);
    s.move(1.7 / 6 + 4.0 / 6, 1.0 / 20);
    cairo_line_to(cr, s.x(1.7 / 6 + 4.0 / 6), s.y(1.0 / 20) + s.H / 10 * 8);
    cairo_line_to(cr, fx + fw, fy + fh);
    s.use_line();
    cairo_stroke(cr);
    // Doubles the line width for the two bars on the front; use_line() afterwards brings back the
    // normal width for the circle.
    s.use_line(2);
    s.move(1.0 / 6, 2.2 / 10);
    cairo_rel_line_to(cr, s.W / 6 * 3.4, 0);
    s.move(1.0 / 6, 2.2 / 10 + 0.8 / 10);
    cairo_rel_line_to(cr, s.W / 6 * 2.1, 0);
    cairo_stroke(cr);
    s.use_line();
    cairo_arc(cr, s.x(2.9 / 6), s.y(7.4 / 10), std::min(s.H / 10, s.W / 6), 0, 2 * G_PI);
    cairo_stroke(cr);
}

void corvane_interface_model_shape_draw_cloud(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    // The base is a separate line because a stroke does not close a path. The curves then start
    // again at its left end and finish at its right end, and the fill closes them along the base.
    s.move(0.15, 5.7 / 6);
    s.line_to(0.85, 5.7 / 6);
    cairo_new_sub_path(cr);
    s.move(0.15, 5.7 / 6);
    const double curves[4][6] = {
        {0, 5.2 / 6, 0.05, 3.8 / 6, 0.15, 3.6 / 6},
        {0.15, 2.0 / 6, 0.2, 1.5 / 6, 0.39, 1.8 / 6},
        {0.45, 1.0 / 6, 0.88, 0.5 / 6, 0.81, 3.9 / 6},
        {0.98, 3.3 / 6, 0.98, 5.7 / 6, 0.85, 5.7 / 6},
    };
    for (const auto& c : curves) cairo_curve_to(cr, s.x(c[0]), s.y(c[1]), s.x(c[2]), s.y(c[3]), s.x(c[4]), s.y(c[5]));
    s.fill_then_stroke();
}

void corvane_interface_model_shape_draw_desktop(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    // The outer and inner edges of the screen's frame. In a 100 x 90 box they measure 90 x 60 and
    // 82 x 52, which leaves a border of 4 on each side.
    const double ox = s.x(0.5 / 10), oy = s.y(0.5 / 9), ow = s.W / 10 * 9, oh = s.H / 9 * 6;
    const double ix = s.x(0.9 / 10), iy = s.y(0.9 / 9), iw = s.W / 10 * 8.2, ih = s.H / 9 * 5.2;
    if (cairo_region_t* bezel = band_region(ox, oy, ow, oh, ix, iy, iw, ih)) {
        region_path(cr, bezel);
        cairo_region_destroy(bezel);
        s.use_fill();
        cairo_fill(cr);
        // The region is made of several touching rectangles, so stroking it would show the seams;
        // the two plain rectangles give the outline instead.
        cairo_rectangle(cr, ox, oy, ow, oh);
        cairo_rectangle(cr, ix, iy, iw, ih);
        s.use_line();
        cairo_stroke(cr);
    }
    // The stand is drawn even when there was no region for the frame. Its depth follows the width,
    // not the height: W = 100 gives 18, so with H = 90 it reaches from 65 to 83.
    const double bottom = oy + oh, yb = bottom + s.W / 10 * 1.8;
    cairo_move_to(cr, s.x(0.5 - 2.5 / 10), yb);
    cairo_line_to(cr, s.x(0.5 - 2.5 / 10 + 5.0 / 10), yb);
    cairo_move_to(cr, s.x(0.5 - 0.9 / 10), bottom);
    cairo_line_to(cr, s.x(0.5 - 0.9 / 10 - 0.9 / 10), yb);
    cairo_move_to(cr, s.x(0.5 - 0.9 / 10 + 1.8 / 10), bottom);
    cairo_line_to(cr, s.x(0.5 - 0.9 / 10 - 0.9 / 10 + 3.6 / 10), yb);
    s.use_line();
    cairo_stroke(cr);
}

void corvane_interface_model_shape_draw_mobile(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    // Taking a full-width strip out of the body leaves a band above and one below the screen. In a
    // 60 x 100 box the body spans y from 5 to 95 and the strip 20 to 80.
    const double ox = s.x(0.5 / 5), oy = s.y(0.5 / 10), ow = s.W / 5 * 4, oh = s.H / 10 * 9;
    const double sy = s.y(0.5 / 10 + 1.5 / 10), sh = s.H / 10 * 6;
    cairo_region_t* bands = band_region(ox, oy, ow, oh, ox, sy, ow, sh);
    if (!bands) return;
    region_path(cr, bands);
    cairo_region_destroy(bands);
    s.use_fill();
    cairo_fill_preserve(cr);
    s.use_line();
    cairo_stroke(cr);
    // The bands have no edges beside the screen, so the whole body is outlined as well.
    cairo_rectangle(cr, ox, oy, ow, oh);
    cairo_stroke(cr);
    s.move(2.0 / 5, 1.0 / 10);
    s.line_to(2.0 / 5 + 1.0 / 5, 1.0 / 10);
    s.move(2.0 / 5, 1.0 / 10 + 0.3 / 10);
    s.line_to(2.0 / 5 + 1.0 / 5, 1.0 / 10 + 0.3 / 10);
    cairo_stroke(cr);
    // Half circles that round off the two lines above into a pill. For H = 100 the lines lie at 10
    // and 13, so u is 1.5 and cy 11.5. The negative arc bulges to the left, the other to the
    // right.
    const double u = s.H / 10 * 0.3 * 0.5, cy = s.y(1.0 / 10) + u;
    cairo_arc_negative(cr, s.x(2.0 / 5), cy, u, -G_PI / 2, G_PI / 2);
    cairo_stroke(cr);
    cairo_arc(cr, s.x(3.0 / 5), cy, u, -G_PI / 2, G_PI / 2);
    cairo_stroke(cr);
    const double ratio = s.W / s.H;
    // Shrinks the longer direction's counterpart: for 60 x 100, kx is 0.6 and ky 1, so the button
    // of radius 2.4 becomes 1.44 wide by 2.4 high from its centre. Dividing the centre by kx and
    // ky keeps it in place.
    const double kx = ratio < 1 ? ratio : 1, ky = ratio < 1 ? 1 : s.H / s.W;
    cairo_save(cr);
    cairo_scale(cr, kx, ky);
    cairo_arc(cr, s.x(0.5) / kx, s.y(1 - 1.25 / 10) / ky, s.W / 5 * 0.2, 0, 2 * G_PI);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void corvane_interface_model_shape_draw_trigger(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    const double points[8][2] = {
        {1.4 / 6, 0.4 / 10},
        {1.4 / 6 + 3.8 / 6, 0.4 / 10},
        {1.4 / 6 + 3.8 / 6 - 1.4 / 6, 0.4 / 10 + 3.4 / 10},
        {3.8 / 6 + 1.7 / 6, 0.4 / 10 + 3.4 / 10},
        {1.1 / 6, 9.2 / 10},
        {2.1 / 6, 5.9 / 10},
        {2.1 / 6 - 1.5 / 6, 5.9 / 10},
        {1.4 / 6, 0.3 / 10},
    };
    // The outline is not closed by cairo_close_path; the last point comes back to just above the
    // first, at y = 3 against 4 for H = 100.
    s.move(points[0][0], points[0][1]);
    for (int i = 1; i < 8; i++) s.line_to(points[i][0], points[i][1]);
    s.fill_then_stroke();
}

void corvane_interface_model_shape_draw_bubble(CorvaneInterfaceModelShape* self, cairo_t* ctx) {
    BEGIN_DRAWING();
    const double curves[6][4] = {
        {1.67 / 10, 1.67 / 10, 1.67 / 10, 4.17 / 10}, {1.67 / 10, 6.67 / 10, 3.33 / 10, 6.67 / 10},
        {3.33 / 10, 8.0 / 10, 2.0 / 10, 8.33 / 10},   {4.0 / 10, 8.0 / 10, 4.33 / 10, 6.67 / 10},
        {8.33 / 10, 6.67 / 10, 8.33 / 10, 4.17 / 10}, {8.33 / 10, 1.67 / 10, 0.5, 1.67 / 10},
    };
    cairo_save(cr);
    cairo_translate(cr, s.L, s.T);
    // The origin has been moved to the box's corner, so points are plain multiples of W and H; s.x
    // and s.y would add L and T a second time.
    cairo_move_to(cr, 0.5 * s.W, 1.67 / 10 * s.H);
    // Each row holds one control point, used for both of the curve's handles, and then the end
    // point. The last row ends at (0.5, 0.167), where the path began.
    for (const auto& c : curves)
        cairo_curve_to(cr, c[0] * s.W, c[1] * s.H, c[0] * s.W, c[1] * s.H, c[2] * s.W, c[3] * s.H);
    cairo_close_path(cr);
    s.fill_then_stroke();
    cairo_restore(cr);
}
