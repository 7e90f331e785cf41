/*
 * A vertical box shows the properties of one diagram at a time in a two-page notebook: the first
 * page is a stack with one editor per kind of node, the second describes the diagram itself.
 * Calling initialize makes a diagram the followed one, shows its selection and connects to its
 * "node-changed" signal; from then on the handler picks the stack child for the reported node and
 * binds the node to it. Switching diagrams, clearing the selection and unbinding go through
 * release_pages, which takes nodes away from the editors by a test the caller supplies. The
 * private struct holds the shared state: the widgets and a weak pointer to the followed diagram.
 */
#include "Interface/Objects/Model/inspector.hpp"

#include <glib/gi18n-lib.h>

#include <utility>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Inspectors/diagram_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/entity_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/iinspect.hpp"
#include "Interface/Objects/Model/Inspectors/image_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/Inspectors/layer_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/line_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/note_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/relation_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/shape_inspector.hpp"
#include "Interface/Objects/Model/Inspectors/text_inspector.hpp"
#include "Interface/Objects/Model/Nodes/entity.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/Nodes/layer.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/note.hpp"
#include "Interface/Objects/Model/Nodes/relation.hpp"
#include "Interface/Objects/Model/Nodes/shape.hpp"
#include "Interface/Objects/Model/Nodes/text.hpp"

using corvane::Ref;
using Inspector = CorvaneInterfaceModelInspector;

struct _CorvaneInterfaceModelInspector {
    GtkBox parent_instance;
};

struct CorvaneInterfaceModelInspectorPrivate {
    // The followed diagram: a weak pointer, never a reference.
    CorvaneInterfaceModelDiagram* diagram = nullptr;
    // These references are held besides the ones the parent containers take, so the widgets can be
    // reached until finalize destroys the struct.
    Ref<GtkNotebook> notebook;
    Ref<GtkStack> stack;
    // One editor per kind of node, each a stack child. A new kind needs a field here, its creation
    // and stack name in init, a case in page_for and a place in the list of release_pages.
    Ref<GtkWidget> entity_page, relation_page, line_page, layer_page, note_page, text_page, shape_page, image_page;
    // A page of the notebook, not of the stack, so release_pages does not touch it; it is pointed
    // at a canvas through diagram_inspector_follow.
    Ref<GtkWidget> diagram_page;
    Ref<GtkWidget> empty_page;  // stack child "none": no node of the followed diagram is selected
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceModelInspector, corvane_interface_model_inspector, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelInspector, corvane_interface_model_inspector)

namespace {

// New widgets come with a floating reference; sinking it turns it into a real one, which the
// returned Ref then holds.
Ref<GtkWidget> sunk(gpointer widget) { return corvane::adopt(GTK_WIDGET(g_object_ref_sink(widget))); }

// The weak pointer is registered under the address of the field, so it must be removed while the
// field still holds that diagram. If the diagram was destroyed first, GObject has already set the
// field to null and there is nothing to remove; this also makes a second call harmless.
void forget_diagram(Inspector* self) {
    auto* p = priv(self);
    if (p->diagram) g_object_remove_weak_pointer(G_OBJECT(p->diagram), reinterpret_cast<gpointer*>(&p->diagram));
    p->diagram = nullptr;
}

// The stack child for a node: the first kind that holds (a relation is a line, so it comes first).
const char* page_for(CorvaneInterfaceModelNode* node) {
    // The names returned here must match those given to the stack in init.
    if (CORVANE_INTERFACE_MODEL_IS_ENTITY(node)) return "entity";
    if (CORVANE_INTERFACE_MODEL_IS_RELATION(node)) return "relation";
    if (CORVANE_INTERFACE_MODEL_IS_SHAPE(node)) return "shape";
    if (CORVANE_INTERFACE_MODEL_IS_NOTE(node)) return "note";
    if (CORVANE_INTERFACE_MODEL_IS_IMAGE(node)) return "image";
    if (CORVANE_INTERFACE_MODEL_IS_LAYER(node)) return "layer";
    if (CORVANE_INTERFACE_MODEL_IS_LINE(node)) return "line";
    if (CORVANE_INTERFACE_MODEL_IS_TEXT(node)) return "text";
    // A node of none of the kinds above gets the shape editor.
    return "shape";
}

}  // namespace

// The weak pointer has to go before finalize destroys the private struct, or a diagram that
// outlives the panel would later write null into freed memory. GObject may run dispose more than
// once, which forget_diagram allows.
static void dispose(GObject* object) {
    forget_diagram(CORVANE_INTERFACE_MODEL_INSPECTOR(object));
    G_OBJECT_CLASS(corvane_interface_model_inspector_parent_class)->dispose(object);
}

static void finalize(GObject* object) {
    // The private struct has C++ members that GObject knows nothing of, so it is destroyed by
    // hand, before the parent's finalize.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_INSPECTOR(object)));
    G_OBJECT_CLASS(corvane_interface_model_inspector_parent_class)->finalize(object);
}

static void corvane_interface_model_inspector_class_init(CorvaneInterfaceModelInspectorClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_model_inspector_init(Inspector* self) {
    // GObject only zero-fills the private memory; the struct must be constructed before its first
    // field is assigned.
    auto* p = corvane::priv_construct(priv(self));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    p->diagram_page = sunk(corvane_interface_model_diagram_inspector_new());
    p->entity_page = sunk(corvane_interface_model_entity_inspector_new());
    p->image_page = sunk(corvane_interface_model_image_inspector_new());
    p->line_page = sunk(corvane_interface_model_line_inspector_new());
    p->layer_page = sunk(corvane_interface_model_layer_inspector_new());
    p->note_page = sunk(corvane_interface_model_note_inspector_new());
    p->relation_page = sunk(corvane_interface_model_relation_inspector_new());
    p->shape_page = sunk(corvane_interface_model_shape_inspector_new());
    p->text_page = sunk(corvane_interface_model_text_inspector_new());

    p->stack = corvane::adopt(GTK_STACK(g_object_ref_sink(gtk_stack_new())));
    gtk_widget_set_hexpand(GTK_WIDGET(p->stack.get()), TRUE);
    // At least 200 pixels wide; -1 leaves the height to the content.
    gtk_widget_set_size_request(GTK_WIDGET(p->stack.get()), 200, -1);
    gtk_stack_set_transition_type(p->stack.get(), GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
    gtk_stack_set_transition_duration(p->stack.get(), 500);
    const std::pair<const char*, GtkWidget*> children[] = {
        {"entity", p->entity_page.get()}, {"relation", p->relation_page.get()}, {"shape", p->shape_page.get()},
        {"image", p->image_page.get()},   {"note", p->note_page.get()},         {"line", p->line_page.get()},
        {"layer", p->layer_page.get()},   {"text", p->text_page.get()},
    };
    for (const auto& [name, page] : children) gtk_stack_add_named(p->stack.get(), page, name);
    p->empty_page = sunk(gtk_label_new(_("No object selected")));
    gtk_widget_add_css_class(p->empty_page.get(), "dim-label");
    gtk_widget_set_valign(p->empty_page.get(), GTK_ALIGN_START);
    gtk_widget_set_margin_top(p->empty_page.get(), 24);
    gtk_stack_add_named(p->stack.get(), p->empty_page.get(), "none");
    // A child can be made visible by name only once it has been added, so this follows the
    // additions.
    gtk_stack_set_visible_child_name(p->stack.get(), "entity");

    p->notebook = corvane::adopt(GTK_NOTEBOOK(g_object_ref_sink(gtk_notebook_new())));
    gtk_widget_add_css_class(GTK_WIDGET(p->notebook.get()), "slimbar");
    gtk_widget_remove_css_class(GTK_WIDGET(p->notebook.get()), "frame");
    // The order of these two calls fixes the page numbers used below: 0 is "Object", 1 is
    // "Diagram".
    gtk_notebook_append_page(p->notebook.get(), GTK_WIDGET(p->stack.get()), gtk_label_new(_("Object")));
    gtk_notebook_append_page(p->notebook.get(), p->diagram_page.get(), gtk_label_new(_("Diagram")));
    gtk_widget_set_vexpand(GTK_WIDGET(p->notebook.get()), TRUE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(p->notebook.get()));
}

Inspector* corvane_interface_model_inspector_new(void) {
    return static_cast<Inspector*>(g_object_new(CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR, nullptr));
}

namespace {

// False for a null node as well as for one outside the diagram's list, so a negated test also
// holds for an editor that has no node.
bool holds(CorvaneInterfaceModelDiagram* diagram, CorvaneInterfaceModelNode* node) {
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
    return node && nodes && gee_abstract_collection_contains(GEE_ABSTRACT_COLLECTION(nodes), node);
}

// The per-kind pages let go of the nodes for which `leave` holds.
// A page that holds no node is not shown: the "Object" page says that nothing is selected instead.
template <typename Fn> void release_pages(Inspector* self, Fn&& leave) {
    auto* p = priv(self);
    for (GtkWidget* page : {p->entity_page.get(), p->relation_page.get(), p->line_page.get(), p->layer_page.get(),
                            p->note_page.get(), p->text_page.get(), p->shape_page.get(), p->image_page.get()}) {
        auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(page);
        // The test is also given null, for an editor that holds nothing; callers that want to skip
        // those check for it themselves.
        if (leave(corvane_interface_model_inspector_base_get_node(base))) corvane::model::inspector::release(base);
    }
    // Looked at after the loop, since the visible editor may just have lost its node. The "none"
    // label is not an inspector base, so it stays when it is already shown.
    GtkWidget* shown = gtk_stack_get_visible_child(p->stack.get());
    if (CORVANE_INTERFACE_MODEL_IS_INSPECTOR_BASE(shown) &&
        !corvane_interface_model_inspector_base_get_node(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(shown)))
        gtk_stack_set_visible_child_name(p->stack.get(), "none");
}

// Another diagram is followed: the pages let go of nodes that are not its own, and the panel shows
// its selection, the node last pressed on it or, when there is none, its "Diagram" page (the
// "Object" page then says that nothing is selected).
void show_selection(Inspector* self, CorvaneInterfaceModelDiagram* diagram) {
    auto* p = priv(self);
    release_pages(self, [&](CorvaneInterfaceModelNode* node) { return !holds(diagram, node); });
    CorvaneInterfaceModelNode* selected = corvane::model::diagram_selected_node(diagram);
    // The node last pressed may be null or no longer in the list; only a current member is bound.
    if (holds(diagram, selected)) {
        corvane_interface_model_inspector_node_change_handler(diagram, selected, self);
        return;
    }
    // Set outright, because the visible editor may still hold a node of this diagram and
    // release_pages would then have left it showing.
    gtk_stack_set_visible_child_name(p->stack.get(), "none");
    g_object_set(p->notebook.get(), "page", 1, nullptr);
}

}  // namespace

void corvane_interface_model_inspector_initialize(Inspector* self, CorvaneInterfaceModelDiagram* diagram) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(diagram != NULL);
    auto* p = priv(self);
    // Following the same diagram again leaves the current editor and notebook page as they are.
    if (p->diagram != diagram) {
        // Must come before the assignment: otherwise the old diagram would keep the address of the
        // field and, when destroyed, clear it while it points to the new one.
        forget_diagram(self);
        p->diagram = diagram;
        g_object_add_weak_pointer(G_OBJECT(diagram), reinterpret_cast<gpointer*>(&p->diagram));
        show_selection(self, diagram);
    }
    // Done on each call, also when the diagram has not changed.
    corvane::model::diagram_inspector_follow(CORVANE_INTERFACE_MODEL_DIAGRAM_INSPECTOR(p->diagram_page.get()),
                                             corvane_interface_model_diagram_get_canvas(diagram));
    // One connection per diagram: a worksheet comes to the front many times.
    if (g_signal_handler_find(diagram, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
                              reinterpret_cast<gpointer>(corvane_interface_model_inspector_node_change_handler), self))
        return;
    // The connection ends by itself when the panel goes. Switching diagrams does not remove it:
    // after A, B and A again, the third call shows A's selection but finds A's handler above and
    // adds no second one.
    g_signal_connect_object(diagram, "node-changed", G_CALLBACK(corvane_interface_model_inspector_node_change_handler),
                            self, GConnectFlags(0));
}

// Call it while the diagram still lists its nodes, as holds looks them up there to decide which
// editors to empty.
void corvane_interface_model_inspector_unbind(Inspector* self, CorvaneInterfaceModelDiagram* diagram) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(diagram != NULL);
    g_signal_handlers_disconnect_by_func(diagram, reinterpret_cast<gpointer>(corvane_interface_model_inspector_node_change_handler),
                                         self);
    // Nothing of a model that goes is edited from the panel any more.
    release_pages(self, [&](CorvaneInterfaceModelNode* node) { return node && holds(diagram, node); });
    // The "Diagram" page lets go of its canvas only if it belongs to this diagram; when another
    // one is followed, its canvas stays.
    if (priv(self)->diagram == diagram)
        corvane::model::diagram_inspector_follow(CORVANE_INTERFACE_MODEL_DIAGRAM_INSPECTOR(priv(self)->diagram_page.get()),
                                                 nullptr);
    forget_diagram(self);
}

void corvane_interface_model_inspector_node_change_handler(CorvaneInterfaceModelDiagram* diagram,
                                                           CorvaneInterfaceModelNode* node, Inspector* self) {
    g_return_if_fail(diagram != NULL);
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (!node) {
        // Nothing selected: the pages let go of whatever the diagram no longer holds (a model opened
        // in its place), so none of it is shown or edited from here.
        release_pages(self, [&](CorvaneInterfaceModelNode* held) { return held && !holds(diagram, held); });
        // An editor whose node is still in the diagram keeps it, so the "Object" page can go on
        // showing that node behind this one.
        g_object_set(p->notebook.get(), "page", 1, nullptr);
        return;
    }
    g_object_set(p->notebook.get(), "page", 0, nullptr);
    gtk_stack_set_visible_child_name(p->stack.get(), page_for(node));
    // The visible child changes at once and only the slide is animated, so this is already the
    // editor chosen above. For a relation, page_for gives "relation", the stack turns to
    // relation_page, and that widget is bound to the node.
    GtkWidget* page = gtk_stack_get_visible_child(p->stack.get());
    if (CORVANE_INTERFACE_MODEL_IS_IINSPECT(page))
        corvane_interface_model_iinspect_bind(CORVANE_INTERFACE_MODEL_IINSPECT(page), node);
}

namespace corvane::model {
GtkNotebook* inspector_notebook(Inspector* self) { return priv(self)->notebook.get(); }
GtkStack* inspector_stack(Inspector* self) { return priv(self)->stack.get(); }
// Null when no diagram is followed or the followed one has been destroyed; like the two above, it
// hands out a plain pointer without a reference for the caller.
CorvaneInterfaceModelDiagram* inspector_diagram(Inspector* self) { return priv(self)->diagram; }
}  // namespace corvane::model
