#pragma once

#include <gtk/gtk.h>
#include <gee.h>

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_CANVAS (corvane_interface_model_canvas_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelCanvas, corvane_interface_model_canvas, CORVANE_INTERFACE_MODEL, CANVAS,
                     GtkDrawingArea)

// The drawing surface of a diagram: an A4 sheet with a grid and page breaks (dark in the dark
// style), the relationships between its entities, the nodes of the diagram's list in z-order, and pointer and keyboard editing (selection, hover, move, resize,
// rubber band, alignment, z-order, node creation and deletion requests). It works on the list it
// is given and never owns nodes of its own.
//
// Signals: "node-create-request" (kind, GtkGestureClick, n_press, x, y) on a primary press while
// a creation is armed; "node-delete-request" (kind 0: the focused nodes) on Delete; "nodes-changed"
// after anything changed the model rather than the selection: a cut or a paste, a drag that moved
// or resized nodes, an arrow-key nudge, an alignment, a z-order change, a size to fit, an added
// point.
CorvaneInterfaceModelCanvas* corvane_interface_model_canvas_new(GeeArrayList* nodes, gboolean designer_mode);
gboolean corvane_interface_model_canvas_get_designer_mode(CorvaneInterfaceModelCanvas* self);
// Draws every node, the one in editing mode last; `x` and `y` are the pointer position.
void corvane_interface_model_canvas_draw_all(CorvaneInterfaceModelCanvas* self, cairo_t* ctx, gdouble x, gdouble y);
// The smallest rectangle holding every node (of a line, its start and every point).
void corvane_interface_model_canvas_document_rectangle(CorvaneInterfaceModelCanvas* self, gdouble* x, gdouble* y,
                                                       gdouble* width, gdouble* height);
// The topmost node containing the point (highest zindex; the earliest among equals), a new reference.
CorvaneInterfaceModelNode* corvane_interface_model_canvas_get_node_at_pointer(CorvaneInterfaceModelCanvas* self,
                                                                              gdouble x, gdouble y);
// The first node of that name, a new reference.
CorvaneInterfaceModelNode* corvane_interface_model_canvas_get_node_by_name(CorvaneInterfaceModelCanvas* self,
                                                                           const gchar* name);
// A new list of the focused nodes, in list order.
void corvane_interface_model_canvas_get_node_focused(CorvaneInterfaceModelCanvas* self, GeeArrayList** result);
gint corvane_interface_model_canvas_get_selected_nodes(CorvaneInterfaceModelCanvas* self);
gboolean corvane_interface_model_canvas_is_node_editable(CorvaneInterfaceModelCanvas* self);
// Arms the creation of a node of `kind` by the next primary press, with that kind's cursor.
void corvane_interface_model_canvas_create_pending(CorvaneInterfaceModelCanvas* self, CorvaneInterfaceModelNodeKind kind);
void corvane_interface_model_canvas_select_nodes_all(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_select_nodes_inverse(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_select_nodes_with_same_type(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_make_entity_size_fit(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_add_point(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_node_align_horizontal(CorvaneInterfaceModelCanvas* self, GtkAlign align);
void corvane_interface_model_canvas_node_align_vertical(CorvaneInterfaceModelCanvas* self, GtkAlign align);
void corvane_interface_model_canvas_update_node_zindex_focused(CorvaneInterfaceModelCanvas* self,
                                                               CorvaneInterfaceModelNodeZOrder order);
// Clipboard: copy the focused nodes, cut them (copy, then take them out of the list), paste what
// the clipboard holds.
void corvane_interface_model_canvas_do_node_copy(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_do_node_cut(CorvaneInterfaceModelCanvas* self);
void corvane_interface_model_canvas_do_node_paste(CorvaneInterfaceModelCanvas* self);
// Appends copies of `nodes` as a group whose top-left corner lands on the pointer (on the
// originals' corner while the pointer is at 0); the copies become the focused nodes.
void corvane_interface_model_canvas_paste_nodes(CorvaneInterfaceModelCanvas* self, GeeArrayList* nodes);
// The text of the one focused note, or a new note at the pointer.
void corvane_interface_model_canvas_paste_text(CorvaneInterfaceModelCanvas* self, const gchar* text);
// The picture of the one focused image (its size kept), or a new image of the picture's size at the pointer.
void corvane_interface_model_canvas_paste_image(CorvaneInterfaceModelCanvas* self, GdkPixbuf* pixbuf);
// The resize cursor of the node's handle under the point.
void corvane_interface_model_canvas_update_border_cursor(CorvaneInterfaceModelCanvas* self,
                                                         CorvaneInterfaceModelNode* node, gdouble x, gdouble y);

G_END_DECLS

#ifdef __cplusplus
// The canvas's input steps, with the button and modifiers of the event as arguments. The canvas's
// own controllers call them; widget tests drive them the same way.
namespace corvane::model {
void canvas_press(CorvaneInterfaceModelCanvas* self, guint button, int n_press, double x, double y);
void canvas_release(CorvaneInterfaceModelCanvas* self, guint button, double x, double y, GdkModifierType state);
void canvas_motion(CorvaneInterfaceModelCanvas* self, double x, double y, GdkModifierType state);
bool canvas_key_pressed(CorvaneInterfaceModelCanvas* self, guint keyval, GdkModifierType state);
void canvas_enter(CorvaneInterfaceModelCanvas* self);
void canvas_leave(CorvaneInterfaceModelCanvas* self);
// Tells the diagram that the model changed (the canvas's "nodes-changed"): the inspector calls it
// after an edit that changed a node, so that the page is marked as unsaved.
void canvas_changed(CorvaneInterfaceModelCanvas* self);
// Whether views are drawn linked to the tables and views they read (the diagram page's "Show view
// relationships"); foreign keys between tables are always drawn.
void canvas_set_view_relations(CorvaneInterfaceModelCanvas* self, bool shown);
bool canvas_view_relations(CorvaneInterfaceModelCanvas* self);
// The node list's items, borrowed (no reference is taken), for loops that run per frame.
CorvaneInterfaceModelNode* node_at(GeeArrayList* nodes, int i);
int node_count(GeeArrayList* nodes);
}  // namespace corvane::model
#endif
