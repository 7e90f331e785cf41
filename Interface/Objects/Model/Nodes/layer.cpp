/*
 * Draws a layer as a filled rectangle over the node's bounds, with a tab at its top left corner
 * that carries the node's name. Class init hooks the drawing into the node class, and instance
 * init sets the kind, the stacking order and a default fill. Bounds, colours and name are read
 * from the node and its style on each draw, so nothing is stored here.
 */
#include "Interface/Objects/Model/Nodes/layer.hpp"

#include "Common/ref.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

G_DEFINE_TYPE(CorvaneInterfaceModelLayer, corvane_interface_model_layer, CORVANE_INTERFACE_MODEL_TYPE_NODE)

static void real_draw_content(CorvaneInterfaceModelNode* node, cairo_t* cr, double, double) {
    CorvaneInterfaceModelStyle* style = corvane_interface_model_node_get_style(node);
    // The style holds opacity as a percentage, so 50 becomes 0.5.
    const double op = corvane_interface_model_style_get_opacity(style) / 100.0;
    const int p = corvane_interface_model_style_get_padding(style);
    const double L = corvane_interface_model_node_get_left(node), T = corvane_interface_model_node_get_top(node);
    GdkRGBA fill, font;
    corvane_interface_model_style_get_fill_color(style, &fill);
    corvane_interface_model_style_get_font_color(style, &font);
    corvane_interface_model_model_helper_set_color(cr, &fill, &op);
    cairo_rectangle(cr, L, T, corvane_interface_model_node_get_width(node), corvane_interface_model_node_get_height(node));
    cairo_fill(cr);
    PangoLayout* layout = corvane_interface_model_style_get_text_layout(style);
    // Without a text layout the area is already painted; only the tab and the name are left out.
    if (!layout) return;
    // Width -1 turns wrapping off and the attributes are cleared, so that settings left on the
    // layout do not change the size measured below.
    pango_layout_set_width(layout, -1);
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_text(layout, corvane_interface_model_node_get_name(node), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    // The tab uses the fill colour without its own alpha, so it stands out from the area.
    cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, op);
    // Padding counts on both sides: a 40 by 16 text with padding 5 gets a 50 by 26 tab.
    cairo_rectangle(cr, L, T, tw + 2 * p, th + 2 * p);
    cairo_fill(cr);
    corvane_interface_model_model_helper_set_color(cr, &font, &op);
    cairo_move_to(cr, L + p, T + p);
    pango_cairo_show_layout(cr, layout);
    // Drops the current point left by the move, so a later path does not start from it.
    cairo_new_path(cr);
}

static void corvane_interface_model_layer_class_init(CorvaneInterfaceModelLayerClass* klass) {
    CORVANE_INTERFACE_MODEL_NODE_CLASS(klass)->draw_content = real_draw_content;
}

static void corvane_interface_model_layer_init(CorvaneInterfaceModelLayer* self) {
    auto* node = CORVANE_INTERFACE_MODEL_NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_LAYER);
    corvane_interface_model_node_set_zindex(node, 10);
    const GdkRGBA fill{100 / 255.0, 234 / 255.0, 136 / 255.0, 0.2};
    corvane_interface_model_style_set_fill_color(corvane_interface_model_node_get_style(node), &fill);
}

CorvaneInterfaceModelLayer* corvane_interface_model_layer_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_LAYER(corvane_interface_model_node_construct(object_type));
}

CorvaneInterfaceModelLayer* corvane_interface_model_layer_new(void) {
    return corvane_interface_model_layer_construct(CORVANE_INTERFACE_MODEL_TYPE_LAYER);
}
