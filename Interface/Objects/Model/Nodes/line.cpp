/*
 * Keeps a line as a start point, which is the node's left and top, plus a vector of further
 * points, and does hit testing, moving, point insertion, saving and loading on them. Segment i
 * runs from the point before it, or from the start, to points[i], so an empty vector means no
 * segment. Pointer tests share a tolerance of 4 units. Initialize adds default points by kind, and
 * loading replaces them only when it finds a "points" string that is not blank.
 */
#include "Interface/Objects/Model/Nodes/line.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Styles/line_style.hpp"

using Point = CorvaneInterfaceModelLinePoint;

// GObject reserves property id 0, so props[0] stays NULL and real ids start at 1.
enum { PROP_0, PROP_ARROW_BEGIN, PROP_ARROW_END, N_PROPS };
static GParamSpec* props[N_PROPS];

// Holds a C++ vector, so it needs a real constructor and destructor: instance init runs the one
// and finalize the other.
struct CorvaneInterfaceModelLinePrivate {
    // Does not include the start point. Coordinates are absolute, not relative to the start, so
    // moving the whole line has to shift each of them.
    std::vector<Point> points;
    int arrow_begin = CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN;
    int arrow_end = CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelLine, corvane_interface_model_line, CORVANE_INTERFACE_MODEL_TYPE_NODE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelLine, corvane_interface_model_line)

#define NODE(self) CORVANE_INTERFACE_MODEL_NODE(self)

const std::vector<CorvaneInterfaceModelLinePoint>& corvane::model::line_points(CorvaneInterfaceModelLine* line) {
    // This is the live vector, not a copy: appending, inserting or loading points can invalidate
    // iterators and element references taken from it.
    return priv(line)->points;
}

namespace {

// A square test with the edges included: around px = 100, both 96 and 104 hit, while 95.9 and
// 104.1 miss.
bool near_point(double x, double y, double px, double py) {
    return px - 4 <= x && x <= px + 4 && py - 4 <= y && y <= py + 4;
}

Point start_of(CorvaneInterfaceModelNode* node) {
    return {corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_top(node)};
}

// Whether the segment from a to b lies under (x, y).
bool segment_hit(const Point& a, const Point& b, double x, double y, bool curve) {
    // With both ends equal there is no direction to measure against, so the segment is tested as a
    // single point.
    if (a.x == b.x && a.y == b.y) return near_point(x, y, a.x, a.y);
    // Exactly vertical and horizontal segments become a box widened by 4 on each side, ends
    // included. This also holds for curves, as it comes before the curve test.
    if (a.x == b.x) return a.x - 4 <= x && x <= a.x + 4 && std::min(a.y, b.y) - 4 <= y && y <= std::max(a.y, b.y) + 4;
    if (a.y == b.y) return a.y - 4 <= y && y <= a.y + 4 && std::min(a.x, b.x) - 4 <= x && x <= std::max(a.x, b.x) + 4;
    // A slanted curve segment is hit only near its two ends, not along the straight line between
    // them.
    if (curve) return near_point(x, y, a.x, a.y) || near_point(x, y, b.x, b.y);
    // The distance below is measured to an endless line, so the x range has to rule out pointers
    // far beyond the ends first.
    if (!(std::min(a.x, b.x) - 4 <= x && x <= std::max(a.x, b.x) + 4)) return false;
    const double theta = std::atan2(b.y - a.y, b.x - a.x);
    // Signed distance from the line, found by rotating the offset from a. From (0,0) to (30,40)
    // the cosine is 0.6 and the sine 0.8: pointer (15,24) gives 14.4 - 12 = 2.4, a hit, and
    // (15,30) gives 18 - 12 = 6, a miss.
    const double across = std::cos(theta) * (y - a.y) - std::sin(theta) * (x - a.x);
    return -4 <= across && across <= 4;
}

// Index of the point ending the first segment under (x, y), or -1.
int segment_under(CorvaneInterfaceModelLine* self, double x, double y) {
    auto* node = NODE(self);
    const auto& points = priv(self)->points;
    const bool curve = corvane_interface_model_node_get_kind(node) == CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE;
    Point a = start_of(node);
    // The first match wins where segments overlap. The index is also the position at which
    // insert_point puts a new point to split that segment.
    for (size_t i = 0; i < points.size(); i++) {
        if (segment_hit(a, points[i], x, y, curve)) return int(i);
        a = points[i];
    }
    return -1;
}

void real_initialize(CorvaneInterfaceModelNode* node, CorvaneInterfaceModelCanvas* canvas, double x, double y) {
    CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_line_parent_class)->initialize(node, canvas, x, y);
    auto* self = CORVANE_INTERFACE_MODEL_LINE(node);
    // The kind must be set before this runs, since it picks the default points: a horizontal line
    // started at (50,80) gets (250,80). Other kinds get none and cannot be hit until points are
    // added. Points are appended, not replaced, so a second call would add them again.
    switch (int(corvane_interface_model_node_get_kind(node))) {
    case CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL:
        corvane_interface_model_line_append_point(self, x + 200, y);
        break;
    case CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL:
        corvane_interface_model_line_append_point(self, x, y + 200);
        break;
    case CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE:
        corvane_interface_model_line_append_point(self, x + 60, y + 60);
        corvane_interface_model_line_append_point(self, x + 120, y + 120);
        corvane_interface_model_line_append_point(self, x + 200, y + 200);
        break;
    default:
        break;
    }
}

// The empty override keeps the parent's content drawing from running for a line.
void real_draw_content(CorvaneInterfaceModelNode*, cairo_t*, double, double) {}

gboolean real_is_contain_pointer(CorvaneInterfaceModelNode* node, double x, double y) {
    return segment_under(CORVANE_INTERFACE_MODEL_LINE(node), x, y) >= 0;
}

CorvaneInterfaceModelSizeDirection real_get_size_direction(CorvaneInterfaceModelNode* node, double x, double y) {
    // Only the start and the stored points can be grabbed, within the same tolerance that
    // real_move uses to find them again. The middle of a segment gives UNKNOWN even though
    // is_contain_pointer accepts it.
    Point s = start_of(node);
    if (near_point(x, y, s.x, s.y)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_MOVE;
    for (const Point& p : priv(CORVANE_INTERFACE_MODEL_LINE(node))->points)
        if (near_point(x, y, p.x, p.y)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_MOVE;
    return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN;
}

gboolean real_is_landed_bounds(CorvaneInterfaceModelNode* node, double x1, double y1, double x2, double y2) {
    // Edges count as inside. The corners must come ordered, x1 <= x2 and y1 <= y2, or no point can
    // be inside. A line that crosses the area but has one point outside is not landed.
    auto inside = [&](const Point& p) { return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2; };
    if (!inside(start_of(node))) return FALSE;
    for (const Point& p : priv(CORVANE_INTERFACE_MODEL_LINE(node))->points)
        if (!inside(p)) return FALSE;
    return TRUE;
}

// Dragging a size handle has no effect on a line; its shape changes when real_move shifts a single
// point.
void real_resize(CorvaneInterfaceModelNode*, CorvaneInterfaceModelSizeDirection, double, double) {}

void real_move(CorvaneInterfaceModelNode* node, double x, double y, double dx, double dy, gboolean all) {
    auto& points = priv(CORVANE_INTERFACE_MODEL_LINE(node))->points;
    Point s = start_of(node);
    // The whole line shifts by the step, start and points alike, to keep its shape; x and y are
    // not used in this mode.
    if (all) {
        corvane_interface_model_node_set_left(node, s.x + dx);
        corvane_interface_model_node_set_top(node, s.y + dy);
        for (Point& p : points) {
            p.x += dx;
            p.y += dy;
        }
        return;
    }
    // No grabbed point is remembered between calls, so it is found again from where the pointer
    // was before this step: x = 110 with dx = 10 looks near 100.
    const double px = x - dx, py = y - dy;
    // The start is checked first, so it is the one that moves when another point lies on top of
    // it. The point is set to the pointer itself instead of being shifted by the step, so a
    // following step that begins there finds it exactly.
    if (near_point(px, py, s.x, s.y)) {
        corvane_interface_model_node_set_left(node, x);
        corvane_interface_model_node_set_top(node, y);
        return;
    }
    // Only the first point in range moves, so points lying close together are dragged one at a
    // time.
    for (Point& p : points) {
        if (near_point(px, py, p.x, p.y)) {
            p.x = x;
            p.y = y;
            return;
        }
    }
}

void real_write(CorvaneInterfaceModelNode* node, gpointer sink) {
    // The caller must pass a JsonSink, as the untyped pointer is cast without a check.
    auto& out = *static_cast<corvane::brennic::JsonSink*>(sink);
    out.begin_object();
    corvane::model::write_properties(node, out);
    // Points are joined by single spaces, the separator load_points splits at, so the two must
    // change together. The start is not in this text. A line without points writes an empty
    // string, which keeps the default points when loaded.
    std::string text;
    for (const Point& p : priv(CORVANE_INTERFACE_MODEL_LINE(node))->points) {
        corvane::CString one(corvane_interface_model_line_point_to_string(&p));
        if (!text.empty()) text += ' ';
        text += one.get();
    }
    out.member("points");
    out.string(text.c_str());
    out.member("style");
    corvane::model::write_style(corvane_interface_model_node_get_style(node), out);
    out.end_object();
}

// A whole number of a point's text; what cannot be read counts as 0.
double coordinate(const char* text) {
    // Reading stops at the first character that is not part of a whole number, so "12.7" gives 12
    // and "abc" gives 0.
    return text ? double(g_ascii_strtoll(text, nullptr, 10)) : 0;
}

// `text` without the ASCII white space at its ends, as g_strstrip leaves it.
std::string_view stripped(std::string_view text) {
    while (!text.empty() && g_ascii_isspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
    return text;
}

// The points of a "points" string; an empty one keeps the points of initialize. The text is split
// at single spaces, each piece stripped and skipped when empty, and read as "x,y" (split at the
// first comma, a missing y counting as 0); a model holds a line's points by the hundred, so the
// pieces are read where they stand instead of being split into copies.
void load_points(CorvaneInterfaceModelNode* node, const char* value) {
    // value must not be NULL, since a string_view is built from it; both callers first check that
    // the member is a string.
    const std::string_view text = stripped(value);
    if (text.empty()) return;
    auto& points = priv(CORVANE_INTERFACE_MODEL_LINE(node))->points;
    // Cleared only after the blank check, so loaded points replace the defaults instead of
    // following them.
    points.clear();
    // One more than the number of spaces is the most pieces there can be, so adding points never
    // reallocates; doubled spaces only leave room unused.
    points.reserve(size_t(std::count(text.begin(), text.end(), ' ')) + 1);
    std::string x, y;  // a whole number's text is short: no allocation
    for (size_t start = 0;;) {
        // find returns npos after the last space; the min turns that into the text's end, so the
        // last piece is read too and the loop can stop.
        const size_t space = std::min(text.find(' ', start), text.size());
        const std::string_view piece = stripped(text.substr(start, space - start));
        if (!piece.empty()) {
            // "10,20 30" gives (10,20) and (30,0). Anything after a second comma ends up in the y
            // text, where number reading stops at it: "1,2,3" gives (1,2).
            const size_t comma = piece.find(',');
            x.assign(piece.substr(0, comma));
            if (comma == std::string_view::npos) {
                points.push_back({coordinate(x.c_str()), 0});
            } else {
                y.assign(piece.substr(comma + 1));
                points.push_back({coordinate(x.c_str()), coordinate(y.c_str())});
            }
        }
        if (space == text.size()) break;
        start = space + 1;
    }
}

void real_load(CorvaneInterfaceModelNode* node, JsonObject* json) {
    corvane_brennic_contracts_serialization_ijson_serializer_deserialize(
        CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER(node), json, G_OBJECT(node));
    // The class registers only the two arrow properties, so the points are read by hand here.
    JsonNode* member = json_object_get_member(json, "points");
    // Without a "points" string the points of initialize stay, as with an empty one.
    if (member && JSON_NODE_HOLDS_VALUE(member) && json_node_get_value_type(member) == G_TYPE_STRING)
        load_points(node, json_node_get_string(member));
    // Loaded into the style the node already has; without a style object that style stays as it
    // is.
    JsonNode* style = json_object_get_member(json, "style");
    if (style && JSON_NODE_HOLDS_OBJECT(style))
        corvane_interface_model_style_load(corvane_interface_model_node_get_style(node), json_node_get_object(style));
}

void real_load_document(CorvaneInterfaceModelNode* node, gconstpointer document, gconstpointer json) {
    using Kind = corvane::brennic::JsonDocument::Kind;
    // Follows the same steps as real_load on the other JSON representation, so a change to what a
    // line stores belongs in both, and in real_write.
    const auto& doc = corvane::model::document_of(document);
    const auto& object = corvane::model::value_of(json);
    corvane::brennic::deserialize(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER(node), doc, object,
                                  G_OBJECT(node));
    const auto* member = doc.member(object, "points");
    if (member && member->kind == Kind::String) load_points(node, member->string);
    const auto* style = doc.member(object, "style");
    if (style && style->kind == Kind::Object)
        corvane::model::style_load(corvane_interface_model_node_get_style(node), doc, *style);
}

}  // namespace

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_MODEL_LINE(object));
    switch (id) {
    case PROP_ARROW_BEGIN: g_value_set_enum(value, d->arrow_begin); break;
    case PROP_ARROW_END: g_value_set_enum(value, d->arrow_end); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_MODEL_LINE(object);
    switch (id) {
    case PROP_ARROW_BEGIN:
        // Goes through the public setter, which skips equal values and sends the notification.
        corvane_interface_model_line_set_arrow_begin(self, CorvaneInterfaceModelArrowKind(g_value_get_enum(value)));
        break;
    case PROP_ARROW_END:
        corvane_interface_model_line_set_arrow_end(self, CorvaneInterfaceModelArrowKind(g_value_get_enum(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void finalize(GObject* object) {
    // GObject releases private memory without running C++ destructors, so the vector would leak
    // its points if it were not destroyed here.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_LINE(object)));
    G_OBJECT_CLASS(corvane_interface_model_line_parent_class)->finalize(object);
}

static void corvane_interface_model_line_class_init(CorvaneInterfaceModelLineClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(klass);
    node_class->initialize = real_initialize;
    node_class->draw_content = real_draw_content;
    node_class->is_contain_pointer = real_is_contain_pointer;
    node_class->get_size_direction = real_get_size_direction;
    node_class->is_landed_bounds = real_is_landed_bounds;
    node_class->resize = real_resize;
    node_class->move = real_move;
    node_class->load = real_load;
    node_class->load_document = real_load_document;
    node_class->write = real_write;
    // With explicit notify, g_object_set does not notify by itself; listeners hear only from the
    // setters, and only on a real change.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_ARROW_BEGIN] =
        g_param_spec_enum("arrow-begin", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_ARROW_KIND, 0, rw);
    props[PROP_ARROW_END] =
        g_param_spec_enum("arrow-end", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_ARROW_KIND, 0, rw);
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_model_line_init(CorvaneInterfaceModelLine* self) {
    // Must come before anything touches the points, because GObject hands over zeroed memory in
    // which no constructor has run.
    corvane::priv_construct(priv(self));
    auto style = corvane::adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_line_style_new()));
    // Puts a line style in place of the node's own, so that a later load fills the line style.
    corvane_interface_model_node_set_style(NODE(self), style.get());
}

CorvaneInterfaceModelLine* corvane_interface_model_line_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_LINE(corvane_interface_model_node_construct(object_type));
}

CorvaneInterfaceModelLine* corvane_interface_model_line_new(void) {
    return corvane_interface_model_line_construct(CORVANE_INTERFACE_MODEL_TYPE_LINE);
}

// Returns a copy that the caller releases with g_free. Without points the result is NULL and count
// is still set to 0; if the type check fails, count is left untouched.
CorvaneInterfaceModelLinePoint* corvane_interface_model_line_get_points(CorvaneInterfaceModelLine* self, gint* count) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE(self), nullptr);
    const auto& points = priv(self)->points;
    if (count) *count = gint(points.size());
    if (points.empty()) return nullptr;
    return static_cast<Point*>(g_memdup2(points.data(), points.size() * sizeof(Point)));
}

void corvane_interface_model_line_append_point(CorvaneInterfaceModelLine* self, gdouble x, gdouble y) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE(self));
    // Adds the end of a new last segment; equal points are accepted, and segment_hit handles the
    // zero length.
    priv(self)->points.push_back({x, y});
}

void corvane_interface_model_line_insert_point(CorvaneInterfaceModelLine* self, gdouble x, gdouble y) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE(self));
    // A pointer that is on no segment leaves the line unchanged.
    const int i = segment_under(self, x, y);
    if (i < 0) return;
    auto& points = priv(self)->points;
    // The first segment begins at the node's start, which is not in the vector. Both ends are
    // copied, so the insertion cannot invalidate them.
    const Point a = i == 0 ? start_of(NODE(self)) : points[size_t(i) - 1];
    const Point b = points[size_t(i)];
    Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // A straight segment from (0,0) to (100,40) gets (50,20). On a curve the new point sits 30 to
    // the left of the segment's end instead: an end at (200,200) gives (170,200).
    if (corvane_interface_model_node_get_kind(NODE(self)) == CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE) mid = {b.x - 30, b.y};
    points.insert(points.begin() + i, mid);
}

// Generates a getter and setter pair; name must match both the private field and the function
// suffix. The setter returns early on an equal value, so no notification is sent without a change.
#define ARROW_PROPERTY(name, PROP)                                                                         \
    CorvaneInterfaceModelArrowKind corvane_interface_model_line_get_##name(CorvaneInterfaceModelLine* self) { \
        g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE(self), CORVANE_INTERFACE_MODEL_ARROW_KIND_OPEN); \
        return CorvaneInterfaceModelArrowKind(priv(self)->name);                                           \
    }                                                                                                      \
    void corvane_interface_model_line_set_##name(CorvaneInterfaceModelLine* self,                          \
                                                 CorvaneInterfaceModelArrowKind value) {                   \
        g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE(self));                                           \
        if (priv(self)->name == int(value)) return;                                                        \
        priv(self)->name = int(value);                                                                     \
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP]);                                             \
    }
ARROW_PROPERTY(arrow_begin, PROP_ARROW_BEGIN)
ARROW_PROPERTY(arrow_end, PROP_ARROW_END)
