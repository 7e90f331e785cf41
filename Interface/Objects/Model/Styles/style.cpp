/*
 * Implements the base style of model nodes: its properties, its drawing steps, text measurement
 * and JSON form. Public functions check their arguments and call a class slot, so derived styles
 * change single steps while the sequence in the default draw stays. A style starts with usable
 * properties, but text can be measured only after initialize has given it a canvas and so a Pango
 * context. Font changes reach the text only through apply_font. Styles and nodes on one canvas
 * share a counted link to it, which lets them outlive the canvas.
 */
#include "Interface/Objects/Model/Styles/style.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/color_helper.hpp"
#include "Interface/Objects/Model/Nodes/node.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

using corvane::Ref;

// Property ids and indexes into `props` at once. GObject reserves id 0, hence the unused first
// entry, and N_PROPS has to stay last because it gives the array its size.
enum {
    PROP_0,
    PROP_PADDING,
    PROP_OPACITY,
    PROP_FILL_COLOR,
    PROP_LINE_DASH,
    PROP_LINE_WIDTH,
    PROP_LINE_COLOR,
    PROP_FONT_NAME,
    PROP_FONT_SIZE,
    PROP_FONT_COLOR,
    PROP_TEXT_LAYOUT,
    N_PROPS
};
// Filled in class_init. The setters notify through these entries, which spares a lookup by name.
static GParamSpec* props[N_PROPS];

// Holds C++ objects, while GObject only hands out zeroed memory: init constructs the struct and
// finalize destroys it explicitly. The defaults for padding, opacity, line width and font are
// repeated in the property specs in class_init and have to agree with them.
struct CorvaneInterfaceModelStylePrivate {
    int padding = 5;
    int opacity = 100;
    GdkRGBA fill{55 / 255.0, 131 / 255.0, 192 / 255.0, 1};
    Ref<CorvaneInterfaceModelLineDash> dash;
    int line_width = 2;
    GdkRGBA line{0, 0, 1, 1};
    std::string font_name = "Sans";
    int font_size = 11;
    GdkRGBA font{0, 0, 0, 1};
    // The layout is made when first asked for (a drawing, a measurement that needs it): opening a
    // model makes thousands of nodes, most of which are not drawn soon. `context` is the canvas's
    // Pango context it is made on, as gtk_widget_create_pango_layout makes it.
    Ref<PangoLayout> layout;
    // Null until the style is initialised, and that is how the measuring functions tell whether
    // they can work.
    Ref<PangoContext> context;
    // Owned here through a plain pointer: freed when initialize replaces it and in finalize. It
    // carries the font last applied, which can lag behind font_name and font_size.
    PangoFontDescription* description = nullptr;
    // The canvas, held weakly: nodes outlive a closed diagram in the inspector.
    struct CanvasLink* link = nullptr;
    // The last height measured: entities ask for the height of the same sample text several times
    // per frame. Valid for the same text, width limit, font and Pango context.
    struct {
        std::string text;
        int width = 0;
        int wrap = 0;
        guint context_serial = 0;
        guint font_serial = 0;
        // -1 means nothing is measured yet, as 0 is a possible height.
        int height = -1;
    } measured;
    // Raised whenever the font is applied again, which makes `measured` stale. It starts at 1, so
    // it differs from the 0 in an unused `measured`.
    guint font_serial = 1;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelStyle, corvane_interface_model_style, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelStyle, corvane_interface_model_style)

#define D(self) priv(CORVANE_INTERFACE_MODEL_STYLE(self))

namespace {

// Exact comparison on purpose: it decides whether a setter has anything to store and announce, so
// even a tiny difference counts as a change.
bool same_color(const GdkRGBA& a, const GdkRGBA& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

// A canvas as all the nodes and styles on it see it, cleared when the canvas goes (where a weak
// pointer is cleared). One weak reference per canvas instead of one per node and style: GObject
// keeps weak references in one array that grows and is searched one entry at a time, and a
// diagram holds thousands of nodes.
struct CanvasLink {
    // Null once the canvas is gone, while the link itself lives on until its last holder lets go.
    GtkWidget* canvas;
    int refs;  // the nodes' and styles', and the canvas's own while it lives
};

namespace {

// Gives back one reference. The link may be deleted here, so the caller must not touch it
// afterwards.
void release(CanvasLink* link) {
    if (--link->refs == 0) delete link;
}

GQuark link_quark() {
    static const GQuark quark = g_quark_from_static_string("corvane-model-style-canvas-link");
    return quark;
}

// Finds or makes the canvas's link and returns it with one reference for the caller, who has to
// release it. The first call creates the link with 1 for the canvas and raises it to 2; a second
// holder makes it 3. When the canvas goes it falls to 2, and the last holder's release deletes it.
CanvasLink* link_to(GtkWidget* canvas) {
    auto* link = static_cast<CanvasLink*>(g_object_get_qdata(G_OBJECT(canvas), link_quark()));
    if (!link) {
        link = new CanvasLink{canvas, 1};
        g_object_set_qdata(G_OBJECT(canvas), link_quark(), link);
        // Runs when the canvas is disposed. The canvas pointer is cleared before the release,
        // since the release may delete the link; the entry on the canvas is removed so that nobody
        // finds the old link there.
        g_object_weak_ref(G_OBJECT(canvas), [](gpointer data, GObject* gone) {
            auto* l = static_cast<CanvasLink*>(data);
            g_object_set_qdata(gone, link_quark(), nullptr);
            l->canvas = nullptr;
            release(l);
        }, link);
    }
    link->refs++;
    return link;
}

// Null in two cases: the style was never initialised, or its canvas has gone. Callers have to test
// for it on every use.
GtkWidget* canvas_of(const CorvaneInterfaceModelStylePrivate* d) { return d->link ? d->link->canvas : nullptr; }

// Can be called repeatedly, as the pointer is cleared after the release and a reference is never
// given back twice.
void forget_canvas(CorvaneInterfaceModelStylePrivate* d) {
    if (d->link) release(d->link);
    d->link = nullptr;
}

struct Box {
    double l, t, w, h;
};
Box box_of(CorvaneInterfaceModelNode* node) {
    return {corvane_interface_model_node_get_left(node), corvane_interface_model_node_get_top(node),
            corvane_interface_model_node_get_width(node), corvane_interface_model_node_get_height(node)};
}

// The style's layout, made on first use once the style is initialised; NULL before.
PangoLayout* layout_of(CorvaneInterfaceModelStylePrivate* d) {
    // Initialize sets the description before the context, so where there is a context there is a
    // description too.
    if (!d->layout && d->context) {
        d->layout = corvane::adopt(pango_layout_new(d->context.get()));
        // The layout takes a copy, so later changes to the description have to be set on it again,
        // as real_apply_font does.
        pango_layout_set_font_description(d->layout.get(), d->description);
    }
    return d->layout.get();
}

// Heights of texts as a fresh layout on a Pango context measures them, per font, kept with the
// context (its serial tells when fonts or resolution changed): every table of a model asks for
// the height of the same sample text in the same font while it is made.
struct Heights {
    guint serial = 0;
    struct Entry {
        std::string family;
        int size;
        std::string text;
        int height;
    };
    // Searched from the front. The list stays short because it is emptied at 64 entries and
    // whenever the context's serial changes.
    std::vector<Entry> entries;
};

// The height of `text` in pixels, without a width limit and without creating the style's own
// layout. The key is family, size and text, all the style ever sets on its description, so styles
// with the same font on one context share the result.
int fresh_layout_height(PangoContext* context, const PangoFontDescription* description, const char* text) {
    // The font the layout would have: the description as last applied, not the properties.
    const char* family_name = pango_font_description_get_family(description);
    // A description without a family returns null, which must not reach the comparison with a
    // std::string below.
    const char* family = family_name ? family_name : "";
    const int size = pango_font_description_get_size(description);
    static const GQuark quark = g_quark_from_static_string("corvane-model-style-heights");
    auto* heights = static_cast<Heights*>(g_object_get_qdata(G_OBJECT(context), quark));
    if (!heights) {
        heights = new Heights;
        // The destroy function ties the cache to the context: it is deleted together with it and
        // needs no freeing elsewhere.
        g_object_set_qdata_full(G_OBJECT(context), quark, heights, [](gpointer h) { delete static_cast<Heights*>(h); });
    }
    const guint serial = pango_context_get_serial(context);
    // A new serial means that the same font may now measure differently, so all heights go, not
    // just the one asked for.
    if (heights->serial != serial) {
        heights->entries.clear();
        heights->serial = serial;
    }
    for (const auto& e : heights->entries)
        if (e.size == size && e.family == family && e.text == text) return e.height;
    // A temporary layout, so no wrap width or attributes set by other users of a shared layout can
    // slip into the cached height.
    auto layout = corvane::adopt(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), text, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    // A handful of fonts and sample texts in practice; a bound all the same.
    if (heights->entries.size() >= 64) heights->entries.clear();
    heights->entries.push_back({family, size, text, h});
    return h;
}

// The size a font is laid out in, in Pango units: the style's size, within what Pango takes (a
// file may hold any number; the property keeps it as it stands).
int layout_size(int points) { return std::clamp(points, 1, 4096) * PANGO_SCALE; }

// Binds the style to a canvas and can be called again for another one. Everything that depended on
// the old canvas is replaced: link, font description, layout and Pango context.
void real_initialize(CorvaneInterfaceModelStyle* self, CorvaneInterfaceModelCanvas* canvas) {
    auto* d = priv(self);
    // Works for the same canvas as well: the canvas's own reference keeps the link alive between
    // this release and the next line, with the count going from 2 to 1 and back to 2, for example.
    forget_canvas(d);
    d->link = link_to(GTK_WIDGET(canvas));
    if (d->description) pango_font_description_free(d->description);
    d->description = pango_font_description_new();
    pango_font_description_set_family(d->description, d->font_name.c_str());
    // Size 11 becomes 11 * 1024 = 11264 Pango units; a size of 0 or below is laid out as 1 point,
    // though the property still reports the number it was given.
    pango_font_description_set_size(d->description, layout_size(d->font_size));
    // The old layout belongs to the previous context. The next user gets a new one from layout_of.
    d->layout.reset();
    d->context = corvane::retain(gtk_widget_get_pango_context(GTK_WIDGET(canvas)));
    d->font_serial++;
}

// Paints from back to front: editing veil, hover frame, the node's normal look, its content, and
// focus marks on top. A derived style that wants a step to do nothing needs an empty function in
// the slot, as the slots are called here without a test for null.
void real_draw(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node, double x, double y) {
    auto* klass = CORVANE_INTERFACE_MODEL_STYLE_GET_CLASS(self);
    // Read once, so one drawing uses one mode throughout. It is NONE while a PlainDrawing exists,
    // which leaves only the normal look and the content.
    const guint mode = corvane::model::drawn_mode(node);
    if (mode & CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE) {
        // The veil covers the whole canvas, so it has to come before the node, which then stands
        // out on top of it.
        klass->draw_editing(self, ctx, node);
        if (mode & CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED) klass->draw_hover(self, ctx, node);
    } else if (mode & CORVANE_INTERFACE_MODEL_NODE_MODE_HOVERED) {
        klass->draw_hover(self, ctx, node);
    }
    klass->draw_normal(self, ctx, node);
    corvane_interface_model_node_draw_content(node, ctx, x, y);
    if (mode & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED) klass->draw_focus(self, ctx, node);
}

// Strokes the bounds themselves, so half of the line lies on either side: with a width of 2, 1
// inside and 1 outside. Only the frame is drawn and the inside is not filled.
void real_draw_normal(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node) {
    auto* d = priv(self);
    const double f = d->opacity / 100.0;
    cairo_set_line_width(ctx, d->line_width);
    corvane_interface_model_model_helper_set_color(ctx, &d->line, &f);
    corvane_interface_model_line_dash_apply(d->dash.get(), ctx);
    Box b = box_of(node);
    cairo_rectangle(ctx, b.l, b.t, b.w, b.h);
    cairo_stroke(ctx);
}

void real_draw_hover(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node) {
    auto* d = priv(self);
    cairo_set_line_width(ctx, 5);
    cairo_set_source_rgb(ctx, 1, 0, 0);
    corvane_interface_model_line_dash_reset(d->dash.get(), ctx);
    // Whole-number offset: a line width of 2 gives (2 + 5) / 2 = 3, so a box 100 wide gets a hover
    // frame 106 wide, starting 3 further left.
    const int e = (d->line_width + 5) / 2;
    Box b = box_of(node);
    cairo_rectangle(ctx, b.l - e, b.t - e, b.w + 2 * e, b.h + 2 * e);
    cairo_stroke(ctx);
}

// Lays half-transparent grey over the area of the whole canvas, not just the node. Without a
// living canvas there is no size to cover, and nothing is drawn.
void real_draw_editing(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode*) {
    auto* d = priv(self);
    GtkWidget* canvas = canvas_of(d);
    if (!canvas) return;
    cairo_set_source_rgba(ctx, 111 / 255.0, 111 / 255.0, 111 / 255.0, 0.5);
    cairo_rectangle(ctx, 0, 0, gtk_widget_get_allocated_width(canvas), gtk_widget_get_allocated_height(canvas));
    cairo_fill(ctx);
}

void real_draw_focus(CorvaneInterfaceModelStyle* self, cairo_t* ctx, CorvaneInterfaceModelNode* node) {
    corvane_interface_model_style_draw_focus_outline(self, ctx, node);
}

// Carries font_name and font_size over to the text. Before initialize it does nothing, and nothing
// is lost, as initialize reads the same two properties itself.
void real_apply_font(CorvaneInterfaceModelStyle* self) {
    auto* d = priv(self);
    if (!d->description || !d->context) return;
    pango_font_description_set_family(d->description, d->font_name.c_str());
    pango_font_description_set_size(d->description, layout_size(d->font_size));
    // Without a layout there is nothing to update: it will be created later from the description
    // just changed.
    if (d->layout) pango_layout_set_font_description(d->layout.get(), d->description);
    d->font_serial++;
}

void add_color(corvane::brennic::JsonSink& out, const char* member, const GdkRGBA& color) {
    corvane::CString text(corvane_interface_helpers_color_helper_color_text_from_rgba(&color, TRUE));
    out.member(member);
    out.string(text.get());
}

// The slot passes the sink as an untyped pointer, which has to be exactly a JsonSink*, because a
// cast from gpointer cannot adjust a pointer to some other class. write_style ensures this by
// taking the address of a JsonSink reference.
void real_write(CorvaneInterfaceModelStyle* self, gpointer sink) {
    auto& out = *static_cast<corvane::brennic::JsonSink*>(sink);
    auto* d = priv(self);
    // The nine names written here are the ones load_member knows; a name changed in one place only
    // would no longer load.
    out.begin_object();
    out.member("padding");
    out.integer(d->padding);
    out.member("opacity");
    out.integer(d->opacity);
    add_color(out, "fill_color", d->fill);
    corvane::CString dash(corvane_interface_model_line_dash_to_string(d->dash.get()));
    out.member("line_dash");
    out.string(dash.get());
    out.member("line_width");
    out.integer(d->line_width);
    add_color(out, "line_color", d->line);
    out.member("font_name");
    out.string(d->font_name.c_str());
    out.member("font_size");
    out.integer(d->font_size);
    add_color(out, "font_color", d->font);
    out.end_object();
}

// One member of a style object: `number` is its number (cut to an int) or null, `string` its
// string or null. A member of the wrong JSON type is ignored and the property kept.
void load_member(CorvaneInterfaceModelStyle* self, const char* name, const int* number, const char* string) {
    // Numbers, font name and colours go through the public setters, so listeners hear of real
    // changes. The dash text is parsed into the existing dash object, which stays the same object,
    // so the style sends no notification for it. Unknown names fall through without effect.
    const std::string_view key = name;
    if (key == "padding") { if (number) corvane_interface_model_style_set_padding(self, *number); }
    else if (key == "opacity") { if (number) corvane_interface_model_style_set_opacity(self, *number); }
    else if (key == "line_width") { if (number) corvane_interface_model_style_set_line_width(self, *number); }
    else if (key == "font_size") { if (number) corvane_interface_model_style_set_font_size(self, *number); }
    else if (key == "font_name") { if (string) corvane_interface_model_style_set_font_name(self, string); }
    else if (key == "line_dash") { if (string) corvane_interface_model_line_dash_parse(priv(self)->dash.get(), string); }
    else if (key == "fill_color" || key == "line_color" || key == "font_color") {
        if (!string) return;
        GdkRGBA color;
        corvane_interface_helpers_color_helper_rgba_from_color_text(string, &color);
        if (key == "fill_color") corvane_interface_model_style_set_fill_color(self, &color);
        else if (key == "line_color") corvane_interface_model_style_set_line_color(self, &color);
        else corvane_interface_model_style_set_font_color(self, &color);
    }
}

void real_load(CorvaneInterfaceModelStyle* self, JsonObject* json) {
    // Only the list is freed: the names in it belong to the JSON object.
    corvane::Owned<GList, g_list_free> members(json_object_get_members(json));
    for (GList* m = members.get(); m; m = m->next) {
        const char* name = static_cast<const char*>(m->data);
        JsonNode* node = json_object_get_member(json, name);
        int number = 0;
        bool is_number = false;
        const char* string = nullptr;
        // Objects, arrays and null hold no value, so both number and string stay unset and
        // load_member leaves the property as it is.
        if (JSON_NODE_HOLDS_VALUE(node)) {
            const GType t = json_node_get_value_type(node);
            // Fractions are cut off and not rounded: 2.9 becomes 2.
            if (t == G_TYPE_INT64) number = int(json_node_get_int(node)), is_number = true;
            else if (t == G_TYPE_DOUBLE) number = int(json_node_get_double(node)), is_number = true;
            else if (t == G_TYPE_STRING) string = json_node_get_string(node);
        }
        load_member(self, name, is_number ? &number : nullptr, string);
    }
}

}  // namespace

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = D(object);
    switch (id) {
    case PROP_PADDING: g_value_set_int(value, d->padding); break;
    case PROP_OPACITY: g_value_set_int(value, d->opacity); break;
    case PROP_FILL_COLOR: g_value_set_boxed(value, &d->fill); break;
    case PROP_LINE_DASH: g_value_set_object(value, d->dash.get()); break;
    case PROP_LINE_WIDTH: g_value_set_int(value, d->line_width); break;
    case PROP_LINE_COLOR: g_value_set_boxed(value, &d->line); break;
    case PROP_FONT_NAME: g_value_set_string(value, d->font_name.c_str()); break;
    case PROP_FONT_SIZE: g_value_set_int(value, d->font_size); break;
    case PROP_FONT_COLOR: g_value_set_boxed(value, &d->font); break;
    // Even reading this property may create the layout. It is null before the style is
    // initialised.
    case PROP_TEXT_LAYOUT: g_value_set_object(value, layout_of(d)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// Goes through the public setters, so g_object_set and direct calls share the same comparison and
// notification. The text layout has no case here because it is read-only.
static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_MODEL_STYLE(object);
    static const GdkRGBA clear{0, 0, 0, 0};
    // A boxed value can be null, which the colour setters reject; it is taken as fully transparent
    // black instead.
    auto color = [&] { auto* c = static_cast<const GdkRGBA*>(g_value_get_boxed(value)); return c ? c : &clear; };
    switch (id) {
    case PROP_PADDING: corvane_interface_model_style_set_padding(self, g_value_get_int(value)); break;
    case PROP_OPACITY: corvane_interface_model_style_set_opacity(self, g_value_get_int(value)); break;
    case PROP_FILL_COLOR: corvane_interface_model_style_set_fill_color(self, color()); break;
    // A null object is refused by the setter, which keeps the present dash.
    case PROP_LINE_DASH:
        corvane_interface_model_style_set_line_dash(self, CORVANE_INTERFACE_MODEL_LINE_DASH(g_value_get_object(value)));
        break;
    case PROP_LINE_WIDTH: corvane_interface_model_style_set_line_width(self, g_value_get_int(value)); break;
    case PROP_LINE_COLOR: corvane_interface_model_style_set_line_color(self, color()); break;
    case PROP_FONT_NAME: corvane_interface_model_style_set_font_name(self, g_value_get_string(value)); break;
    case PROP_FONT_SIZE: corvane_interface_model_style_set_font_size(self, g_value_get_int(value)); break;
    case PROP_FONT_COLOR: corvane_interface_model_style_set_font_color(self, color()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// The link and the description are plain pointers that need releasing by hand, and that has to
// happen before priv_destroy ends the struct holding them. The parent's finalize comes last.
static void finalize(GObject* object) {
    auto* d = D(object);
    forget_canvas(d);
    if (d->description) pango_font_description_free(d->description);
    corvane::priv_destroy(d);
    G_OBJECT_CLASS(corvane_interface_model_style_parent_class)->finalize(object);
}

static void corvane_interface_model_style_class_init(CorvaneInterfaceModelStyleClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->finalize = finalize;
    klass->initialize = real_initialize;
    klass->draw = real_draw;
    klass->draw_normal = real_draw_normal;
    klass->draw_focus = real_draw_focus;
    klass->draw_hover = real_draw_hover;
    klass->draw_editing = real_draw_editing;
    klass->apply_font = real_apply_font;
    klass->load = real_load;
    klass->write = real_write;
    // With explicit notify, g_object_set sends no notification of its own. Listeners get the one
    // from the setter, and none when the value stays the same.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    // The whole int range is allowed, so a number from a file is kept as it stands and is not cut
    // to a limit.
    props[PROP_PADDING] = g_param_spec_int("padding", nullptr, nullptr, G_MININT, G_MAXINT, 5, rw);
    props[PROP_OPACITY] = g_param_spec_int("opacity", nullptr, nullptr, G_MININT, G_MAXINT, 100, rw);
    props[PROP_FILL_COLOR] = g_param_spec_boxed("fill-color", nullptr, nullptr, GDK_TYPE_RGBA, rw);
    props[PROP_LINE_DASH] =
        g_param_spec_object("line-dash", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_LINE_DASH, rw);
    props[PROP_LINE_WIDTH] = g_param_spec_int("line-width", nullptr, nullptr, G_MININT, G_MAXINT, 2, rw);
    props[PROP_LINE_COLOR] = g_param_spec_boxed("line-color", nullptr, nullptr, GDK_TYPE_RGBA, rw);
    props[PROP_FONT_NAME] = g_param_spec_string("font-name", nullptr, nullptr, "Sans", rw);
    props[PROP_FONT_SIZE] = g_param_spec_int("font-size", nullptr, nullptr, G_MININT, G_MAXINT, 11, rw);
    props[PROP_FONT_COLOR] = g_param_spec_boxed("font-color", nullptr, nullptr, GDK_TYPE_RGBA, rw);
    props[PROP_TEXT_LAYOUT] = g_param_spec_object("text-layout", nullptr, nullptr, PANGO_TYPE_LAYOUT,
                                                  GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

// The dash is made at once, and set_line_dash refuses null, so there is a dash object for as long
// as the style lives.
static void corvane_interface_model_style_init(CorvaneInterfaceModelStyle* self) {
    corvane::priv_construct(priv(self))->dash = corvane::adopt(corvane_interface_model_line_dash_new(nullptr, 0));
}

CorvaneInterfaceModelStyle* corvane_interface_model_style_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_STYLE(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelStyle* corvane_interface_model_style_new(void) {
    return corvane_interface_model_style_construct(CORVANE_INTERFACE_MODEL_TYPE_STYLE);
}

#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_STYLE(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_STYLE(self), v)
#define KLASS(self) CORVANE_INTERFACE_MODEL_STYLE_GET_CLASS(self)

// Has to come before text measurement and the editing veil can work; until then sizes are 0 and
// the layout is null.
void corvane_interface_model_style_initialize(CorvaneInterfaceModelStyle* self, CorvaneInterfaceModelCanvas* canvas) {
    CHECK(self);
    g_return_if_fail(GTK_IS_WIDGET(canvas));
    if (KLASS(self)->initialize) KLASS(self)->initialize(self, canvas);
}

void corvane_interface_model_style_draw(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                        CorvaneInterfaceModelNode* node, gdouble x, gdouble y) {
    CHECK(self);
    g_return_if_fail(ctx != NULL);
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(node));
    if (KLASS(self)->draw) KLASS(self)->draw(self, ctx, node, x, y);
}

// Makes the checked public function for one drawing step. The step's name serves as function
// suffix and slot name alike, so the two must match. An empty slot is skipped here.
#define DRAW_STEP(step)                                                                                   \
    void corvane_interface_model_style_##step(CorvaneInterfaceModelStyle* self, cairo_t* ctx,            \
                                              CorvaneInterfaceModelNode* node) {                          \
        CHECK(self);                                                                                      \
        g_return_if_fail(ctx != NULL);                                                                    \
        g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(node));                                          \
        if (KLASS(self)->step) KLASS(self)->step(self, ctx, node);                                        \
    }
DRAW_STEP(draw_normal)
DRAW_STEP(draw_focus)
DRAW_STEP(draw_hover)
DRAW_STEP(draw_editing)

void corvane_interface_model_style_draw_focus_outline(CorvaneInterfaceModelStyle* self, cairo_t* ctx,
                                                      CorvaneInterfaceModelNode* node) {
    CHECK(self);
    g_return_if_fail(ctx != NULL);
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NODE(node));
    auto* d = priv(self);
    Box b = box_of(node);
    // Each handle is 7 by 7 and starts 3 before the edge it marks. For a box at left 10 with a
    // width of 107 the handles start at x = 7, 10 + 100 / 2 = 60 and 10 + 107 - 3 = 114.
    const double mx = b.l + (b.w - 7) * 0.5, my = b.t + (b.h - 7) * 0.5;
    const double r = b.l + b.w - 3, bottom = b.t + b.h - 3;
    // Clockwise from the top left corner; the loop relies on the first entry being that corner.
    const double spots[8][2] = {{b.l - 3, b.t - 3}, {mx, b.t - 3}, {r, b.t - 3},      {r, my},
                                {r, bottom},        {mx, bottom},  {b.l - 3, bottom}, {b.l - 3, my}};
    cairo_set_line_width(ctx, 1);
    corvane_interface_model_line_dash_apply(d->dash.get(), ctx);
    for (int i = 0; i < 8; i++) {
        cairo_rectangle(ctx, spots[i][0], spots[i][1], 7, 7);
        // Only the top left handle has a black outline; the others take the line colour.
        if (i == 0) cairo_set_source_rgb(ctx, 0, 0, 0);
        else corvane_interface_model_model_helper_set_color(ctx, &d->line, nullptr);
        // The path is kept for the white fill, which then covers the inner half of the outline.
        cairo_stroke_preserve(ctx);
        cairo_set_source_rgb(ctx, 1, 1, 1);
        cairo_fill(ctx);
    }
}

// To be called after changing the font name or size, whose setters only store the value and
// notify.
void corvane_interface_model_style_apply_font(CorvaneInterfaceModelStyle* self) {
    CHECK(self);
    if (KLASS(self)->apply_font) KLASS(self)->apply_font(self);
}

// Wraps the builder in a sink, so that both ways of saving run through the same write slot.
void corvane_interface_model_style_save(CorvaneInterfaceModelStyle* self, JsonBuilder* builder) {
    CHECK(self);
    g_return_if_fail(JSON_IS_BUILDER(builder));
    corvane::brennic::JsonBuilderSink sink(builder);
    corvane::model::write_style(self, sink);
}

void corvane::model::write_style(CorvaneInterfaceModelStyle* self, corvane::brennic::JsonSink& sink) {
    CHECK(self);
    if (KLASS(self)->write) KLASS(self)->write(self, &sink);
}

void corvane_interface_model_style_load(CorvaneInterfaceModelStyle* self, JsonObject* json_style) {
    CHECK(self);
    g_return_if_fail(json_style != NULL);
    if (KLASS(self)->load) KLASS(self)->load(self, json_style);
}

namespace {
// A counter and not a flag, so that PlainDrawing objects can be nested: plain drawing ends when
// the last one is destroyed. It is kept per thread, so drawing on one thread leaves the others
// alone.
thread_local int plain_drawings = 0;
}  // namespace

corvane::model::PlainDrawing::PlainDrawing() { plain_drawings++; }
corvane::model::PlainDrawing::~PlainDrawing() { plain_drawings--; }

bool corvane::model::plain_drawing() { return plain_drawings > 0; }

// The mode to draw by, which may differ from the node's own: the node is not changed during plain
// drawing, only its mode is disregarded.
guint corvane::model::drawn_mode(CorvaneInterfaceModelNode* node) {
    return plain_drawings > 0 ? CORVANE_INTERFACE_MODEL_NODE_MODE_NONE : corvane_interface_model_node_get_mode(node);
}

// Hands the caller a reference of its own, to be given back with release_canvas_link.
CanvasLink* corvane::model::link_canvas(GtkWidget* canvas) {
    g_return_val_if_fail(GTK_IS_WIDGET(canvas), nullptr);
    return link_to(canvas);
}

void corvane::model::release_canvas_link(CanvasLink* link) {
    if (link) release(link);
}

GtkWidget* corvane::model::linked_canvas(const CanvasLink* link) { return link ? link->canvas : nullptr; }

void corvane::model::style_load(CorvaneInterfaceModelStyle* self, const corvane::brennic::JsonDocument& document,
                                const corvane::brennic::JsonDocument::Value& json) {
    using Kind = corvane::brennic::JsonDocument::Kind;
    CHECK(self);
    g_return_if_fail(json.kind == Kind::Object);
    // Members can be read straight from the document only while the default load is in place. A
    // class with a load of its own expects a JsonObject, so the value is first converted to a
    // JsonNode, which is released after the call.
    if (KLASS(self)->load != real_load) {
        if (!KLASS(self)->load) return;
        JsonNode* node = document.to_node(json);
        KLASS(self)->load(self, json_node_get_object(node));
        json_node_unref(node);
        return;
    }
    for (const auto* m = document.begin(json); m != document.end(json); m++) {
        int number = 0;
        // The same cut to an int as in real_load, so both ways of loading give equal values. Other
        // kinds pass neither number nor string and leave the property alone.
        if (m->kind == Kind::Integer) number = int(m->integer);
        else if (m->kind == Kind::Real) number = int(m->real);
        const bool is_number = m->kind == Kind::Integer || m->kind == Kind::Real;
        load_member(self, m->key, is_number ? &number : nullptr, m->kind == Kind::String ? m->string : nullptr);
    }
}

// Height in pixels. Until the style has its own layout the height comes from the cache on the
// Pango context, and no layout is created for it. Afterwards that layout does the measuring, with
// any wrap width set on it.
gint corvane_interface_model_style_get_text_height(CorvaneInterfaceModelStyle* self, const gchar* text) {
    CHECK_VAL(self, 0);
    g_return_val_if_fail(text != NULL, 0);
    auto* d = priv(self);
    // Before the layout is made, its measurement is that of any fresh layout in the same font.
    if (!d->layout && d->context)
        return fresh_layout_height(d->context.get(), d->description, text);
    PangoLayout* layout = d->layout.get();
    if (!layout) return 0;
    // The layout is shared with whoever asked for it, so a height limit or attributes they left
    // are removed before measuring. The width stays, and is therefore part of the key.
    pango_layout_set_height(layout, -1);
    pango_layout_set_attributes(layout, nullptr);
    auto& m = d->measured;
    const int width = pango_layout_get_width(layout);
    const guint context_serial = pango_context_get_serial(pango_layout_get_context(layout));
    const int wrap = pango_layout_get_wrap(layout);
    // On a match the layout's text is not replaced, so callers cannot count on finding `text` in
    // it afterwards.
    if (m.height >= 0 && m.text == text && m.width == width && m.wrap == wrap && m.context_serial == context_serial &&
        m.font_serial == d->font_serial)
        return m.height;
    pango_layout_set_text(layout, text, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    m.text = text;
    m.width = width;
    m.wrap = wrap;
    m.context_serial = pango_context_get_serial(pango_layout_get_context(layout));
    m.font_serial = d->font_serial;
    m.height = h;
    return h;
}

// Width in pixels on one unwrapped line per paragraph. Unlike the height function it creates the
// layout when needed, and it leaves the layout without a width limit, so whoever needs wrapping
// has to set the width again.
gint corvane_interface_model_style_get_text_width(CorvaneInterfaceModelStyle* self, const gchar* text) {
    CHECK_VAL(self, 0);
    g_return_val_if_fail(text != NULL, 0);
    PangoLayout* layout = layout_of(priv(self));
    if (!layout) return 0;
    pango_layout_set_width(layout, -1);
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_text(layout, text, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    return w;
}

gint corvane_interface_model_style_get_char_width(CorvaneInterfaceModelStyle* self) {
    CHECK_VAL(self, 0);
    // The sample has 26 letters, 10 digits and 4 Chinese characters, 40 in all, so this is an
    // average cut to whole pixels: 300 gives 7. Adding or removing characters means changing the
    // divisor too.
    return corvane_interface_model_style_get_text_width(self, "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789中国智造") / 40;
}

// The style keeps ownership. A later initialize drops this layout for a new one, so it should be
// asked for again and not stored.
PangoLayout* corvane_interface_model_style_get_text_layout(CorvaneInterfaceModelStyle* self) {
    CHECK_VAL(self, nullptr);
    return layout_of(priv(self));
}

CorvaneInterfaceModelCanvas* corvane_interface_model_style_get_canvas(CorvaneInterfaceModelStyle* self) {
    CHECK_VAL(self, nullptr);
    return reinterpret_cast<CorvaneInterfaceModelCanvas*>(canvas_of(priv(self)));
}

// Makes getter and setter for a number. The setter checks no range, and stores before notifying so
// that listeners already read the new value.
#define INT_PROPERTY(name, field, PROP)                                                                   \
    gint corvane_interface_model_style_get_##name(CorvaneInterfaceModelStyle* self) {                    \
        CHECK_VAL(self, 0);                                                                               \
        return priv(self)->field;                                                                         \
    }                                                                                                     \
    void corvane_interface_model_style_set_##name(CorvaneInterfaceModelStyle* self, gint value) {        \
        CHECK(self);                                                                                      \
        if (priv(self)->field == value) return;                                                           \
        priv(self)->field = value;                                                                        \
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP]);                                            \
    }
INT_PROPERTY(padding, padding, PROP_PADDING)
INT_PROPERTY(opacity, opacity, PROP_OPACITY)
INT_PROPERTY(line_width, line_width, PROP_LINE_WIDTH)
INT_PROPERTY(font_size, font_size, PROP_FONT_SIZE)

#define COLOR_PROPERTY(name, field, PROP)                                                                 \
    void corvane_interface_model_style_get_##name(CorvaneInterfaceModelStyle* self, GdkRGBA* result) {   \
        CHECK(self);                                                                                      \
        g_return_if_fail(result != NULL);                                                                 \
        *result = priv(self)->field;                                                                      \
    }                                                                                                     \
    void corvane_interface_model_style_set_##name(CorvaneInterfaceModelStyle* self, const GdkRGBA* value) { \
        CHECK(self);                                                                                      \
        g_return_if_fail(value != NULL);                                                                  \
        if (same_color(priv(self)->field, *value)) return;                                                \
        priv(self)->field = *value;                                                                       \
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP]);                                            \
    }
COLOR_PROPERTY(fill_color, fill, PROP_FILL_COLOR)
COLOR_PROPERTY(line_color, line, PROP_LINE_COLOR)
COLOR_PROPERTY(font_color, font, PROP_FONT_COLOR)

CorvaneInterfaceModelLineDash* corvane_interface_model_style_get_line_dash(CorvaneInterfaceModelStyle* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->dash.get();
}

void corvane_interface_model_style_set_line_dash(CorvaneInterfaceModelStyle* self, CorvaneInterfaceModelLineDash* value) {
    CHECK(self);
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(value));
    if (priv(self)->dash.get() == value) return;
    // Takes a reference and makes no copy: a dash given to two styles is shared, and a change to
    // it shows in both.
    priv(self)->dash = corvane::retain(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LINE_DASH]);
}

// Points into the stored string, so it is valid only until the name is next changed or the style
// is finalised.
const gchar* corvane_interface_model_style_get_font_name(CorvaneInterfaceModelStyle* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->font_name.c_str();
}

void corvane_interface_model_style_set_font_name(CorvaneInterfaceModelStyle* self, const gchar* value) {
    CHECK(self);
    g_return_if_fail(value != NULL);
    // Compares the characters and not the pointers, so setting an equal name sends no
    // notification.
    if (priv(self)->font_name == value) return;
    priv(self)->font_name = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FONT_NAME]);
}
