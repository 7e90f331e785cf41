/*
 * Edits image nodes, adding a row for the picture's file to the rows the inspector base handles. A
 * path reaches that row by typing, by the file chooser behind its icon or from the node itself,
 * and the row's "changed" handler is what stores it in the node. The base also watches the bound
 * node and updates the row when its file name changes elsewhere.
 */
#include "Interface/Objects/Model/Inspectors/image_inspector.hpp"

#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Helpers/action_helper.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelImageInspector, corvane_interface_model_image_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
// Shorter than the entity page's list: the base skips rows it does not find, so padding, colours
// and line settings are simply absent here.
const std::initializer_list<const char*> kRows = {"object_name", "image", "left", "top", "width", "height", "object_opacity"};
}  // namespace

void corvane_interface_model_image_inspector_node_image_change_handler(CorvaneInterfaceModelImageInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    // With "a.png" in both node and row the comparison gives 0 and nothing is stored; "b.png" in
    // the row differs and is. `g_strcmp0` accepts a null file name and tells it apart from an
    // empty text.
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        auto* image = CORVANE_INTERFACE_MODEL_IS_IMAGE(node) ? CORVANE_INTERFACE_MODEL_IMAGE(node) : nullptr;
        // The row showing the node's own file writes nothing (the picture is not read again).
        if (image && g_strcmp0(corvane_interface_model_image_get_filename(image), gtk_editable_get_text(editable)) == 0) return;
        corvane_interface_model_image_set_filename(image, gtk_editable_get_text(editable));
    });
}

void corvane_interface_model_image_inspector_image_icon_press_handler(CorvaneInterfaceModelImageInspector* self, GtkEntry* entry) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(entry != NULL);
    // The chooser is given the entry and the name of its "text" property. Setting that property
    // fires "changed", so a chosen path takes the same way into the node as a typed one.
    corvane_interface_helpers_action_helper_load_image_file(G_OBJECT(entry), "text");
}

static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    // Kept first, since the handlers fired by filling the rows look up the bound node.
    ins::keep(base, node);
    if (!CORVANE_INTERFACE_MODEL_IS_IMAGE(node)) return;
    auto* kind = CORVANE_INTERFACE_MODEL_IMAGE(node);
    ins::set_text(ins::row(base, "image"), corvane_interface_model_image_get_filename(kind));
    // Fills the shared rows and starts watching the node for changes made outside the page.
    ins::fill(base);
}

static void corvane_interface_model_image_inspector_class_init(CorvaneInterfaceModelImageInspectorClass* klass) {
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/image.ui", kRows);
}

static void corvane_interface_model_image_inspector_init(CorvaneInterfaceModelImageInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    ins::page_setup(base, corvane_interface_model_image_inspector_get_type(), kRows);
    g_signal_connect_object(ins::editable_of(ins::row(base, "image")), "changed", G_CALLBACK(corvane_interface_model_image_inspector_node_image_change_handler), self,
                            G_CONNECT_SWAPPED);
    // Connected to the row itself, which therefore has to be a `GtkEntry`, not a row wrapped
    // around one. The signal carries an icon position that the handler does not take, so the
    // lambda drops it and puts the page first; the `+` turns the lambda into the plain function
    // pointer that `G_CALLBACK` can cast.
    g_signal_connect_object(ins::row(base, "image"), "icon-press",
                            G_CALLBACK(+[](GtkEntry* entry, GtkEntryIconPosition, gpointer page) {
                                corvane_interface_model_image_inspector_image_icon_press_handler(
                                    CORVANE_INTERFACE_MODEL_IMAGE_INSPECTOR(page), entry);
                            }),
                            self, GConnectFlags(0));
}

// Takes the type so that a subclass can be created through the same function.
CorvaneInterfaceModelImageInspector* corvane_interface_model_image_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelImageInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelImageInspector* corvane_interface_model_image_inspector_new(void) { return corvane_interface_model_image_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_IMAGE_INSPECTOR); }
