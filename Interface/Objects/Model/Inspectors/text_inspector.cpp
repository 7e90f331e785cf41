/*
 * Shows a text node on a page of rows and writes the user's typing back to it. The class takes its
 * widgets from a UI resource, and each new page connects the "changed" signal of its "text" row to
 * the handler. bind brings values from the node to the page: it keeps the node, sets the text and
 * fills the rows. The handler goes the other way and puts the row's text into the node through
 * ins::edit.
 */
#include "Interface/Objects/Model/Inspectors/text_inspector.hpp"

#include "Interface/Objects/Model/Nodes/text.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelTextInspector, corvane_interface_model_text_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
// Passed to the class set-up and to the page set-up, so a row added here reaches both. "text" has
// to stay in the list's set of rows, since bind and init look it up by that name.
const std::initializer_list<const char*> kRows = {"object_name", "text", "left", "top", "width", "height", "object_opacity", "fill_color", "font_size", "line_style", "line_color", "line_width"};
}  // namespace

void corvane_interface_model_text_inspector_node_text_change_handler(CorvaneInterfaceModelTextInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_text_set_text(CORVANE_INTERFACE_MODEL_IS_TEXT(node) ? CORVANE_INTERFACE_MODEL_TEXT(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    // Comes before the kind check, so it runs for a node of any kind; the rows are filled only
    // when the node is a text node.
    ins::keep(base, node);
    if (!CORVANE_INTERFACE_MODEL_IS_TEXT(node)) return;
    auto* kind = CORVANE_INTERFACE_MODEL_TEXT(node);
    ins::set_text(ins::row(base, "text"), corvane_interface_model_text_get_text(kind));
    ins::fill(base);
}

static void corvane_interface_model_text_inspector_class_init(CorvaneInterfaceModelTextInspectorClass* klass) {
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/text.ui", kRows);
}

static void corvane_interface_model_text_inspector_init(CorvaneInterfaceModelTextInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    ins::page_setup(base, corvane_interface_model_text_inspector_get_type(), kRows);
    // Swapped, so the handler gets the inspector first and the editable second. Connecting through
    // the object ends the handler with the inspector, so it cannot run on a freed page.
    g_signal_connect_object(ins::editable_of(ins::row(base, "text")), "changed", G_CALLBACK(corvane_interface_model_text_inspector_node_text_change_handler), self,
                            G_CONNECT_SWAPPED);
}

CorvaneInterfaceModelTextInspector* corvane_interface_model_text_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelTextInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelTextInspector* corvane_interface_model_text_inspector_new(void) { return corvane_interface_model_text_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_TEXT_INSPECTOR); }
