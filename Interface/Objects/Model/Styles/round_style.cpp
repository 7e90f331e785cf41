/*
 * Draws a node as a rounded box with a coloured header band, a dividing line and a white body. The
 * class replaces the normal and hover drawing slots of the base style and inherits the rest,
 * including focus marks, fonts, loading and saving. Normal drawing strokes the outline and then
 * calls the three public part functions, which can also be called singly. No state is kept between
 * calls: every part works out its geometry again from the node's bounds and the style's
 * properties, so the parts fit together only while they use the same header height and line width.
 */
#include "Interface/Objects/Model/Styles/round_style.hpp"

#include <algorithm>

#include "Interface/Objects/Model/Nodes/node.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

G_DEFINE_TYPE(CorvaneInterfaceModelRoundStyle, corvane_interface_model_round_style, CORVANE_INTERFACE_MODEL_TYPE_STYLE)

#define STYLE(self) CORVANE_INTERFACE_MODEL_STYLE(self)

namespace {

struct Box {
    double L, T, W, H;
};
// Reads the bounds afresh on each call, so a node moved or resized between two drawings needs no
// notice here.
Box box_of(CorvaneInterfaceModelNode* node) {
    return {corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_top(node),
            corvane_interface_model_node_get_width(node), corvane_interface_model_node_get_height(node)};
}

// A corner from (x0, y0) to (x1, y1) whose two control points both lie on the corner (cx, cy).
void corner(cairo_t* cr, double cx, double cy, double x1, double y1) { cairo_curve_to(cr, cx, cy, cx, cy, x1, y1); }

// Percent to a factor: 100 gives 1.0 and 50 gives 0.5. The divisor is a double, as an integer
// division would give 0 for everything from 0 to 99.
double opacity_of(CorvaneInterfaceModelStyle* style) { return corvane_interface_model_style_get_opacity(style) / 100.0; }

// One line of sample text with the padding above and below it: a text height of 17 and a padding
// of 5 give 27. The three part functions all call this, which keeps band, line and body aligned.
// Before the style is initialised the text height is 0 and only the padding remains.
double header_height(CorvaneInterfaceModelStyle* style) {
    return corvane_interface_model_style_get_text_height(style, "Hello world!") +
           2 * corvane_interface_model_style_get_padding(style);
}

// The outline runs outside the node's bounds and the parts fill the inside. With a line width of 2
// the path lies 1 outside, so the stroke covers 0 to 2 outside the edge and the fills do not cut
// into it.
void real_draw_normal(CorvaneInterfaceModelStyle* style, cairo_t* cr, CorvaneInterfaceModelNode* node) {
    auto* self = CORVANE_INTERFACE_MODEL_ROUND_STYLE(style);
    const double f = opacity_of(style);
    GdkRGBA line;
    corvane_interface_model_style_get_line_color(style, &line);
    cairo_set_line_width(cr, corvane_interface_model_style_get_line_width(style));
    corvane_interface_model_line_dash_apply(corvane_interface_model_style_get_line_dash(style), cr);
    corvane_interface_model_model_helper_set_color(cr, &line, &f);
    corvane_interface_model_round_style_build_outline_rectangle_path(self, cr, node, 0);
    cairo_stroke(cr);
    corvane_interface_model_round_style_draw_header_background(self, cr, node);
    corvane_interface_model_round_style_draw_header_line(self, cr, node);
    corvane_interface_model_round_style_draw_body_background(self, cr, node);
}

// The base class draws this before the normal look, which then covers its inner part. With a line
// width of 2 the red stroke is centred 3 outside the bounds and covers 0.5 to 5.5, so the part
// beyond the normal outline's 2 stays visible.
void real_draw_hover(CorvaneInterfaceModelStyle* style, cairo_t* cr, CorvaneInterfaceModelNode* node) {
    corvane_interface_model_line_dash_reset(corvane_interface_model_style_get_line_dash(style), cr);
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgb(cr, 1, 0, 0);
    corvane_interface_model_round_style_build_outline_rectangle_path(CORVANE_INTERFACE_MODEL_ROUND_STYLE(style), cr,
                                                                     node, 5);
    cairo_stroke(cr);
}

}  // namespace

// GObject copies the parent's class struct before this runs, so the slots not set here keep the
// base functions.
static void corvane_interface_model_round_style_class_init(CorvaneInterfaceModelRoundStyleClass* klass) {
    auto* style_class = CORVANE_INTERFACE_MODEL_STYLE_CLASS(klass);
    style_class->draw_normal = real_draw_normal;
    style_class->draw_hover = real_draw_hover;
}

static void corvane_interface_model_round_style_init(CorvaneInterfaceModelRoundStyle*) {}

CorvaneInterfaceModelRoundStyle* corvane_interface_model_round_style_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_ROUND_STYLE(corvane_interface_model_style_construct(object_type));
}

CorvaneInterfaceModelRoundStyle* corvane_interface_model_round_style_new(void) {
    return corvane_interface_model_round_style_construct(CORVANE_INTERFACE_MODEL_TYPE_ROUND_STYLE);
}

// Expects parameters named `self`, `ctx` and `node`, and works only in functions returning void. A
// failed check logs a critical message and returns before anything is drawn.
#define CHECK_ARGS()                                                    \
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_ROUND_STYLE(self));     \
    g_return_if_fail(ctx != NULL);                                      \
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(node))

void corvane_interface_model_round_style_build_outline_rectangle_path(CorvaneInterfaceModelRoundStyle* self,
                                                                      cairo_t* ctx, CorvaneInterfaceModelNode* node,
                                                                      gint grow) {
    CHECK_ARGS();
    const Box b = box_of(node);
    // Integer division, so the offset is a whole number: line width 2 gives 1 with grow 0, and 3
    // with grow 5.
    const int e = (corvane_interface_model_style_get_line_width(STYLE(self)) + grow) / 2;
    const double x0 = b.L - e, x1 = b.L + b.W + e, y0 = b.T - e, y1 = b.T + b.H + e;
    // A sixteenth of the shorter side of the grown box: for 200 by 80 and an offset of 1 that is
    // 82 / 16 = 5.125.
    const double r = 0.0625 * std::min(b.W + 2 * e, b.H + 2 * e);
    // Drops any path left on the context, which would otherwise be stroked along with the outline.
    // The new path is left for the caller to stroke.
    cairo_new_path(ctx);
    cairo_move_to(ctx, x0 + r, y0);
    cairo_line_to(ctx, x1 - r, y0);
    corner(ctx, x1, y0, x1, y0 + r);
    cairo_line_to(ctx, x1, y1 - r);
    corner(ctx, x1, y1, x1 - r, y1);
    cairo_line_to(ctx, x0 + r, y1);
    corner(ctx, x0, y1, x0, y1 - r);
    cairo_line_to(ctx, x0, y0 + r);
    corner(ctx, x0, y0, x0 + r, y0);
    cairo_close_path(ctx);
}

void corvane_interface_model_round_style_draw_header_background(CorvaneInterfaceModelRoundStyle* self, cairo_t* ctx,
                                                                CorvaneInterfaceModelNode* node) {
    CHECK_ARGS();
    auto* style = STYLE(self);
    const Box b = box_of(node);
    // The radius comes from the bounds without the outline's offset, as this shape lies inside the
    // stroke. Only the top corners are rounded; the bottom edge meets the dividing line.
    const double R = b.L + b.W, hb = header_height(style), rh = 0.0625 * std::min(b.W, b.H);
    cairo_new_path(ctx);
    cairo_move_to(ctx, b.L + rh, b.T);
    cairo_line_to(ctx, R - rh, b.T);
    corner(ctx, R, b.T, R, b.T + rh);
    cairo_line_to(ctx, R, b.T + hb);
    cairo_line_to(ctx, b.L, b.T + hb);
    cairo_line_to(ctx, b.L, b.T + rh);
    corner(ctx, b.L, b.T, b.L + rh, b.T);
    cairo_close_path(ctx);
    GdkRGBA fill;
    corvane_interface_model_style_get_fill_color(style, &fill);
    const double f = opacity_of(style);
    // The band lies on the card as the body does, white: a translucent fill (a view's) looks the
    // same on the white sheet and on the dark style's one, and its text stays legible.
    static const GdkRGBA white{1, 1, 1, 1};
    corvane_interface_model_model_helper_set_color(ctx, &white, &f);
    // Keeps the path, so that the fill colour goes over exactly the same shape as the white.
    cairo_fill_preserve(ctx);
    corvane_interface_model_model_helper_set_color(ctx, &fill, &f);
    cairo_fill(ctx);
}

void corvane_interface_model_round_style_draw_header_line(CorvaneInterfaceModelRoundStyle* self, cairo_t* ctx,
                                                          CorvaneInterfaceModelNode* node) {
    CHECK_ARGS();
    auto* style = STYLE(self);
    const Box b = box_of(node);
    const int lw = corvane_interface_model_style_get_line_width(style);
    // The middle of the line: with a width of 2 it is 1 below the band, so the stroke fills the 2
    // units between the band and the body.
    const double y = b.T + header_height(style) + lw / 2;
    GdkRGBA line;
    corvane_interface_model_style_get_line_color(style, &line);
    const double f = opacity_of(style);
    cairo_set_line_width(ctx, lw);
    corvane_interface_model_line_dash_apply(corvane_interface_model_style_get_line_dash(style), ctx);
    corvane_interface_model_model_helper_set_color(ctx, &line, &f);
    cairo_new_path(ctx);
    cairo_move_to(ctx, b.L, y);
    cairo_line_to(ctx, b.L + b.W, y);
    cairo_stroke(ctx);
}

void corvane_interface_model_round_style_draw_body_background(CorvaneInterfaceModelRoundStyle* self, cairo_t* ctx,
                                                              CorvaneInterfaceModelNode* node) {
    CHECK_ARGS();
    auto* style = STYLE(self);
    const Box b = box_of(node);
    const double R = b.L + b.W, B = b.T + b.H, rh = 0.0625 * std::min(b.W, b.H);
    // The body starts a full line width below the band, leaving the dividing line uncovered
    // although the body is painted after it.
    const double m = b.T + header_height(style) + corvane_interface_model_style_get_line_width(style);
    cairo_new_path(ctx);
    cairo_move_to(ctx, b.L, m);
    cairo_line_to(ctx, R, m);
    cairo_line_to(ctx, R, B - rh);
    corner(ctx, R, B, R - rh, B);
    cairo_line_to(ctx, b.L + rh, B);
    corner(ctx, b.L, B, b.L, B - rh);
    cairo_line_to(ctx, b.L, m);
    cairo_close_path(ctx);
    static const GdkRGBA white{1, 1, 1, 1};
    const double f = opacity_of(style);
    corvane_interface_model_model_helper_set_color(ctx, &white, &f);
    cairo_fill(ctx);
}
