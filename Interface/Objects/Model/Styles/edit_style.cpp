/*
 * Provides a style whose normal drawing paints nothing: class init puts an empty function in the
 * draw_normal slot and leaves the other drawing methods as inherited.
 */
#include "Interface/Objects/Model/Styles/edit_style.hpp"

G_DEFINE_TYPE(CorvaneInterfaceModelEditStyle, corvane_interface_model_edit_style, CORVANE_INTERFACE_MODEL_TYPE_STYLE)

static void draw_nothing(CorvaneInterfaceModelStyle*, cairo_t*, CorvaneInterfaceModelNode*) {}

static void corvane_interface_model_edit_style_class_init(CorvaneInterfaceModelEditStyleClass* klass) {
    // An empty function keeps the slot callable, where NULL would crash a caller that does not
    // test it.
    CORVANE_INTERFACE_MODEL_STYLE_CLASS(klass)->draw_normal = draw_nothing;
}

static void corvane_interface_model_edit_style_init(CorvaneInterfaceModelEditStyle*) {}

CorvaneInterfaceModelEditStyle* corvane_interface_model_edit_style_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_EDIT_STYLE(corvane_interface_model_style_construct(object_type));
}

CorvaneInterfaceModelEditStyle* corvane_interface_model_edit_style_new(void) {
    return corvane_interface_model_edit_style_construct(CORVANE_INTERFACE_MODEL_TYPE_EDIT_STYLE);
}
