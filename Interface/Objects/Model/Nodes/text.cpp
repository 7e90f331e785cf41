/*
 * Draws a piece of text as a node of its own: the glyph outlines are filled with the style's fill
 * colour, stroked with its line colour and centred in the node's box. The string lives in the
 * private data, and the shared NodeText template reads and writes it through the traits struct.
 * Class init overrides the node's drawing and initialize methods, while instance init supplies the
 * starting text and a NoneStyle created for this node.
 */
#include "Interface/Objects/Model/Nodes/text.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/node_text.hpp"
#include "Interface/Objects/Model/Styles/none_style.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

using CorvaneInterfaceModelTextPrivate = corvane::model::NodeTextPrivate;

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelText, corvane_interface_model_text, CORVANE_INTERFACE_MODEL_TYPE_NODE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelText, corvane_interface_model_text)

#define NODE(self) CORVANE_INTERFACE_MODEL_NODE(self)

namespace {

// Where the text node keeps its text.
struct Traits {
    static CorvaneInterfaceModelTextPrivate* data(GObject* node) { return priv(CORVANE_INTERFACE_MODEL_TEXT(node)); }
};
using Text = corvane::model::NodeText<Traits>;

void real_initialize(CorvaneInterfaceModelNode* node, CorvaneInterfaceModelCanvas* canvas, double x, double y) {
    // The parent runs first, so the 120 by 60 size set below replaces any size it gives the node.
    CORVANE_INTERFACE_MODEL_NODE_CLASS(corvane_interface_model_text_parent_class)->initialize(node, canvas, x, y);
    corvane_interface_model_node_set_width(node, 120);
    corvane_interface_model_node_set_height(node, 60);
}

void real_draw_content(CorvaneInterfaceModelNode* node, cairo_t* cr, double, double) {
    CorvaneInterfaceModelStyle* style = corvane_interface_model_node_get_style(node);
    // The style keeps opacity as a percentage: 50 becomes a factor of 0.5 for both colours.
    const double op = corvane_interface_model_style_get_opacity(style) / 100.0;
    const double L = corvane_interface_model_node_get_left(node), T = corvane_interface_model_node_get_top(node);
    const double W = corvane_interface_model_node_get_width(node), H = corvane_interface_model_node_get_height(node);
    // Text that is not UTF-8 would put the context into an error state for the rest of the frame.
    corvane::CString valid(g_utf8_make_valid(priv(CORVANE_INTERFACE_MODEL_TEXT(node))->text.c_str(), -1));
    // Points into the repaired copy held by valid, so it must not be used beyond that variable's
    // scope.
    const char* text = valid.get();
    GdkRGBA fill, line;
    corvane_interface_model_style_get_fill_color(style, &fill);
    corvane_interface_model_style_get_line_color(style, &line);
    // Font, translation, dash and line width all change below; the save and restore pair keeps
    // them from reaching whatever is drawn next.
    cairo_save(cr);
    cairo_select_font_face(cr, corvane_interface_model_style_get_font_name(style), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, corvane_interface_model_style_get_font_size(style));
    cairo_text_extents_t extents;
    // Measured only after face and size are set, since the extents depend on both.
    cairo_text_extents(cr, text, &extents);
    cairo_translate(cr, L, T);
    cairo_new_path(cr);
    // The bearings are the offset from the text origin to the ink, so subtracting them centres the
    // ink itself. With W 120, a text width of 100 and an x bearing of 2, the origin is at 10 - 2 =
    // 8 and the ink runs from 10 to 110. The y bearing is usually negative, which moves the
    // baseline down.
    cairo_move_to(cr, (W - extents.width) / 2 - extents.x_bearing, (H - extents.height) / 2 - extents.y_bearing);
    cairo_text_path(cr, text);
    corvane_interface_model_model_helper_set_color(cr, &fill, &op);
    // The path is kept for the stroke below, which then lies on top of the fill.
    cairo_fill_preserve(cr);
    corvane_interface_model_model_helper_set_color(cr, &line, &op);
    cairo_set_line_width(cr, corvane_interface_model_style_get_line_width(style));
    corvane_interface_model_line_dash_apply(corvane_interface_model_style_get_line_dash(style), cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

static void corvane_interface_model_text_class_init(CorvaneInterfaceModelTextClass* klass) {
    Text::install(G_OBJECT_CLASS(klass));
    auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(klass);
    node_class->draw_content = real_draw_content;
    node_class->initialize = real_initialize;
}

static void corvane_interface_model_text_init(CorvaneInterfaceModelText* self) {
    // The default text is translated once, at creation; a later change of language does not alter
    // it.
    corvane::priv_construct(priv(self))->text = _("Text");
    auto* node = NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_TEXT);
    auto style = corvane::adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_none_style_new()));
    // Set on the new style before the node receives it, so no other node's font size is touched.
    corvane_interface_model_style_set_font_size(style.get(), 50);
    corvane_interface_model_node_set_style(node, style.get());
}

CorvaneInterfaceModelText* corvane_interface_model_text_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_TEXT(corvane_interface_model_node_construct(object_type));
}

CorvaneInterfaceModelText* corvane_interface_model_text_new(void) {
    return corvane_interface_model_text_construct(CORVANE_INTERFACE_MODEL_TYPE_TEXT);
}

const gchar* corvane_interface_model_text_get_text(CorvaneInterfaceModelText* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_TEXT(self), nullptr);
    return Text::get(G_OBJECT(self));
}

void corvane_interface_model_text_set_text(CorvaneInterfaceModelText* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_TEXT(self));
    Text::set(G_OBJECT(self), value);
}
