/*
 * Declares the layer as a derivable GObject type on top of the node type.
 */
#pragma once

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_LAYER (corvane_interface_model_layer_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelLayer, corvane_interface_model_layer, CORVANE_INTERFACE_MODEL, LAYER,
                         CorvaneInterfaceModelNode)

struct _CorvaneInterfaceModelLayerClass {
    // Must stay first, so that a pointer to this struct also works as a node class pointer.
    CorvaneInterfaceModelNodeClass parent_class;
    gpointer padding[4];
};

// A translucent area (kind 6, zindex 10) with its name on a title tab.
CorvaneInterfaceModelLayer* corvane_interface_model_layer_new(void);
CorvaneInterfaceModelLayer* corvane_interface_model_layer_construct(GType object_type);

G_END_DECLS
