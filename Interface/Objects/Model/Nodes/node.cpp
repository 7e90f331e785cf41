/*
 * Implements the base element of a diagram: its stored properties, its default behaviour on the
 * canvas, and its reading and writing as JSON. The public functions check their arguments and then
 * go through the class's function table, which class_init fills with the real_ defaults and a
 * derived class may overwrite. Changes to properties end in setters that compare, store and
 * notify, whether they come from g_object_set, a move, a resize or initialize. A node has to be
 * initialized with a canvas before redraw and get_canvas have one to work with. Loading runs in
 * two parallel forms, from a json-glib tree or from a JsonDocument, and both finish in the same
 * last step.
 */
#include "Interface/Objects/Model/Nodes/node.hpp"

#include <string>

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/layer.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/relation.hpp"
#include "Interface/Objects/Model/Nodes/shape.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Interface/Objects/Model/Nodes/text.hpp"
#include "Interface/Objects/Model/Nodes/view.hpp"

using corvane::Ref;

// Counts up once for each node constructed, including nodes that are about to be loaded and may
// then take another id. set_id does not move it, so an id given that way can equal one handed out
// later unless the counter is raised too. The increment is a plain one, with no locking.
gint corvane_interface_model_node_s_node_id = 1;

// PROP_0 only takes up the value 0, because GObject property ids start at 1. N_PROPS must stay
// last: it sizes props and is the count passed to g_object_class_install_properties.
enum {
    PROP_0,
    PROP_ID,
    PROP_STYLE,
    PROP_KIND,
    PROP_MODE,
    PROP_NAME,
    PROP_COMMENT,
    PROP_ZINDEX,
    PROP_LEFT,
    PROP_TOP,
    PROP_WIDTH,
    PROP_HEIGHT,
    PROP_FOLDED,
    PROP_LOADED,
    N_PROPS
};
// Filled in class_init and used by the setters to notify by spec, which spares a lookup by name.
// Entry 0 stays null.
static GParamSpec* props[N_PROPS];

enum { SIGNAL_MOVED, SIGNAL_RESIZED, N_SIGNALS };
static guint signals[N_SIGNALS];

// Has members with C++ constructors and destructors, so the zeroed memory GObject provides must be
// constructed in init and destroyed in finalize. The initial values here are what a new node
// really starts with; keep them equal to the defaults declared in class_init, such as 50 for
// zindex.
struct CorvaneInterfaceModelNodePrivate {
    int id = 0;
    // Empty until a style is set or style_of first needs one, so read it through style_of and not
    // directly.
    Ref<CorvaneInterfaceModelStyle> style;
    // A plain int, as g_value_set_enum takes it; the typed getter casts it back to the enum.
    int kind = 0;
    guint mode = CORVANE_INTERFACE_MODEL_NODE_MODE_NONE;
    std::string name;
    std::string comment;
    int zindex = 50;
    double left = 0, top = 0, width = 0, height = 0;
    bool folded = false, loaded = false;
    // Held weakly, through the link all nodes on the canvas share: an inspector may keep a node
    // after its diagram is gone.
    CanvasLink* canvas = nullptr;
};

namespace {
// The library's members of every property but "mode": selection, hover and editing are what the
// user is doing on the canvas, not part of the model, so a file (or a copied node) never holds them.
void serialize_without_mode(CorvaneBrennicContractsSerializationIJsonSerializer*, JsonBuilder* builder, GObject* object) {
    corvane::brennic::JsonBuilderSink sink(builder);
    corvane::brennic::write_stored(object, sink, "mode");
}
}  // namespace

static void serializer_init(CorvaneBrennicContractsSerializationIJsonSerializerInterface* iface) {
    // Replaces one slot only, so reading still goes through what the interface set up itself. That
    // is why a "mode" found in a file can reach the node, and why finish_load resets it.
    iface->serialize = serialize_without_mode;
}

// Derived node classes inherit the serializer interface together with this override, unless they
// implement it again.
G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceModelNode, corvane_interface_model_node, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceModelNode)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_TYPE_IJSON_SERIALIZER,
                                              serializer_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelNode, corvane_interface_model_node)

#define D(obj) priv(CORVANE_INTERFACE_MODEL_NODE(obj))
#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(self), v)
#define KLASS(self) CORVANE_INTERFACE_MODEL_NODE_GET_CLASS(self)

namespace {

// The pointer is cleared after the release so that initialize followed by finalize, or by another
// initialize, cannot release one link twice. On a first initialize the link is still null and is
// passed on as such.
void forget_canvas(CorvaneInterfaceModelNodePrivate* d) {
    corvane::model::release_canvas_link(d->canvas);
    d->canvas = nullptr;
}

// The node's style, the plain one made first if its class set none (during construction).
CorvaneInterfaceModelStyle* style_of(CorvaneInterfaceModelNode* self) {
    // A reference to the field, not a copy, so the assignment below stores the new style in the
    // node. The pointer returned is borrowed, and making the style this way sends no "style"
    // notification.
    auto& style = priv(self)->style;
    if (!style) style = corvane::adopt(corvane_interface_model_style_new());
    return style.get();
}

// Within 4 units of an edge on either side, both ends included, so a handle reaches slightly
// outside the node. For an edge at 100, the values 96 to 104 match.
bool near(double a, double edge) { return edge - 4 <= a && a <= edge + 4; }
// The strict counterpart of near: more than 4 units inside both edges, so no value is near an edge
// and between the two at once. With edges 0 and 100, 4 is near and 5 is between. When the edges
// are 8 or less apart nothing is between them, and only corners can be grabbed.
bool between(double a, double low, double high) { return low + 4 < a && a < high - 4; }

// May be called again: the old link is dropped before the new one is taken. The link comes first,
// so that handlers of the notifications sent by the geometry setters already find the new canvas
// through get_canvas. The starting size is 200 by 230 with (x, y) as the top left corner; a class
// that wants another size sets it after this has run.
void real_initialize(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelCanvas* canvas, double x, double y) {
    auto* d = priv(self);
    forget_canvas(d);
    d->canvas = corvane::model::link_canvas(GTK_WIDGET(canvas));
    corvane_interface_model_style_initialize(style_of(self), canvas);
    corvane_interface_model_node_set_left(self, x);
    corvane_interface_model_node_set_top(self, y);
    corvane_interface_model_node_set_width(self, 200);
    corvane_interface_model_node_set_height(self, 230);
}

// The look is left wholly to the style, which receives the node as well as the position. The
// position comes from the caller and is not read from left and top here.
void real_draw(CorvaneInterfaceModelNode* self, cairo_t* ctx, double x, double y) {
    corvane_interface_model_style_draw(style_of(self), ctx, self, x, y);
}

// A plain node has no content of its own. The empty function keeps the slot filled, so a derived
// class can chain up to it.
void real_draw_content(CorvaneInterfaceModelNode*, cairo_t*, double, double) {}

// All four borders count as inside: with left 10 and width 200, both x = 10 and x = 210 are hits.
gboolean real_is_contain_pointer(CorvaneInterfaceModelNode* self, double x, double y) {
    auto* d = priv(self);
    return d->left <= x && x <= d->left + d->width && d->top <= y && y <= d->top + d->height;
}

// True only when the whole node lies within the rectangle; an overlap is not enough, while
// touching borders are accepted. The corners must be given in order, x1 <= x2 and y1 <= y2, since
// a node of positive size never fits between swapped ones.
gboolean real_is_landed_bounds(CorvaneInterfaceModelNode* self, double x1, double y1, double x2, double y2) {
    auto* d = priv(self);
    return x1 <= d->left && d->left + d->width <= x2 && y1 <= d->top && d->top + d->height <= y2;
}

// Finds which handle lies under the point. A node at (100, 100) of 200 by 230 has its right edge
// at 300 and its bottom at 330: (302, 215) gives RIGHT, (298, 327) gives BOTTOM_RIGHT and (200,
// 215), in the middle, gives UNKNOWN. On a very small node several corners can match, and the
// first test to succeed wins, beginning with the top left.
CorvaneInterfaceModelSizeDirection real_get_size_direction(CorvaneInterfaceModelNode* self, double x, double y) {
    auto* d = priv(self);
    const double l = d->left, t = d->top, r = d->left + d->width, b = d->top + d->height;
    if (near(x, l) && near(y, t)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_LEFT;
    if (between(x, l, r) && near(y, t)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP;
    if (near(x, r) && near(y, t)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_RIGHT;
    if (near(x, r) && between(y, t, b)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_RIGHT;
    if (near(x, r) && near(y, b)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_RIGHT;
    if (between(x, l, r) && near(y, b)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM;
    if (near(x, l) && near(y, b)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_LEFT;
    if (near(x, l) && between(y, t, b)) return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_LEFT;
    return CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN;
}

// Uses only the deltas; the pointer position and the last flag are in the signature for classes
// that need them. A delta of 0 leaves that coordinate equal, so its setter sends no notification.
void real_move(CorvaneInterfaceModelNode* self, double, double, double dx, double dy, gboolean) {
    auto* d = priv(self);
    corvane_interface_model_node_set_left(self, d->left + dx);
    corvane_interface_model_node_set_top(self, d->top + dy);
}

// Dragging a left or top handle moves that edge and takes the same amount off the size, so the
// opposite edge stays put. With left 100 and width 200, LEFT with dx 10 gives left 110 and width
// 190: the right edge is still 300. Right and bottom handles change the size only.
void real_resize(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelSizeDirection direction, double dx, double dy) {
    auto* d = priv(self);
    // The four values are worked out in local copies before a setter runs, so a handler reacting
    // to the first notification cannot disturb the remaining sums. Such a handler does see the
    // node half updated.
    double l = d->left, t = d->top, w = d->width, h = d->height;
    switch (direction) {
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_LEFT: l += dx; t += dy; w -= dx; h -= dy; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP: t += dy; h -= dy; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_TOP_RIGHT: t += dy; w += dx; h -= dy; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_RIGHT: w += dx; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_RIGHT: w += dx; h += dy; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM: h += dy; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_BOTTOM_LEFT: l += dx; w -= dx; h += dy; break;
    case CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_LEFT: l += dx; w -= dx; break;
    // For UNKNOWN the node is left as it is and nothing is notified.
    default: return;
    }
    corvane_interface_model_node_set_left(self, l);
    corvane_interface_model_node_set_top(self, t);
    corvane_interface_model_node_set_width(self, w);
    corvane_interface_model_node_set_height(self, h);
}

// Forms a pair with real_load_document: a class that replaces one has to replace the other, or
// load_document refuses to work for it.
void real_load(CorvaneInterfaceModelNode* self, JsonObject* json) { corvane::model::load_node(self, json); }

void real_load_document(CorvaneInterfaceModelNode* self, gconstpointer document, gconstpointer json) {
    corvane::model::load_node_document(self, corvane::model::document_of(document), corvane::model::value_of(json));
}

// Opens and closes the object itself, so a class with members of its own cannot chain up to add
// them. It writes a whole object instead, and can start it with write_properties. The "style" name
// must match the one that load_node and load_node_document look up.
void real_write(CorvaneInterfaceModelNode* self, gpointer sink) {
    auto& out = *static_cast<corvane::brennic::JsonSink*>(sink);
    out.begin_object();
    corvane::model::write_properties(self, out);
    out.member("style");
    corvane::model::write_style(style_of(self), out);
    out.end_object();
}

}  // namespace

// Reads the fields directly, except for the style, which may have to be made first.
static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = D(object);
    switch (id) {
    case PROP_ID: g_value_set_int(value, d->id); break;
    case PROP_STYLE: g_value_set_object(value, style_of(CORVANE_INTERFACE_MODEL_NODE(object))); break;
    case PROP_KIND: g_value_set_enum(value, d->kind); break;
    case PROP_MODE: g_value_set_flags(value, d->mode); break;
    case PROP_NAME: g_value_set_string(value, d->name.c_str()); break;
    case PROP_COMMENT: g_value_set_string(value, d->comment.c_str()); break;
    case PROP_ZINDEX: g_value_set_int(value, d->zindex); break;
    case PROP_LEFT: g_value_set_double(value, d->left); break;
    case PROP_TOP: g_value_set_double(value, d->top); break;
    case PROP_WIDTH: g_value_set_double(value, d->width); break;
    case PROP_HEIGHT: g_value_set_double(value, d->height); break;
    case PROP_FOLDED: g_value_set_boolean(value, d->folded); break;
    case PROP_LOADED: g_value_set_boolean(value, d->loaded); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// Goes through the public setters so that their comparison and notification also apply to
// g_object_set and to generic loading.
static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_MODEL_NODE(object);
    switch (id) {
    case PROP_ID: corvane_interface_model_node_set_id(self, g_value_get_int(value)); break;
    case PROP_STYLE:
        // A null object passes the cast but is refused by set_style with a critical warning, so
        // the node keeps the style it has.
        corvane_interface_model_node_set_style(self, CORVANE_INTERFACE_MODEL_STYLE(g_value_get_object(value)));
        break;
    case PROP_KIND:
        corvane_interface_model_node_set_kind(self, CorvaneInterfaceModelNodeKind(g_value_get_enum(value)));
        break;
    case PROP_MODE:
        corvane_interface_model_node_set_mode(self, CorvaneInterfaceModelNodeMode(g_value_get_flags(value)));
        break;
    case PROP_NAME: corvane_interface_model_node_set_name(self, g_value_get_string(value)); break;
    case PROP_COMMENT: corvane_interface_model_node_set_comment(self, g_value_get_string(value)); break;
    case PROP_ZINDEX: corvane_interface_model_node_set_zindex(self, g_value_get_int(value)); break;
    case PROP_LEFT: corvane_interface_model_node_set_left(self, g_value_get_double(value)); break;
    case PROP_TOP: corvane_interface_model_node_set_top(self, g_value_get_double(value)); break;
    case PROP_WIDTH: corvane_interface_model_node_set_width(self, g_value_get_double(value)); break;
    case PROP_HEIGHT: corvane_interface_model_node_set_height(self, g_value_get_double(value)); break;
    case PROP_FOLDED: corvane_interface_model_node_set_folded(self, g_value_get_boolean(value)); break;
    case PROP_LOADED: corvane_interface_model_node_set_loaded(self, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void constructed(GObject* object) {
    G_OBJECT_CLASS(corvane_interface_model_node_parent_class)->constructed(object);
    // Instance initialisers of derived classes have run by now, so a plain style is made only if
    // none of them set one.
    style_of(CORVANE_INTERFACE_MODEL_NODE(object));
}

// The order matters: the link is a raw pointer that the private struct's destructor would not
// release, and it lives in that struct, so it has to go before priv_destroy. The parent is called
// last.
static void finalize(GObject* object) {
    auto* d = D(object);
    forget_canvas(d);
    corvane::priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_model_node_parent_class)->finalize(object);
}

// Derived classes start with a copy of this table and overwrite single slots, so what is set here
// is the behaviour they inherit.
static void corvane_interface_model_node_class_init(CorvaneInterfaceModelNodeClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    object_class->constructed = constructed;
    klass->initialize = real_initialize;
    klass->draw = real_draw;
    klass->draw_content = real_draw_content;
    klass->is_contain_pointer = real_is_contain_pointer;
    klass->is_landed_bounds = real_is_landed_bounds;
    klass->get_size_direction = real_get_size_direction;
    klass->move = real_move;
    klass->resize = real_resize;
    klass->load = real_load;
    klass->load_document = real_load_document;
    klass->write = real_write;
    // Explicit notify leaves notification to the setters; without it, g_object_set would also
    // announce values that did not change. Static strings keeps GLib from copying the names, which
    // are literals.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // None of these is a construct property, so the defaults given here are not applied to a new
    // node. They only describe it, and the field initialisers do the work.
    props[PROP_ID] = g_param_spec_int("id", nullptr, nullptr, G_MININT, G_MAXINT, 0, rw);
    props[PROP_STYLE] = g_param_spec_object("style", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_STYLE, rw);
    // g_param_spec_enum rejects a default that is not a member of the enum, so the kind enum has
    // to keep a member with value 0.
    props[PROP_KIND] = g_param_spec_enum("kind", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_NODE_KIND, 0, rw);
    props[PROP_MODE] = g_param_spec_flags("mode", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_NODE_MODE,
                                          CORVANE_INTERFACE_MODEL_NODE_MODE_NONE, rw);
    props[PROP_NAME] = g_param_spec_string("name", nullptr, nullptr, "", rw);
    props[PROP_COMMENT] = g_param_spec_string("comment", nullptr, nullptr, "", rw);
    props[PROP_ZINDEX] = g_param_spec_int("zindex", nullptr, nullptr, G_MININT, G_MAXINT, 50, rw);
    props[PROP_LEFT] = g_param_spec_double("left", nullptr, nullptr, -G_MAXDOUBLE, G_MAXDOUBLE, 0, rw);
    props[PROP_TOP] = g_param_spec_double("top", nullptr, nullptr, -G_MAXDOUBLE, G_MAXDOUBLE, 0, rw);
    props[PROP_WIDTH] = g_param_spec_double("width", nullptr, nullptr, -G_MAXDOUBLE, G_MAXDOUBLE, 0, rw);
    props[PROP_HEIGHT] = g_param_spec_double("height", nullptr, nullptr, -G_MAXDOUBLE, G_MAXDOUBLE, 0, rw);
    props[PROP_FOLDED] = g_param_spec_boolean("folded", nullptr, nullptr, FALSE, rw);
    props[PROP_LOADED] = g_param_spec_boolean("loaded", nullptr, nullptr, FALSE, rw);
    g_object_class_install_properties(object_class, N_PROPS, props);
    for (const char* name : {"moved", "resized"}) {
        // Both signals have the same shape: two doubles, no return value, and a class offset of 0,
        // which means that no slot of the class table is run as default handler.
        signals[g_str_equal(name, "moved") ? SIGNAL_MOVED : SIGNAL_RESIZED] =
            g_signal_new(name, G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                         G_TYPE_NONE, 2, G_TYPE_DOUBLE, G_TYPE_DOUBLE);
    }
}

// The base initialiser runs before those of derived classes, so they may already use the setters.
static void corvane_interface_model_node_init(CorvaneInterfaceModelNode* self) {
    // Must come before any field is touched, since until then the strings and the style reference
    // are only zeroed memory.
    auto* d = corvane::priv_construct(priv(self));
    // Post-increment: the first node gets 1 and leaves 2 for the next.
    d->id = corvane_interface_model_node_s_node_id++;
    // The plain style is made when construction is over (see constructed) unless the node's class
    // set one of its own meanwhile, as most do: a model of a thousand nodes made a thousand styles
    // only to drop them.
}


// For derived constructors, which pass their own type; it must be the node type or derive from it,
// or the cast warns.
CorvaneInterfaceModelNode* corvane_interface_model_node_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_NODE(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelNode* corvane_interface_model_node_new(void) {
    return corvane_interface_model_node_construct(CORVANE_INTERFACE_MODEL_TYPE_NODE);
}

// This and the operations after it follow one pattern: check the arguments, then call the slot of
// the object's actual class. A slot that a class has set to null makes the operation do nothing or
// return the neutral value.
void corvane_interface_model_node_initialize(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelCanvas* canvas,
                                             gdouble x, gdouble y) {
    CHECK(self);
    // Only checks for a widget, which is all that the link to the canvas takes.
    g_return_if_fail(GTK_IS_WIDGET(canvas));
    if (KLASS(self)->initialize) KLASS(self)->initialize(self, canvas, x, y);
}

void corvane_interface_model_node_draw(CorvaneInterfaceModelNode* self, cairo_t* ctx, gdouble x, gdouble y) {
    CHECK(self);
    g_return_if_fail(ctx != NULL);
    if (KLASS(self)->draw) KLASS(self)->draw(self, ctx, x, y);
}

void corvane_interface_model_node_draw_content(CorvaneInterfaceModelNode* self, cairo_t* ctx, gdouble x, gdouble y) {
    CHECK(self);
    g_return_if_fail(ctx != NULL);
    if (KLASS(self)->draw_content) KLASS(self)->draw_content(self, ctx, x, y);
}

gboolean corvane_interface_model_node_is_contain_pointer(CorvaneInterfaceModelNode* self, gdouble x, gdouble y) {
    CHECK_VAL(self, FALSE);
    return KLASS(self)->is_contain_pointer ? KLASS(self)->is_contain_pointer(self, x, y) : FALSE;
}

gboolean corvane_interface_model_node_is_landed_bounds(CorvaneInterfaceModelNode* self, gdouble x1, gdouble y1,
                                                       gdouble x2, gdouble y2) {
    CHECK_VAL(self, FALSE);
    return KLASS(self)->is_landed_bounds ? KLASS(self)->is_landed_bounds(self, x1, y1, x2, y2) : FALSE;
}

CorvaneInterfaceModelSizeDirection corvane_interface_model_node_get_size_direction(CorvaneInterfaceModelNode* self,
                                                                                   gdouble x, gdouble y) {
    CHECK_VAL(self, CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN);
    return KLASS(self)->get_size_direction ? KLASS(self)->get_size_direction(self, x, y)
                                           : CORVANE_INTERFACE_MODEL_SIZE_DIRECTION_UNKNOWN;
}

void corvane_interface_model_node_move(CorvaneInterfaceModelNode* self, gdouble x, gdouble y, gdouble dx, gdouble dy,
                                       gboolean all) {
    CHECK(self);
    if (KLASS(self)->move) KLASS(self)->move(self, x, y, dx, dy, all);
}

void corvane_interface_model_node_resize(CorvaneInterfaceModelNode* self,
                                         CorvaneInterfaceModelSizeDirection direction, gdouble dx, gdouble dy) {
    CHECK(self);
    if (KLASS(self)->resize) KLASS(self)->resize(self, direction, dx, dy);
}

namespace {
// What a node is once read, whatever its class read: idle on the canvas (a file from an older
// version may still name a mode), and its text laid out in the font it was saved with.
void finish_load(CorvaneInterfaceModelNode* self) {
    // Runs after the class's own reading, so it overrules a mode that came from the data. A node
    // that is idle already sends no notification.
    corvane_interface_model_node_set_mode(self, CORVANE_INTERFACE_MODEL_NODE_MODE_NONE);
    if (auto* style = style_of(self)) corvane_interface_model_style_apply_font(style);
}
}  // namespace

// The last step runs here and not in the class function, so a class that replaces load without
// chaining up still ends idle with its font applied.
void corvane_interface_model_node_load(CorvaneInterfaceModelNode* self, JsonObject* json) {
    CHECK(self);
    g_return_if_fail(json != NULL);
    if (KLASS(self)->load) KLASS(self)->load(self, json);
    finish_load(self);
}

// On a false result the node has not been touched, so the caller can still build a json-glib tree
// and use load instead. A value that is not an object also gives false, with a critical warning.
bool corvane::model::load_document(CorvaneInterfaceModelNode* self, const corvane::brennic::JsonDocument& document,
                                   const corvane::brennic::JsonDocument::Value& json) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(self), false);
    g_return_val_if_fail(json.kind == corvane::brennic::JsonDocument::Kind::Object, false);
    // The class that set `load` last must have set `load_document` as well: a class that replaces
    // only `load` reads json-glib trees.
    auto* klass = KLASS(self);
    // Climbs from the object's class to the one whose load differs from its parent's, which is the
    // class that set it last. Say A replaces only load and B derives from A changing neither: B
    // has the same load as A, so the walk moves up; A differs from the node class in load but not
    // in load_document, so the result is false. Had A set both, the loop would break and B would
    // use the function it inherited from A.
    for (auto* c = klass;;) {
        auto* parent = static_cast<CorvaneInterfaceModelNodeClass*>(g_type_class_peek_parent(c));
        // The parent of the node class is GObjectClass, which has no load slot. This test must
        // come before the comparison, or it would read past the end of that smaller struct.
        const bool node_parent = parent && g_type_is_a(G_TYPE_FROM_CLASS(parent), CORVANE_INTERFACE_MODEL_TYPE_NODE);
        if (!node_parent || c->load != parent->load) {
            // The base node class reaches this point without a node parent to compare with; it
            // sets both slots itself, so it goes straight to the break.
            if (node_parent && c->load_document == parent->load_document) return false;
            break;
        }
        c = parent;
    }
    if (!klass->load_document) return false;
    // The addresses are passed untyped because the class table is plain C; document_of and
    // value_of turn them back, so the types must match theirs exactly.
    klass->load_document(self, &document, &json);
    finish_load(self);
    return true;
}

// Shares the path of write_node, so a builder and a text sink receive the same members in the same
// order.
void corvane_interface_model_node_save(CorvaneInterfaceModelNode* self, JsonBuilder* builder) {
    CHECK(self);
    g_return_if_fail(JSON_IS_BUILDER(builder));
    corvane::brennic::JsonBuilderSink sink(builder);
    corvane::model::write_node(self, sink);
}

void corvane::model::write_node(CorvaneInterfaceModelNode* self, corvane::brennic::JsonSink& sink) {
    CHECK(self);
    // The argument is typed as the base JsonSink, so the untyped pointer holds precisely what
    // real_write casts back to. An override must cast to JsonSink* too, not to a concrete sink.
    if (KLASS(self)->write) KLASS(self)->write(self, &sink);
}

void corvane::model::write_properties(CorvaneInterfaceModelNode* self, corvane::brennic::JsonSink& sink) {
    CHECK(self);
    // Leaves out the same property as serialize_without_mode; change the two together, or saved
    // files and serialized nodes will differ.
    corvane::brennic::write_stored(G_OBJECT(self), sink, "mode");
}

// Only queues the drawing, so several changes in a row can end in one repaint.
void corvane_interface_model_node_redraw(CorvaneInterfaceModelNode* self) {
    CHECK(self);
    if (GtkWidget* canvas = corvane::model::linked_canvas(priv(self)->canvas)) gtk_widget_queue_draw(canvas);
}

CorvaneInterfaceModelCanvas* corvane_interface_model_node_get_canvas(CorvaneInterfaceModelNode* self) {
    CHECK_VAL(self, nullptr);
    // Undoes the GTK_WIDGET cast of real_initialize; GObject casts keep the address, so this is
    // the pointer that was passed in.
    return reinterpret_cast<CorvaneInterfaceModelCanvas*>(corvane::model::linked_canvas(priv(self)->canvas));
}

// Classes that stand for a single kind are returned at once, and their kind is left to their own
// constructors. Lines and shapes each serve several kinds, so they go on to set_kind below, as
// does the plain node used for a kind that nothing else matches.
CorvaneInterfaceModelNode* corvane_interface_model_node_factory_model(CorvaneInterfaceModelNodeKind kind) {
    CorvaneInterfaceModelNode* node = nullptr;
    switch (int(kind)) {
    case CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE: return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_table_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW: return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_view_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION:
        return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_relation_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE: return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_note_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE: return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_image_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER: return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_layer_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT: return CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_text_new());
    case CORVANE_INTERFACE_MODEL_NODE_KIND_HORIZONTAL:
    case CORVANE_INTERFACE_MODEL_NODE_KIND_VERTICAL:
    case CORVANE_INTERFACE_MODEL_NODE_KIND_CURVE:
        node = CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_line_new());
        break;
    default:
        // Relies on the shape kinds lying together in the enum from RECTANGLE to BUBBLE. A new
        // shape kind belongs inside that range, or it becomes a plain node.
        if (kind >= CORVANE_INTERFACE_MODEL_NODE_KIND_RECTANGLE && kind <= CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE)
            node = CORVANE_INTERFACE_MODEL_NODE(corvane_interface_model_shape_new());
        else
            node = corvane_interface_model_node_new();
        break;
    }
    corvane_interface_model_node_set_kind(node, kind);
    return node;
}

// Both branches return a newly allocated string, which the caller releases with g_free.
gchar* corvane_interface_model_node_factory_cursor(CorvaneInterfaceModelNodeKind kind) {
    // Takes TABLE as the lowest and BUBBLE as the highest kind, so a kind added after BUBBLE would
    // get the general cursor.
    if (kind < CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE || kind > CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE)
        return g_strdup("corvane-model-diagram");
    corvane::CString nick(corvane_interface_model_node_kind_to_string(kind));
    return g_strconcat("corvane-model-", nick.get(), nullptr);
}

// The new value is converted to the field's type before it is compared. Setting folded to 5 on a
// folded node therefore changes nothing, and the getter returns 1, because the field is a bool.
// When the type check fails, the getter returns the type's zero value.
#define SIMPLE_PROPERTY(name, type, field, PROP)                                                         \
    type corvane_interface_model_node_get_##name(CorvaneInterfaceModelNode* self) {                     \
        CHECK_VAL(self, type());                                                                         \
        return type(priv(self)->field);                                                                  \
    }                                                                                                    \
    void corvane_interface_model_node_set_##name(CorvaneInterfaceModelNode* self, type value) {         \
        CHECK(self);                                                                                     \
        auto* d = priv(self);                                                                            \
        if (d->field == decltype(d->field)(value)) return;                                               \
        d->field = decltype(d->field)(value);                                                            \
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP]);                                           \
    }
// The setters made from this macro store and notify but do not queue a redraw themselves.
SIMPLE_PROPERTY(id, gint, id, PROP_ID)
SIMPLE_PROPERTY(kind, CorvaneInterfaceModelNodeKind, kind, PROP_KIND)
SIMPLE_PROPERTY(mode, CorvaneInterfaceModelNodeMode, mode, PROP_MODE)
SIMPLE_PROPERTY(zindex, gint, zindex, PROP_ZINDEX)
SIMPLE_PROPERTY(left, gdouble, left, PROP_LEFT)
SIMPLE_PROPERTY(top, gdouble, top, PROP_TOP)
SIMPLE_PROPERTY(width, gdouble, width, PROP_WIDTH)
SIMPLE_PROPERTY(height, gdouble, height, PROP_HEIGHT)
SIMPLE_PROPERTY(folded, gboolean, folded, PROP_FOLDED)
SIMPLE_PROPERTY(loaded, gboolean, loaded, PROP_LOADED)

#define STRING_PROPERTY(name, PROP)                                                                      \
    const gchar* corvane_interface_model_node_get_##name(CorvaneInterfaceModelNode* self) {             \
        CHECK_VAL(self, nullptr);                                                                        \
        return priv(self)->name.c_str();                                                                 \
    }                                                                                                    \
    void corvane_interface_model_node_set_##name(CorvaneInterfaceModelNode* self, const gchar* value) { \
        CHECK(self);                                                                                     \
        const char* v = value ? value : "";                                                              \
        if (priv(self)->name == v) return;                                                               \
        priv(self)->name = v;                                                                            \
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP]);                                           \
    }
STRING_PROPERTY(name, PROP_NAME)
STRING_PROPERTY(comment, PROP_COMMENT)

CorvaneInterfaceModelStyle* corvane_interface_model_node_get_style(CorvaneInterfaceModelNode* self) {
    // The reference stays with the node. Calling this during construction makes the plain style if
    // none is set yet, so a class with a style of its own should set it first.
    CHECK_VAL(self, nullptr);
    return style_of(self);
}

// The node keeps its own reference to the value, and null is refused, so a style once present is
// never taken away. The canvas is not passed on here: real_initialize gives it only to the style
// held at that moment.
void corvane_interface_model_node_set_style(CorvaneInterfaceModelNode* self, CorvaneInterfaceModelStyle* value) {
    CHECK(self);
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_STYLE(value));
    if (priv(self)->style.get() == value) return;
    priv(self)->style = corvane::retain(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_STYLE]);
}

// Reads the members into the properties first and then the style. The style is loaded into the
// object the node already has, so pointers to it stay valid.
void corvane::model::load_node_document(CorvaneInterfaceModelNode* self, const corvane::brennic::JsonDocument& doc,
                                        const corvane::brennic::JsonDocument::Value& object) {
    corvane::brennic::deserialize(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER(self), doc, object,
                                  G_OBJECT(self));
    // Without a "style" member, or with one that is not an object, the current style stays as it
    // is.
    const auto* style = doc.member(object, "style");
    if (style && style->kind == corvane::brennic::JsonDocument::Kind::Object)
        corvane::model::style_load(style_of(self), doc, *style);
}

// The json-glib twin of load_node_document. The two must read the same things, since either may be
// used for the same saved node.
void corvane::model::load_node(CorvaneInterfaceModelNode* self, JsonObject* json) {
    corvane_brennic_contracts_serialization_ijson_serializer_deserialize(
        CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER(self), json, G_OBJECT(self));
    JsonNode* style = json_object_get_member(json, "style");
    // The member may be missing, which gives a null pointer, or be a JSON null or a scalar, on
    // which json_node_get_object must not be called.
    if (style && JSON_NODE_HOLDS_OBJECT(style))
        corvane_interface_model_style_load(style_of(self), json_node_get_object(style));
}
