/*
 * Edits table and view nodes, adding a schema row to the rows that the inspector base handles for
 * its pages. Binding a node fills the rows from it, and a change of the schema text goes back to
 * the node through `ins::edit`. The rows must be set up before a node is bound, which the instance
 * initializer sees to.
 */
#include "Interface/Objects/Model/Inspectors/entity_inspector.hpp"

#include "Interface/Objects/Model/Nodes/entity.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelEntityInspector, corvane_interface_model_entity_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
// Each name is both a template id and the key for `ins::row`. The list serves class and instance
// setup alike, so a row missing here is neither bound nor found.
const std::initializer_list<const char*> kRows = {"object_name", "schema", "left", "top", "width", "height", "padding", "object_opacity", "fill_color", "font_size", "font_color", "line_style", "line_color", "line_width"};
}  // namespace

void corvane_interface_model_entity_inspector_node_schema_change_handler(CorvaneInterfaceModelEntityInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    // Runs the write only when a node is bound, then redraws it; the base compares the node's
    // values before and after to decide whether the diagram changed.
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_entity_set_schema(CORVANE_INTERFACE_MODEL_IS_ENTITY(node) ? CORVANE_INTERFACE_MODEL_ENTITY(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    // The node is stored before any row is set, because setting a row fires its handler, which
    // writes to the stored node.
    ins::keep(base, node);
    // A node of another kind stays bound, but the rows are left as they were.
    if (!CORVANE_INTERFACE_MODEL_IS_ENTITY(node)) return;
    auto* kind = CORVANE_INTERFACE_MODEL_ENTITY(node);
    ins::set_text(ins::row(base, "schema"), corvane_interface_model_entity_get_schema(kind));
    ins::fill(base);
}

static void corvane_interface_model_entity_inspector_class_init(CorvaneInterfaceModelEntityInspectorClass* klass) {
    // The base calls this slot with its `binding` flag up, so that filling the rows does not count
    // as a user's edit.
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/entity.ui", kRows);
}

static void corvane_interface_model_entity_inspector_init(CorvaneInterfaceModelEntityInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    // The type passed is this class and not the instance's own, since template children are looked
    // up under the class that declared them; a subclass instance still finds its rows.
    ins::page_setup(base, corvane_interface_model_entity_inspector_get_type(), kRows);
    g_signal_connect_object(ins::editable_of(ins::row(base, "schema")), "changed", G_CALLBACK(corvane_interface_model_entity_inspector_node_schema_change_handler), self,
                            G_CONNECT_SWAPPED);
}

CorvaneInterfaceModelEntityInspector* corvane_interface_model_entity_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelEntityInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelEntityInspector* corvane_interface_model_entity_inspector_new(void) { return corvane_interface_model_entity_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_ENTITY_INSPECTOR); }
