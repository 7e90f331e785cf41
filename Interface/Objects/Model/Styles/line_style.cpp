/*
 * Draws connecting lines and the heads at their two ends. Normal and hover drawing set up width,
 * colour and dash on the cairo context, stroke the path and then draw both heads, whose shape
 * depends on the arrow kind; focus drawing puts small squares on the line's points instead. Nearly
 * all heads are built from one helper that finds two points behind the tip, on either side of the
 * line. The context's current source carries the line colour from step to step, so a head that
 * paints white has to put that colour back.
 */
#include "Interface/Objects/Model/Styles/line_style.hpp"

#include <cmath>
#include <initializer_list>

#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

using Point = CorvaneInterfaceModelLinePoint;

G_DEFINE_TYPE(CorvaneInterfaceModelLineStyle, corvane_interface_model_line_style, CORVANE_INTERFACE_MODEL_TYPE_STYLE)

#define STYLE(self) CORVANE_INTERFACE_MODEL_STYLE(self)

namespace {

// Used for the oval head and for the ring of the "zero" heads, so both change together.
constexpr double kRadius = 5.4;

double opacity_of(CorvaneInterfaceModelStyle* style) { return corvane_interface_model_style_get_opacity(style) / 100.0; }

// The direction pointing from the tip `to` back toward `from`.
double back_angle(const Point& from, const Point& to) { return std::atan2(to.y - from.y, to.x - from.x) + G_PI; }

// Gives the two points at distance length from the tip, turned by angle radians to either side of
// the way back. From (0,0) to (100,0) with 13.5 and 0.5, a is about (88.15, 6.47) and b about
// (88.15, -6.47). If both ends coincide, atan2 yields 0 and the head is drawn as if the line ran
// to the right. Since to is read again after a is written, a must not be the same object as to.
void triangle(const Point& from, const Point& to, double length, double angle, Point& a, Point& b) {
    const double theta = back_angle(from, to);
    a = {to.x + length * std::cos(theta - angle), to.y + length * std::sin(theta - angle)};
    b = {to.x + length * std::cos(theta + angle), to.y + length * std::sin(theta + angle)};
}

Point midpoint(const Point& a, const Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Stroke keeping the path, then fill: white for a hollow head, the current source for a filled one.
void finish(CorvaneInterfaceModelStyle* style, cairo_t* cr, bool filled, bool use_opacity) {
    // Stroked before filling, so the fill covers the inner half of the outline and also hides the
    // part of the line under a hollow head.
    cairo_stroke_preserve(cr);
    if (!filled) {
        static const GdkRGBA white{1, 1, 1, 1};
        // Hover passes use_opacity as false and gets a fully opaque white.
        const double f = use_opacity ? opacity_of(style) : 1.0;
        corvane_interface_model_model_helper_set_color(cr, &white, &f);
    }
    cairo_fill(cr);
}

// The source is kept across a hollow head's white fill, so the next stroke of the same arrow has
// the line's colour again.
struct SourceKeeper {
    cairo_t* cr;
    cairo_pattern_t* source;
    // cairo_get_source returns a borrowed pattern, so a reference is taken; otherwise setting
    // white could free it.
    explicit SourceKeeper(cairo_t* c) : cr(c), source(cairo_pattern_reference(cairo_get_source(c))) {}
    // The source goes back to the context before this object's own reference is dropped.
    ~SourceKeeper() { cairo_set_source(cr, source); cairo_pattern_destroy(source); }
    void restore() const { cairo_set_source(cr, source); }
};

// The closed outline through `points`, for a head that is stroked and filled.
void outline(cairo_t* cr, std::initializer_list<Point> points) {
    cairo_new_path(cr);
    // After cairo_new_path there is no current point, so the first cairo_line_to acts as a move.
    for (const Point& p : points) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, const Point& c) {
    // With a current point left over, cairo_arc would join it to the start of the circle by a
    // line.
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, kRadius, 0, 2 * G_PI);
}

// Strokes a short line across the connector, centred on it. With 12.6 and 0.6 it crosses about
// 10.40 behind the tip (12.6 * cos 0.6) and reaches about 7.11 to each side (12.6 * sin 0.6).
void bar(cairo_t* cr, const Point& from, const Point& to, double length, double angle) {
    Point a, b;
    triangle(from, to, length, angle, a, b);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

// The hollow circle 7 pixels from `m` toward `from`.
void ring_from(CorvaneInterfaceModelStyle* style, cairo_t* cr, const SourceKeeper& keep, const Point& from,
               const Point& m, bool use_opacity) {
    const double a = std::atan2(from.y - m.y, from.x - m.x);
    // The ring's outline needs the line colour; white is set only afterwards, in finish.
    keep.restore();
    circle(cr, {m.x + 7 * std::cos(a), m.y + 7 * std::sin(a)});
    finish(style, cr, false, use_opacity);
}

// Draws two toes that spread from a joint on the line toward its end. For a line from (0,0) to
// (100,0) the first call puts the joint m1 at about (89.60, 0). The second call swaps the
// direction, treating m1 as the tip and looking back at the line's end, so the toes finish at
// about (100, -7.11) and (100, 7.11), level with the end.
void crow_foot(cairo_t* cr, const Point& from, const Point& to) {
    Point a, b;
    triangle(from, to, 12.6, 0.6, a, b);
    const Point m1 = midpoint(a, b);
    triangle(to, m1, 12.6, 0.6, a, b);
    cairo_new_path(cr);
    cairo_move_to(cr, m1.x, m1.y);
    cairo_line_to(cr, a.x, a.y);
    cairo_move_to(cr, m1.x, m1.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

// The line's path from its start through its points: cubic segments by threes on a curve.
void line_path(cairo_t* cr, CorvaneInterfaceModelLine* line) {
    auto* node = CORVANE_INTERFACE_MODEL_NODE(line);
    const auto& p = corvane::model::line_points(line);
    cairo_new_path(cr);
    // The node's left and top are the line's start, which is not among its points.
    cairo_move_to(cr, corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_top(node));
    // Shared by both loops, so points left over after the last full group of three become straight
    // segments: with 7 points a curve takes two cubic segments and then a line to the seventh.
    size_t i = 0;
    if (corvane_interface_model_node_get_kind(node) == CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE)
        for (; i + 3 <= p.size(); i += 3) cairo_curve_to(cr, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
    for (; i < p.size(); i++) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_stroke(cr);
}

// Both arrows of a line; a line without points has no segment to point them along.
void arrows(CorvaneInterfaceModelLineStyle* self, cairo_t* cr, CorvaneInterfaceModelLine* line, const GdkRGBA& color,
            const double* factor, bool use_opacity) {
    const auto& p = corvane::model::line_points(line);
    // The code below reads p[0] and p.back(), which need at least one point.
    if (p.empty()) return;
    auto* node = CORVANE_INTERFACE_MODEL_NODE(line);
    const Point s{corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_top(node)};
    // At the beginning the tip is the start s, and the first point gives the direction the line
    // comes from.
    corvane_interface_model_line_style_draw_arrow(self, cr, &p[0], &s, corvane_interface_model_line_get_arrow_begin(line),
                                                  use_opacity);
    // Sets the colour anew, so the second head does not depend on what the first left as the
    // source.
    corvane_interface_model_model_helper_set_color(cr, &color, factor);
    // With a single point the segment begins at the start itself. On a curve made of full groups
    // of three, the point before the last is a control point, so the head follows the curve's
    // tangent.
    const Point& from = p.size() == 1 ? s : p[p.size() - 2];
    corvane_interface_model_line_style_draw_arrow(self, cr, &from, &p.back(),
                                                  corvane_interface_model_line_get_arrow_end(line), use_opacity);
}

void real_draw_normal(CorvaneInterfaceModelStyle* style, cairo_t* cr, CorvaneInterfaceModelNode* node) {
    // The cast and the line's point list need a line, so other nodes are passed over.
    if (!CORVANE_INTERFACE_MODEL_IS_LINE(node)) return;
    auto* line = CORVANE_INTERFACE_MODEL_LINE(node);
    const double f = opacity_of(style);
    GdkRGBA color;
    corvane_interface_model_style_get_line_color(style, &color);
    cairo_set_line_width(cr, corvane_interface_model_style_get_line_width(style));
    corvane_interface_model_model_helper_set_color(cr, &color, &f);
    // The dash stays set on the context after the path, so the outlines of the heads are stroked
    // with it as well.
    corvane_interface_model_line_dash_apply(corvane_interface_model_style_get_line_dash(style), cr);
    line_path(cr, line);
    arrows(CORVANE_INTERFACE_MODEL_LINE_STYLE(style), cr, line, color, &f, true);
}

void real_draw_hover(CorvaneInterfaceModelStyle* style, cairo_t* cr, CorvaneInterfaceModelNode* node) {
    if (!CORVANE_INTERFACE_MODEL_IS_LINE(node)) return;
    auto* line = CORVANE_INTERFACE_MODEL_LINE(node);
    static const GdkRGBA red{1, 0, 0, 1};
    cairo_set_line_width(cr, 7);
    // A null factor goes with use_opacity false below: the highlight does not take the style's
    // opacity.
    corvane_interface_model_model_helper_set_color(cr, &red, nullptr);
    // Makes the context's stroke solid while the style's stored pattern stays as it was, ready for
    // the next normal drawing.
    corvane_interface_model_line_dash_reset(corvane_interface_model_style_get_line_dash(style), cr);
    line_path(cr, line);
    arrows(CORVANE_INTERFACE_MODEL_LINE_STYLE(style), cr, line, red, nullptr, false);
}

void real_draw_focus(CorvaneInterfaceModelStyle* style, cairo_t* cr, CorvaneInterfaceModelNode* node) {
    if (!CORVANE_INTERFACE_MODEL_IS_LINE(node)) return;
    GdkRGBA color;
    corvane_interface_model_style_get_line_color(style, &color);
    cairo_set_line_width(cr, corvane_interface_model_style_get_line_width(style));
    corvane_interface_model_line_dash_apply(corvane_interface_model_style_get_line_dash(style), cr);
    const double L = corvane_interface_model_node_get_left(node), T = corvane_interface_model_node_get_top(node);
    auto square = [&](double x, double y) {
        // Set again for each square, because the one before left white as the source.
        corvane_interface_model_model_helper_set_color(cr, &color, nullptr);
        cairo_new_path(cr);
        // The square runs from 3 before the point to 4 after it: a point at x = 10 gives 7 to 14.
        cairo_rectangle(cr, x - 3, y - 3, 7, 7);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    };
    square(L, T);
    for (const Point& p : corvane::model::line_points(CORVANE_INTERFACE_MODEL_LINE(node))) square(p.x, p.y);
    // The corner opposite the start, given by the node's width and height, is marked independently
    // of the points.
    square(L + corvane_interface_model_node_get_width(node), T + corvane_interface_model_node_get_height(node));
}

void draw_nothing(CorvaneInterfaceModelStyle*, cairo_t*, CorvaneInterfaceModelNode*) {}

}  // namespace

static void corvane_interface_model_line_style_class_init(CorvaneInterfaceModelLineStyleClass* klass) {
    auto* style_class = CORVANE_INTERFACE_MODEL_STYLE_CLASS(klass);
    style_class->draw_normal = real_draw_normal;
    style_class->draw_focus = real_draw_focus;
    style_class->draw_hover = real_draw_hover;
    // Replaces the inherited editing drawing, so a line shows nothing extra while it is edited.
    style_class->draw_editing = draw_nothing;
}

static void corvane_interface_model_line_style_init(CorvaneInterfaceModelLineStyle*) {}

CorvaneInterfaceModelLineStyle* corvane_interface_model_line_style_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_LINE_STYLE(corvane_interface_model_style_construct(object_type));
}

CorvaneInterfaceModelLineStyle* corvane_interface_model_line_style_new(void) {
    return corvane_interface_model_line_style_construct(CORVANE_INTERFACE_MODEL_TYPE_LINE_STYLE);
}

// Public entry to the helper the heads use; angle is in radians, and the results go into the
// caller's two points. If a check fails, neither point is written.
void corvane_interface_model_line_style_calc_triangle_vertexes(CorvaneInterfaceModelLineStyle* self, gdouble length,
                                                               gdouble angle, const Point* start, const Point* end,
                                                               Point* first, Point* second) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_STYLE(self));
    g_return_if_fail(start != NULL && end != NULL && first != NULL && second != NULL);
    triangle(*start, *end, length, angle, *first, *second);
}

// Expects parameters named exactly self, ctx, from and to, and a function returning void, because
// each failed check returns from the caller.
#define CHECK_ARGS()                                                  \
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_STYLE(self));    \
    g_return_if_fail(ctx != NULL);                                    \
    g_return_if_fail(from != NULL && to != NULL)

// Picks the head for the kind and draws it with its tip at to, pointing away from from. The
// context must already have the line's colour, width and dash, since the heads set none of these
// for themselves.
void corvane_interface_model_line_style_draw_arrow(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                   const Point* from, const Point* to,
                                                   CorvaneInterfaceModelArrowKind kind, gboolean use_opacity) {
    CHECK_ARGS();
    // The solid, diamond and oval heads each come hollow or filled.
    const gboolean filled = kind == CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED ||
                            kind == CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED ||
                            kind == CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL_FILLED;
    switch (kind) {
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN:
        return corvane_interface_model_line_style_draw_arrow_with_open(self, ctx, from, to, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID:
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_SOLID_FILLED:
        return corvane_interface_model_line_style_draw_arrow_with_solid(self, ctx, from, to, filled, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND:
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_DIAMOND_FILLED:
        return corvane_interface_model_line_style_draw_arrow_with_diamond(self, ctx, from, to, filled, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL:
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_OVAL_FILLED:
        return corvane_interface_model_line_style_draw_arrow_with_oval(self, ctx, from, to, filled, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_ONE:
        return corvane_interface_model_line_style_draw_arrow_with_zero_one(self, ctx, from, to, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_ONE:
        return corvane_interface_model_line_style_draw_arrow_with_one_one(self, ctx, from, to, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_ZERO_MANY:
        return corvane_interface_model_line_style_draw_arrow_with_zero_many(self, ctx, from, to, use_opacity);
    case CORVANE_INTERFACE_MODEL_ARROW_KIND_ONE_MANY:
        return corvane_interface_model_line_style_draw_arrow_with_one_many(self, ctx, from, to, use_opacity);
    // A kind without a case draws no head, leaving the bare end of the line.
    default:
        break;
    }
}

void corvane_interface_model_line_style_draw_arrow_with_open(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                             const Point* from, const Point* to, gboolean) {
    CHECK_ARGS();
    Point a, b;
    triangle(*from, *to, 13.5, 0.5, a, b);
    cairo_new_path(ctx);
    cairo_move_to(ctx, to->x, to->y);
    cairo_line_to(ctx, a.x, a.y);
    // Moves back to the tip, so the two barbs are separate strokes and the side between them stays
    // open.
    cairo_move_to(ctx, to->x, to->y);
    cairo_line_to(ctx, b.x, b.y);
    cairo_stroke(ctx);
}

void corvane_interface_model_line_style_draw_arrow_with_solid(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                              const Point* from, const Point* to, gboolean filled,
                                                              gboolean use_opacity) {
    CHECK_ARGS();
    // Puts the caller's colour back on leaving, after finish may have made the source white.
    SourceKeeper keep(ctx);
    Point a, b;
    triangle(*from, *to, 13.5, 0.5, a, b);
    outline(ctx, {*to, a, b});
    finish(STYLE(self), ctx, filled, use_opacity);
}

void corvane_interface_model_line_style_draw_arrow_with_diamond(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                const Point* from, const Point* to, gboolean filled,
                                                                gboolean use_opacity) {
    CHECK_ARGS();
    SourceKeeper keep(ctx);
    Point a, b;
    triangle(*from, *to, 13.5, 0.5, a, b);
    const double theta = back_angle(*from, *to);
    // The corners go round the outline in order; swapping the last two would make its sides cross.
    // For a line from (0,0) to (100,0) they are about (100, 0), (88.15, 6.47), (77.05, 0) and
    // (88.15, -6.47).
    outline(ctx, {*to, a, {to->x + 22.95 * std::cos(theta), to->y + 22.95 * std::sin(theta)}, b});
    finish(STYLE(self), ctx, filled, use_opacity);
}

void corvane_interface_model_line_style_draw_arrow_with_oval(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                             const Point* from, const Point* to, gboolean filled,
                                                             gboolean use_opacity) {
    CHECK_ARGS();
    SourceKeeper keep(ctx);
    const double theta = back_angle(*from, *to);
    // The centre lies one radius behind the tip, so the circle just touches the line's end: for an
    // end at x = 100 it is centred at 94.6 and spans 89.2 to 100.
    circle(ctx, {to->x + kRadius * std::cos(theta), to->y + kRadius * std::sin(theta)});
    finish(STYLE(self), ctx, filled, use_opacity);
}

void corvane_interface_model_line_style_draw_arrow_with_zero_one(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                 const Point* from, const Point* to,
                                                                 gboolean use_opacity) {
    CHECK_ARGS();
    SourceKeeper keep(ctx);
    bar(ctx, *from, *to, 12.6, 0.6);
    Point a, b;
    triangle(*from, *to, 13.5, 0.5, a, b);
    // The midpoint is about 11.85 behind the tip and the ring's centre 7 further, at 18.85. With
    // the radius of 5.4 the ring starts at about 13.45, clear of the bar at 10.40.
    ring_from(STYLE(self), ctx, keep, *from, midpoint(a, b), use_opacity);
}

void corvane_interface_model_line_style_draw_arrow_with_one_one(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                const Point* from, const Point* to, gboolean) {
    CHECK_ARGS();
    bar(ctx, *from, *to, 12.6, 0.6);
    // The second bar crosses about 16.12 behind the tip and reaches 6.81 to each side, so it
    // stands parallel to the first at 10.40 and nearly as wide.
    bar(ctx, *from, *to, 17.5, 0.4);
}

void corvane_interface_model_line_style_draw_arrow_with_zero_many(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                  const Point* from, const Point* to,
                                                                  gboolean use_opacity) {
    CHECK_ARGS();
    SourceKeeper keep(ctx);
    crow_foot(ctx, *from, *to);
    Point a, b;
    // Uses 12.6 with 0.5, so the midpoint is about 11.06 behind the tip and the ring spans about
    // 12.66 to 23.46, just beyond the joint of the foot at 10.40.
    triangle(*from, *to, 12.6, 0.5, a, b);
    ring_from(STYLE(self), ctx, keep, *from, midpoint(a, b), use_opacity);
}

void corvane_interface_model_line_style_draw_arrow_with_one_many(CorvaneInterfaceModelLineStyle* self, cairo_t* ctx,
                                                                 const Point* from, const Point* to, gboolean) {
    CHECK_ARGS();
    crow_foot(ctx, *from, *to);
    // Crosses the line about 11.85 behind the tip, a little beyond the joint of the foot at 10.40,
    // so the bar does not cut through the toes.
    bar(ctx, *from, *to, 13.5, 0.5);
}
