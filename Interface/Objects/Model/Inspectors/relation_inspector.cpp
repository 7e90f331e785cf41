/*
 * Gives relation nodes an inspector page with five rows of its own, for the schema and for the
 * entity and field at either end, beside the shared name, arrow, font and stroke rows. Instance
 * setup builds the rows and then connects one handler to each of the five; bind keeps a relation
 * and copies its values into them before the shared rows are filled. An edit runs the other way,
 * from the row's "changed" signal through its handler and edit to the matching setter, so the
 * bound node is the state both directions share.
 */
#include "Interface/Objects/Model/Inspectors/relation_inspector.hpp"

#include "Interface/Objects/Model/Nodes/relation.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

// The macro ties the static class_init and init functions below to the type by name, so they must
// keep this prefix.
G_DEFINE_TYPE(CorvaneInterfaceModelRelationInspector, corvane_interface_model_relation_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
// Template ids, used for both class and instance setup, so the two steps can't disagree. The five
// after "object_name" are also looked up by name in bind and init, and a changed id has to change
// there and in the template too.
const std::initializer_list<const char*> kRows = {"object_name", "schema", "entity_source", "entity_target", "field_source", "field_target", "line_begin_style", "line_end_style", "object_opacity", "font_size", "font_color", "line_style", "line_color", "line_width"};
}  // namespace

// Serves as the pattern for the four handlers after it: edit supplies the bound node, the cast is
// made only when the node is a relation, and the setter gets NULL for another kind. The text goes
// to the setter unparsed.
void corvane_interface_model_relation_inspector_node_schema_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_relation_set_schema(CORVANE_INTERFACE_MODEL_IS_RELATION(node) ? CORVANE_INTERFACE_MODEL_RELATION(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

// Stores the name as typed, with no lookup here of whether such an entity exists; "orders" in the
// row reaches the setter as "orders", and each partial spelling on the way there does as well.
void corvane_interface_model_relation_inspector_entity_source_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_relation_set_entity_source(CORVANE_INTERFACE_MODEL_IS_RELATION(node) ? CORVANE_INTERFACE_MODEL_RELATION(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

void corvane_interface_model_relation_inspector_entity_target_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_relation_set_entity_target(CORVANE_INTERFACE_MODEL_IS_RELATION(node) ? CORVANE_INTERFACE_MODEL_RELATION(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

// Independent of the entity row: a change of the source entity does not clear or adapt the field
// text here.
void corvane_interface_model_relation_inspector_field_source_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_relation_set_field_source(CORVANE_INTERFACE_MODEL_IS_RELATION(node) ? CORVANE_INTERFACE_MODEL_RELATION(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

void corvane_interface_model_relation_inspector_field_target_change_handler(CorvaneInterfaceModelRelationInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_relation_set_field_target(CORVANE_INTERFACE_MODEL_IS_RELATION(node) ? CORVANE_INTERFACE_MODEL_RELATION(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

// Order matters: NULL is turned away before anything changes, the node is kept, its kind is
// checked, and only then are relation getters called on it.
static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    ins::keep(base, node);
    if (!CORVANE_INTERFACE_MODEL_IS_RELATION(node)) return;
    auto* kind = CORVANE_INTERFACE_MODEL_RELATION(node);
    // Each set_text may fire that row's "changed" handler at once. As the node is already the
    // bound one, the handler writes the value back to the relation it came from, not to the one
    // shown before.
    ins::set_text(ins::row(base, "schema"), corvane_interface_model_relation_get_schema(kind));
    ins::set_text(ins::row(base, "entity_source"), corvane_interface_model_relation_get_entity_source(kind));
    ins::set_text(ins::row(base, "entity_target"), corvane_interface_model_relation_get_entity_target(kind));
    ins::set_text(ins::row(base, "field_source"), corvane_interface_model_relation_get_field_source(kind));
    ins::set_text(ins::row(base, "field_target"), corvane_interface_model_relation_get_field_target(kind));
    // The shared rows come last, and from here the page shows one relation throughout.
    ins::fill(base);
}

static void corvane_interface_model_relation_inspector_class_init(CorvaneInterfaceModelRelationInspectorClass* klass) {
    // Fills the slot inherited from the base class, so a bind call on the base type reaches this
    // page's version.
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/relation.ui", kRows);
}

static void corvane_interface_model_relation_inspector_init(CorvaneInterfaceModelRelationInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    // Must precede the connections below, since the rows they look up are built and kept here.
    ins::page_setup(base, corvane_interface_model_relation_inspector_get_type(), kRows);
    // Connected once per page rather than per bind, so binding ten relations in turn still leaves
    // one handler on the row. The swapped flag hands over the page as first argument.
    g_signal_connect_object(ins::editable_of(ins::row(base, "schema")), "changed", G_CALLBACK(corvane_interface_model_relation_inspector_node_schema_change_handler), self,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(ins::editable_of(ins::row(base, "entity_source")), "changed", G_CALLBACK(corvane_interface_model_relation_inspector_entity_source_change_handler), self,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(ins::editable_of(ins::row(base, "entity_target")), "changed", G_CALLBACK(corvane_interface_model_relation_inspector_entity_target_change_handler), self,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(ins::editable_of(ins::row(base, "field_source")), "changed", G_CALLBACK(corvane_interface_model_relation_inspector_field_source_change_handler), self,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(ins::editable_of(ins::row(base, "field_target")), "changed", G_CALLBACK(corvane_interface_model_relation_inspector_field_target_change_handler), self,
                            G_CONNECT_SWAPPED);
}

// The cast is unchecked, so object_type has to be this type or one derived from it. As with other
// new widgets, the reference returned is floating until a container or the caller sinks it.
CorvaneInterfaceModelRelationInspector* corvane_interface_model_relation_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelRelationInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelRelationInspector* corvane_interface_model_relation_inspector_new(void) { return corvane_interface_model_relation_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_RELATION_INSPECTOR); }
