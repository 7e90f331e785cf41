/*
 * Defines a style that paints no frame and no editing overlay, by putting an empty function in two
 * drawing slots of the base class. Hover and focus drawing stay inherited.
 */
#include "Interface/Objects/Model/Styles/none_style.hpp"

G_DEFINE_TYPE(CorvaneInterfaceModelNoneStyle, corvane_interface_model_none_style, CORVANE_INTERFACE_MODEL_TYPE_STYLE)

static void draw_nothing(CorvaneInterfaceModelStyle*, cairo_t*, CorvaneInterfaceModelNode*) {}

static void corvane_interface_model_none_style_class_init(CorvaneInterfaceModelNoneStyleClass* klass) {
    auto* style_class = CORVANE_INTERFACE_MODEL_STYLE_CLASS(klass);
    // An empty function and not null, because the base class's draw calls these slots without
    // testing them.
    style_class->draw_normal = draw_nothing;
    style_class->draw_editing = draw_nothing;
}

static void corvane_interface_model_none_style_init(CorvaneInterfaceModelNoneStyle*) {}

CorvaneInterfaceModelNoneStyle* corvane_interface_model_none_style_construct(GType object_type) {
    return CORVANE_INTERFACE_MODEL_NONE_STYLE(corvane_interface_model_style_construct(object_type));
}

CorvaneInterfaceModelNoneStyle* corvane_interface_model_none_style_new(void) {
    return corvane_interface_model_none_style_construct(CORVANE_INTERFACE_MODEL_TYPE_NONE_STYLE);
}
