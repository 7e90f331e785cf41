#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceModelNode CorvaneInterfaceModelNode;

#define CORVANE_INTERFACE_MODEL_TYPE_IINSPECT (corvane_interface_model_iinspect_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceModelIInspect, corvane_interface_model_iinspect, CORVANE_INTERFACE_MODEL, IINSPECT,
                    GObject)

// A page of the model inspector that can be bound to a diagram node.
struct _CorvaneInterfaceModelIInspectInterface {
    GTypeInterface parent_iface;
    void (*bind)(CorvaneInterfaceModelIInspect* self, CorvaneInterfaceModelNode* node);
};

// Calls the page's `bind` slot when it has one.
void corvane_interface_model_iinspect_bind(CorvaneInterfaceModelIInspect* self, CorvaneInterfaceModelNode* node);

G_END_DECLS
