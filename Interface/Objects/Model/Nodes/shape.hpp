/*
 * Declares a derivable GObject node type that adds ten drawing functions to the base node, each
 * taking the shape and the cairo context to draw on. The drawings are plain functions rather than
 * slots in the class structure, so a subclass cannot replace one by overriding it.
 */
#pragma once

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_SHAPE (corvane_interface_model_shape_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelShape, corvane_interface_model_shape, CORVANE_INTERFACE_MODEL, SHAPE,
                         CorvaneInterfaceModelNode)

struct _CorvaneInterfaceModelShapeClass {
    // The parent's class structure has to stay first, because GObject uses one pointer for both.
    CorvaneInterfaceModelNodeClass parent_class;
    // Spare slots: a virtual method can take one later without changing the structure's size for
    // subclasses.
    gpointer padding[4];
};

// One of the ten symbols (kinds 11 to 20, set by the node factory) drawn inside its box.
CorvaneInterfaceModelShape* corvane_interface_model_shape_new(void);
// For subclasses, which pass their own GType here.
CorvaneInterfaceModelShape* corvane_interface_model_shape_construct(GType object_type);
// The ten drawings, each filling the node's box.
void corvane_interface_model_shape_draw_rectangle(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_ellipse(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_user(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_database(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_server(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_cloud(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_desktop(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_mobile(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_trigger(CorvaneInterfaceModelShape* self, cairo_t* ctx);
void corvane_interface_model_shape_draw_bubble(CorvaneInterfaceModelShape* self, cairo_t* ctx);

G_END_DECLS
