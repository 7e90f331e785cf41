/*
 * Gives layer nodes an inspector page made up solely of rows the base page knows how to fill and
 * store. The class step sets the template and the virtual bind, the instance step builds the rows
 * and connects the shared handlers, and each later bind keeps a node and shows its values. No
 * handler is added here, so edits travel through the base page's handlers.
 */
#include "Interface/Objects/Model/Inspectors/layer_inspector.hpp"

#include "Interface/Objects/Model/Nodes/layer.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelLayerInspector, corvane_interface_model_layer_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
const std::initializer_list<const char*> kRows = {"object_name", "left", "top", "width", "height", "object_opacity", "fill_color", "font_size", "font_color", "line_style", "line_color", "line_width"};
}  // namespace

// The node is kept before its kind is checked because fill reads the bound node, not an argument.
// NULL is refused first, which leaves the earlier binding in place.
static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    ins::keep(base, node);
    if (!CORVANE_INTERFACE_MODEL_IS_LAYER(node)) return;
    ins::fill(base);
}

static void corvane_interface_model_layer_inspector_class_init(CorvaneInterfaceModelLayerInspectorClass* klass) {
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/layer.ui", kRows);
}

static void corvane_interface_model_layer_inspector_init(CorvaneInterfaceModelLayerInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    ins::page_setup(base, corvane_interface_model_layer_inspector_get_type(), kRows);
}

CorvaneInterfaceModelLayerInspector* corvane_interface_model_layer_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelLayerInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelLayerInspector* corvane_interface_model_layer_inspector_new(void) { return corvane_interface_model_layer_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_LAYER_INSPECTOR); }
