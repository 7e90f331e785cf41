/*
 * Paints a box with a centred name and one row per column, and works out how large that box has to
 * be. The columns come from the class's get_columns, which a subclass can override; the one here
 * gives an empty list. Icons are fetched on initialize and rescaled when the font size changes in
 * the style made with the entity. Drawing, sizing and icons measure the same sample text, so they
 * agree on the row height, and entity_visible_rows decides how many rows are painted.
 */
#include "Interface/Objects/Model/Nodes/entity.hpp"

#include <glib/gi18n-lib.h>
#include <cmath>
#include <string>
#include <utility>

#include "Brennic/Meta/meta_column.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Caches/image_cache.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "Interface/Objects/Model/Styles/round_style.hpp"

using corvane::Ref;

// GObject reserves property id 0, so the real ids start at 1 and props[0] stays NULL.
enum { PROP_0, PROP_SCHEMA, N_PROPS };
static GParamSpec* props[N_PROPS];

namespace {

// An icon and the cairo surface it is painted from (made once, not per row and frame).
struct Icon {
    Ref<GdkPixbuf> pixbuf;
    cairo_surface_t* surface = nullptr;
    Icon() = default;
    // A copy would destroy the same surface twice, so an icon is filled in place through set
    // instead.
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;
    ~Icon() { clear(); }
    void clear() {
        if (surface) cairo_surface_destroy(surface);
        surface = nullptr;
        pixbuf.reset();
    }
    // Takes over the caller's reference. With NULL the icon ends up empty, and paint then draws
    // nothing.
    void set(GdkPixbuf* adopted) {
        clear();
        pixbuf = corvane::adopt(adopted);
        if (!adopted) return;
        // The surface of a pixbuf is made once and kept with it: the image cache hands every
        // table the same icons, and a diagram holds hundreds of tables.
        static const GQuark quark = g_quark_from_static_string("corvane-entity-icon-surface");
        // Another icon given the same pixbuf takes its own reference on the kept surface, so
        // clearing one icon leaves the surface alive for the others.
        if (auto* made = static_cast<cairo_surface_t*>(g_object_get_qdata(G_OBJECT(adopted), quark))) {
            surface = cairo_surface_reference(made);
            return;
        }
        const int w = gdk_pixbuf_get_width(adopted), h = gdk_pixbuf_get_height(adopted);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surface);
        gdk_cairo_set_source_pixbuf(cr, adopted, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // The surface now has two owners: this icon holds the reference it was created with, and
        // the pixbuf holds a second one that goes when the pixbuf does.
        g_object_set_qdata_full(G_OBJECT(adopted), quark, cairo_surface_reference(surface),
                                reinterpret_cast<GDestroyNotify>(cairo_surface_destroy));
    }
    void paint(cairo_t* cr, double x, double y) const {
        if (!surface) return;
        cairo_set_source_surface(cr, surface, x, y);
        cairo_rectangle(cr, x, y, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
        cairo_fill(cr);
    }
};

}  // namespace

struct CorvaneInterfaceModelEntityPrivate {
    std::string schema;
    // The key marks a primary key in designer mode; the other two show, outside that mode, whether
    // a column is selected.
    Icon key, checked, unchecked;
    // The style made with the entity, whose font size rescales the icons, and that handler: held
    // until the entity goes, so that it can be let go of without a watch on either object.
    corvane::Ref<CorvaneInterfaceModelStyle> watched;
    // 0 while no handler is connected, which dispose relies on.
    gulong watch = 0;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelEntity, corvane_interface_model_entity, CORVANE_INTERFACE_MODEL_TYPE_NODE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelEntity, corvane_interface_model_entity)

#define NODE(self) CORVANE_INTERFACE_MODEL_NODE(self)
#define STYLE_OF(self) corvane_interface_model_node_get_style(NODE(self))

std::string corvane::model::column_type_text(CorvaneBrennicMetaModelMetaColumn* column) {
    corvane::CString stripped(g_strstrip(g_strdup(corvane::str_or(corvane_brennic_meta_model_meta_column_get_raw_type(column)))));
    std::string type = stripped.get();
    const guint64 length = corvane_brennic_meta_model_meta_column_get_length(column);
    // A type that carries its modifier, or a column without one, is shown as it stands.
    if (length == 0 || type.find('(') != std::string::npos) return type;
    // Array brackets come off the end first, because the modifier belongs before them. "numeric[]"
    // is cut from 9 characters to 7, giving "numeric" and "[]"; with length 12 and scale 4 the
    // result is "numeric(12,4)[]". Several pairs come off one by one and go back together.
    size_t cut = type.size();
    while (cut >= 2 && type.compare(cut - 2, 2, "[]") == 0) cut -= 2;
    std::string base = type.substr(0, cut);
    const std::string brackets = type.substr(cut);
    // The lower-case copy serves the comparison alone. The shown text keeps its own case, so
    // "VARCHAR" with length 20 becomes "VARCHAR(20)".
    corvane::CString lower(g_ascii_strdown(base.c_str(), -1));
    const std::string name = lower.get();
    for (const char* sized : {"character varying", "varchar", "character", "char", "bpchar", "bit", "bit varying", "varbit"})
        if (name == sized) return base + "(" + std::to_string(length) + ")" + brackets;
    // Here the length is the precision, and the scale is written even when it is 0: length 10 and
    // scale 0 give "numeric(10,0)".
    if (name == "numeric" || name == "decimal")
        return base + "(" + std::to_string(length) + "," +
               std::to_string(corvane_brennic_meta_model_meta_column_get_scale(column)) + ")" + brackets;
    // A type outside both lists keeps its text whatever its length says.
    return type;
}

int corvane::model::entity_visible_rows(int columns, double height, int th, int p) {
    const double head = th + 2 * p, row = th + p;
    if (height >= head + columns * row) return columns;
    // k ends as the first row count that does not fit, so k - 1 rows fit and one of those is left
    // for the line that counts the rest. With th 16 and p 4 the header takes 24 and a row 20; at
    // height 100 with 10 columns, 84 fits and 104 does not, so k is 4 and 2 rows are shown. The
    // max keeps a very low box at 0.
    int k = 1;
    while (head + k * row <= height) k++;
    return std::max(k - 2, 0);
}

namespace {

// Each row height in this file is the height of this one text. Measuring another text in one place
// would put icons, rows and box size out of step.
const char* const sample = "Hello world!";

// Pango reads a width of -1 as no limit, so a box narrower than its paddings gives 0 instead of a
// negative number. 100.5 pixels become 102912 Pango units.
int pango_width(double pixels) { return pixels > 0 ? int(pixels * PANGO_SCALE) : 0; }

void fetch_icons(CorvaneInterfaceModelEntity* self, int size) {
    auto* d = priv(self);
    auto* cache = corvane_interface_image_cache_get_singleton();
    // A text height of 0 or less still asks the cache for an icon of 1 pixel.
    const int s = std::max(size, 1);
    d->key.set(corvane_interface_image_cache_get_icon_pixbuf(cache, "corvane-entity-key", s));
    d->checked.set(corvane_interface_image_cache_get_icon_pixbuf(cache, "corvane-entity-checked", s));
    d->unchecked.set(corvane_interface_image_cache_get_icon_pixbuf(cache, "corvane-entity-uncheck", s));
}

// Runs on a change of font size. Before initialize has fetched the icons there is nothing to
// scale, and each empty icon is skipped; initialize then fetches them at the height of that
// moment.
void rescale_icons(CorvaneInterfaceModelEntity* self) {
    const int th = corvane_interface_model_style_get_text_height(STYLE_OF(self), sample);
    if (th <= 0) return;
    auto* d = priv(self);
    for (Icon* icon : {&d->key, &d->checked, &d->unchecked}) {
        if (!icon->pixbuf) continue;
        // The scaled pixbuf is made before set lets go of the old one, so the source is still
        // alive while it is read. It is a new object without a kept surface, so set paints one for
        // it. Should scaling give NULL, the icon becomes empty.
        icon->set(gdk_pixbuf_scale_simple(icon->pixbuf.get(), th, th, GDK_INTERP_BILINEAR));
    }
}

void real_initialize(CorvaneInterfaceModelNode* node, CorvaneInterfaceModelCanvas* canvas, double x, double y) {
    CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_entity_parent_class)->initialize(node, canvas, x, y);
    auto* self = CORVANE_INTERFACE_MODEL_ENTITY(node);
    fetch_icons(self, corvane_interface_model_style_get_text_height(STYLE_OF(self), sample));
}

void real_draw_content(CorvaneInterfaceModelNode* node, cairo_t* cr, double x, double y) {
    auto* self = CORVANE_INTERFACE_MODEL_ENTITY(node);
    auto* d = priv(self);
    CorvaneInterfaceModelStyle* style = STYLE_OF(self);
    PangoLayout* layout = corvane_interface_model_style_get_text_layout(style);
    if (!layout) return;
    const int th = corvane_interface_model_style_get_text_height(style, sample);
    const int p = corvane_interface_model_style_get_padding(style);
    const int lw = corvane_interface_model_style_get_line_width(style);
    // The style holds opacity in percent, while the colour helper is given a fraction: 50 becomes
    // 0.5.
    const double op = corvane_interface_model_style_get_opacity(style) / 100.0;
    const double L = corvane_interface_model_node_get_left(node), T = corvane_interface_model_node_get_top(node);
    const double W = corvane_interface_model_node_get_width(node), H = corvane_interface_model_node_get_height(node);
    GdkRGBA font, fill;
    corvane_interface_model_style_get_font_color(style, &font);
    corvane_interface_model_style_get_fill_color(style, &fill);

    // Header, centred.
    corvane_interface_model_model_helper_set_color(cr, &font, &op);
    // The layout belongs to the style and keeps its settings between texts, so the width is set
    // anew for each kind of text below. The ellipsizing set here stays on for the rows too.
    pango_layout_set_width(layout, pango_width(W - 2 * p));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_text(layout, corvane_interface_model_node_get_name(node), -1);
    int tw = 0, h = 0;
    pango_layout_get_pixel_size(layout, &tw, &h);
    cairo_move_to(cr, L + p + ((W - 2 * p) - tw) / 2, T + p);
    pango_cairo_show_layout(cr, layout);
    // Drops the current point that the text leaves behind, so the next shape starts from an empty
    // path.
    cairo_new_path(cr);

    corvane::Ref<GeeList> columns = corvane::adopt(corvane_interface_model_entity_get_columns(self));
    const int n = columns ? gee_collection_get_size(GEE_COLLECTION(columns.get())) : 0;
    // Distance from the top of the box to the first row. With th 16, p 4 and a line width of 1 it
    // is 29, and the rows follow every 20.
    const double y0 = th + 3 * p + lw, row = th + p;
    const int v = corvane::model::entity_visible_rows(n, H, th, p);
    int hover = -1;
    const bool focused = corvane::model::drawn_mode(node) & CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED;
    // The test above keeps y strictly below the header, so the index cannot be negative. With th
    // 16 and p 4, a pointer 70 below the top gives (70 - 24) / 20 = 2.3, hence row 2. An index
    // past the painted rows matches none in the loop and highlights nothing.
    if (focused && L <= x && x <= L + W && T + th + 2 * p < y && y <= T + H)
        hover = int(std::floor((y - (T + th + 2 * p)) / row));
    auto* canvas = corvane_interface_model_node_get_canvas(node);
    const bool designer = canvas && corvane_interface_model_canvas_get_designer_mode(canvas);
    static const GdkRGBA grey{128 / 255.0, 128 / 255.0, 128 / 255.0, 1};

    for (int i = 0; i < v; i++) {
        auto* column = static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_list_get(columns.get(), i));
        const double r = T + y0 + i * row;
        if (i == hover) {
            // The highlight is painted before icon and text so that they stay on top of it, at
            // half the opacity of the node.
            const double half = op * 0.5;
            corvane_interface_model_model_helper_set_color(cr, &fill, &half);
            cairo_rectangle(cr, L, r, W, row);
            cairo_fill(cr);
        }
        const Icon* icon = nullptr;
        // In designer mode a column outside the primary key has no icon. Its name still starts at
        // the same x as the others, since the text position does not depend on the icon.
        if (designer) icon = corvane_brennic_meta_model_meta_column_get_is_primary_key(column) ? &d->key : nullptr;
        else icon = corvane_brennic_meta_model_meta_column_get_selected(column) ? &d->checked : &d->unchecked;
        if (icon) icon->paint(cr, L + p, r + p / 2);

        corvane_interface_model_model_helper_set_color(cr, &font, &op);
        // The name gets no width limit, so it is measured and drawn whole; the type after it takes
        // what is left.
        pango_layout_set_width(layout, -1);
        const char* name = corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column));
        pango_layout_set_text(layout, name ? name : "", -1);
        int nw = 0;
        pango_layout_get_pixel_size(layout, &nw, &h);
        cairo_move_to(cr, L + th + 2 * p, r);
        pango_cairo_show_layout(cr, layout);

        const std::string type = corvane::model::column_type_text(column);
        corvane_interface_model_model_helper_set_color(cr, &grey, &op);
        // With W 200, th 16, p 4 and a name of 80 pixels, the type starts 108 from the left and
        // has 200 - 108 - 4 = 88 pixels before it is ellipsized. When the name leaves no room, the
        // width is 0.
        pango_layout_set_width(layout, pango_width(W - (th + 2 * p + nw + p) - p));
        pango_layout_set_text(layout, type.c_str(), -1);
        cairo_move_to(cr, L + th + 2 * p + nw + p, r);
        pango_cairo_show_layout(cr, layout);
        cairo_new_path(cr);
        // gee_list_get hands out a new reference for each item, released once the row is drawn.
        g_object_unref(column);
    }
    if (v < n) {
        // Uses the row position that entity_visible_rows left free. With 10 columns and 2 rows
        // shown it stands in the place of row 2 and counts 8.
        corvane::CString more(g_strdup_printf(_("%d more columns..."), n - v));
        pango_layout_set_width(layout, pango_width(W - (th + 2 * p) - p));
        pango_layout_set_text(layout, more.get(), -1);
        cairo_move_to(cr, L + th + 2 * p, T + y0 + v * row);
        pango_cairo_show_layout(cr, layout);
        cairo_new_path(cr);
    }
}

// The default for a class that does not override get_columns: a new, empty list that holds
// references on its items. The caller owns it, as with any override.
GeeList* real_get_columns(CorvaneInterfaceModelEntity*) {
    return GEE_LIST(gee_array_list_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN, g_object_ref, g_object_unref,
                                       nullptr, nullptr, nullptr));
}

}  // namespace

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_SCHEMA) g_value_set_string(value, priv(CORVANE_INTERFACE_MODEL_ENTITY(object))->schema.c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_SCHEMA) corvane_interface_model_entity_set_schema(CORVANE_INTERFACE_MODEL_ENTITY(object), g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void dispose(GObject* object) {
    auto* d = priv(CORVANE_INTERFACE_MODEL_ENTITY(object));
    // GObject may run dispose more than once, so the id is set to 0 as it is used and a second run
    // skips this. The handler carries a plain pointer to the entity and the style may live on, so
    // it has to be disconnected here, before the reference to the style is dropped.
    if (d->watch) g_signal_handler_disconnect(d->watched.get(), std::exchange(d->watch, 0));
    d->watched.reset();
    G_OBJECT_CLASS(corvane_interface_model_entity_parent_class)->dispose(object);
}

static void finalize(GObject* object) {
    // Comes before the parent's finalize, which ends with the instance and its private memory
    // being freed.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_ENTITY(object)));
    G_OBJECT_CLASS(corvane_interface_model_entity_parent_class)->finalize(object);
}

static void corvane_interface_model_entity_class_init(CorvaneInterfaceModelEntityClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = get_property;
    object_class->set_property = set_property;
    object_class->dispose = dispose;
    object_class->finalize = finalize;
    auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(klass);
    node_class->initialize = real_initialize;
    node_class->draw_content = real_draw_content;
    klass->get_columns = real_get_columns;
    props[PROP_SCHEMA] = g_param_spec_string("schema", nullptr, nullptr, "",
                                             GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_model_entity_init(CorvaneInterfaceModelEntity* self) {
    // GObject only zero-fills private memory, so the string and the references have to be
    // constructed before anything uses them.
    auto* d = corvane::priv_construct(priv(self));
    d->watched = corvane::adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_round_style_new()));
    corvane_interface_model_node_set_style(NODE(self), d->watched.get());
    // The signal and its detail looked up once: a model opens with thousands of entities, and
    // parsing "notify::font-size" for each costs more than the rest of the connection.
    static const guint notify = g_signal_lookup("notify", G_TYPE_OBJECT);
    static const GQuark font_size = g_quark_from_static_string("font-size");
    // The closure starts out floating and the connect call takes it, so it is not released here.
    // It holds no reference on the entity, which would otherwise be kept alive by its own style.
    GClosure* closure = g_cclosure_new(G_CALLBACK(+[](GObject*, GParamSpec*, gpointer entity) {
                                           rescale_icons(CORVANE_INTERFACE_MODEL_ENTITY(entity));
                                       }),
                                       self, nullptr);
    d->watch = g_signal_connect_closure_by_id(d->watched.get(), notify, font_size, closure, FALSE);
}

CorvaneInterfaceModelEntity* corvane_interface_model_entity_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_ENTITY(corvane_interface_model_node_construct(object_type));
}

CorvaneInterfaceModelEntity* corvane_interface_model_entity_new(void) {
    return corvane_interface_model_entity_construct(CORVANE_INTERFACE_MODEL_TYPE_ENTITY);
}

// The caller owns the returned list and has to release it; NULL means there are no columns to
// show, and the callers here count it as 0.
GeeList* corvane_interface_model_entity_get_columns(CorvaneInterfaceModelEntity* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_ENTITY(self), nullptr);
    auto* klass = CORVANE_INTERFACE_MODEL_ENTITY_GET_CLASS(self);
    return klass->get_columns ? klass->get_columns(self) : nullptr;
}

void corvane_interface_model_entity_size_to_fit(CorvaneInterfaceModelEntity* self) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_ENTITY(self));
    CorvaneInterfaceModelStyle* style = STYLE_OF(self);
    const int th = corvane_interface_model_style_get_text_height(style, sample);
    const int p = corvane_interface_model_style_get_padding(style);
    corvane::Ref<GeeList> columns = corvane::adopt(corvane_interface_model_entity_get_columns(self));
    const int n = columns ? gee_collection_get_size(GEE_COLLECTION(columns.get())) : 0;
    // One padding more than entity_visible_rows asks for, so a fitted box shows all its rows. With
    // th 16, p 4 and 3 columns the height is 24 + 4 + 60 = 88, against the 84 needed. Without
    // columns the box keeps an empty area as high as the header, 48 in all.
    const double height = n >= 1 ? th + 2 * p + (p + n * (th + p)) : th + 2 * p + (th + 2 * p);
    std::string header = priv(self)->schema + corvane_interface_model_node_get_name(NODE(self));
    int m = corvane_interface_model_style_get_text_width(style, header.c_str());
    // The width follows the longest text: schema and name together, or the name and type of one
    // column.
    for (int i = 0; i < n; i++) {
        auto* column = static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_list_get(columns.get(), i));
        const char* name = corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column));
        std::string text = std::string(name ? name : "") + corvane::model::column_type_text(column);
        m = std::max(m, corvane_interface_model_style_get_text_width(style, text.c_str()));
        g_object_unref(column);
    }
    corvane_interface_model_node_set_height(NODE(self), height);
    corvane_interface_model_node_set_width(NODE(self), m + 4 * p + 16);
}

const gchar* corvane_interface_model_entity_get_schema(CorvaneInterfaceModelEntity* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_ENTITY(self), nullptr);
    // The text belongs to the entity and holds until the schema changes or the entity goes.
    return priv(self)->schema.c_str();
}

void corvane_interface_model_entity_set_schema(CorvaneInterfaceModelEntity* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_ENTITY(self));
    // NULL is stored as the empty string. An equal value returns early, and since the property is
    // marked for explicit notify, no notification goes out then.
    const char* v = value ? value : "";
    if (priv(self)->schema == v) return;
    priv(self)->schema = v;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SCHEMA]);
}
