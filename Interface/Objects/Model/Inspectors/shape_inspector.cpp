/*
 * Gives shape nodes an inspector page built from shared rows alone: name, position, size, opacity,
 * fill, font and stroke. Class setup runs once and installs bind and the template; instance setup
 * runs for each page and must finish before bind, which keeps the node and fills the rows from it.
 */
#include "Interface/Objects/Model/Inspectors/shape_inspector.hpp"

#include "Interface/Objects/Model/Nodes/shape.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelShapeInspector, corvane_interface_model_shape_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
// The list's backing array lives as long as the list itself, here until the program ends, so later
// instances can still read the ids.
const std::initializer_list<const char*> kRows = {"object_name", "left", "top", "width", "height", "object_opacity", "fill_color", "font_size", "font_color", "line_style", "line_color", "line_width"};
}  // namespace

static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    ins::keep(base, node);
    // A node of another kind stops here and is not used to fill the rows.
    if (!CORVANE_INTERFACE_MODEL_IS_SHAPE(node)) return;
    ins::fill(base);
}

static void corvane_interface_model_shape_inspector_class_init(CorvaneInterfaceModelShapeInspectorClass* klass) {
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/shape.ui", kRows);
}

static void corvane_interface_model_shape_inspector_init(CorvaneInterfaceModelShapeInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    ins::page_setup(base, corvane_interface_model_shape_inspector_get_type(), kRows);
}

// Sets no properties and binds no node; the page edits nothing until bind is called.
CorvaneInterfaceModelShapeInspector* corvane_interface_model_shape_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelShapeInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelShapeInspector* corvane_interface_model_shape_inspector_new(void) { return corvane_interface_model_shape_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_SHAPE_INSPECTOR); }
