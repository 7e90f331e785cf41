/*
 * Gives line nodes an inspector page whose rows cover name, arrow kinds at both ends, font and
 * stroke, all served by the handlers of the base page. The class step installs bind and the
 * template, the instance step builds the rows, and bind then points the finished page at one node
 * after another.
 */
#include "Interface/Objects/Model/Inspectors/line_inspector.hpp"

#include "Interface/Objects/Model/Nodes/line.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelLineInspector, corvane_interface_model_line_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
// No position or size ids are listed, so a drag on the canvas has no row to update on this page.
const std::initializer_list<const char*> kRows = {"object_name", "line_begin_style", "line_end_style", "object_opacity", "font_size", "font_color", "line_style", "line_color", "line_width"};
}  // namespace

static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    ins::keep(base, node);
    if (!CORVANE_INTERFACE_MODEL_IS_LINE(node)) return;
    // Reached for line nodes only; fill takes its values from the node kept above, so it can't
    // come before keep.
    ins::fill(base);
}

static void corvane_interface_model_line_inspector_class_init(CorvaneInterfaceModelLineInspectorClass* klass) {
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/line.ui", kRows);
}

static void corvane_interface_model_line_inspector_init(CorvaneInterfaceModelLineInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    ins::page_setup(base, corvane_interface_model_line_inspector_get_type(), kRows);
}

CorvaneInterfaceModelLineInspector* corvane_interface_model_line_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelLineInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelLineInspector* corvane_interface_model_line_inspector_new(void) { return corvane_interface_model_line_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_LINE_INSPECTOR); }
