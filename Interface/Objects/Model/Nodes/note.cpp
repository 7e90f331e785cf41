/*
 * Stores and paints a node that is a filled box with text in it. The text lives in the private
 * struct, which the NodeText template reaches through Traits. Property access and the two public
 * text functions end in the same get and set, so a change is notified alike by either route.
 * Drawing asks the style for its values anew on each call and puts the text over the box.
 */
#include "Interface/Objects/Model/Nodes/note.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/node_text.hpp"
#include "Interface/Objects/Model/Styles/edit_style.hpp"
#include "Interface/Objects/Model/model_helper.hpp"

using CorvaneInterfaceModelNotePrivate = corvane::model::NodeTextPrivate;

// GObject hands out the private struct as zeroed raw memory and runs no C++ constructor on it, so
// init calls priv_construct before the string is touched, and the finalize set by Text::install
// calls priv_destroy.
G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceModelNote, corvane_interface_model_note, CORVANE_INTERFACE_MODEL_TYPE_NODE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelNote, corvane_interface_model_note)

#define NODE(self) CORVANE_INTERFACE_MODEL_NODE(self)

namespace {

// Where the note keeps its text.
struct Traits {
    static CorvaneInterfaceModelNotePrivate* data(GObject* node) { return priv(CORVANE_INTERFACE_MODEL_NOTE(node)); }
};
using Text = corvane::model::NodeText<Traits>;

// Pango takes a negative width as no limit and a negative height as a count of lines, so a box
// smaller than its padding gives 0 instead. 80 pixels become 80 * 1024 = 81920.
int pango_units(double pixels) { return pixels > 0 ? int(pixels * PANGO_SCALE) : 0; }

void real_draw_content(CorvaneInterfaceModelNode* node, cairo_t* cr, double, double) {
    CorvaneInterfaceModelStyle* style = corvane_interface_model_node_get_style(node);
    const double op = corvane_interface_model_style_get_opacity(style) / 100.0;
    const int p = corvane_interface_model_style_get_padding(style);
    const double L = corvane_interface_model_node_get_left(node), T = corvane_interface_model_node_get_top(node);
    const double W = corvane_interface_model_node_get_width(node), H = corvane_interface_model_node_get_height(node);
    GdkRGBA fill, font;
    corvane_interface_model_style_get_fill_color(style, &fill);
    corvane_interface_model_style_get_font_color(style, &font);
    corvane_interface_model_model_helper_set_color(cr, &fill, &op);
    cairo_rectangle(cr, L, T, W, H);
    cairo_fill(cr);
    PangoLayout* layout = corvane_interface_model_style_get_text_layout(style);
    if (!layout) return;
    corvane_interface_model_model_helper_set_color(cr, &font, &op);
    pango_layout_set_width(layout, pango_units(W - 2 * p));
    pango_layout_set_height(layout, pango_units(H - 2 * p));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // The note's text is markup; text that is not valid markup is shown as it is.
    const char* text = priv(CORVANE_INTERFACE_MODEL_NOTE(node))->text.c_str();
    if (pango_parse_markup(text, -1, 0, nullptr, nullptr, nullptr, nullptr)) {
        pango_layout_set_markup(layout, text, -1);
    } else {
        // pango_layout_set_text keeps the layout's attributes while set_markup replaces them, so
        // bold or colour left by earlier markup would otherwise style the plain text.
        pango_layout_set_attributes(layout, nullptr);
        pango_layout_set_text(layout, text, -1);
    }
    cairo_move_to(cr, L + p, T + p);
    pango_cairo_show_layout(cr, layout);
    // Drops the current point left by cairo_move_to, so that a later path does not start from it.
    cairo_new_path(cr);
}

}  // namespace

static void corvane_interface_model_note_class_init(CorvaneInterfaceModelNoteClass* klass) {
    Text::install(G_OBJECT_CLASS(klass));
    auto* node_class = CORVANE_INTERFACE_MODEL_NODE_CLASS(klass);
    node_class->draw_content = real_draw_content;
}

static void corvane_interface_model_note_init(CorvaneInterfaceModelNote* self) {
    // The starting text is stored directly, without a notification. It is the translated word, not
    // the "" that the property declares as its default.
    corvane::priv_construct(priv(self))->text = _("Note");
    auto* node = NODE(self);
    corvane_interface_model_node_set_kind(node, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    auto style = corvane::adopt(CORVANE_INTERFACE_MODEL_STYLE(corvane_interface_model_edit_style_new()));
    const GdkRGBA fill{1, 232 / 255.0, 107 / 255.0, 1};
    corvane_interface_model_style_set_fill_color(style.get(), &fill);
    corvane_interface_model_node_set_style(node, style.get());
}

CorvaneInterfaceModelNote* corvane_interface_model_note_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_NOTE(corvane_interface_model_node_construct(object_type));
}

CorvaneInterfaceModelNote* corvane_interface_model_note_new(void) {
    return corvane_interface_model_note_construct(CORVANE_INTERFACE_MODEL_TYPE_NOTE);
}

// The pointer leads into the note's own string: the caller must not free it, and a later change of
// text makes it invalid.
const gchar* corvane_interface_model_note_get_text(CorvaneInterfaceModelNote* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_NOTE(self), nullptr);
    return Text::get(G_OBJECT(self));
}

void corvane_interface_model_note_set_text(CorvaneInterfaceModelNote* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_NOTE(self));
    Text::set(G_OBJECT(self), value);
}
