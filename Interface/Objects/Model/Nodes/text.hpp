/*
 * Declares a derivable node type that adds one string, with a getter and a setter, to the base
 * node.
 */
#pragma once

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_TEXT (corvane_interface_model_text_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelText, corvane_interface_model_text, CORVANE_INTERFACE_MODEL, TEXT,
                         CorvaneInterfaceModelNode)

struct _CorvaneInterfaceModelTextClass {
    CorvaneInterfaceModelNodeClass parent_class;
    gpointer padding[4];
};

// A large outlined caption (kind 7), centred in its box.
CorvaneInterfaceModelText* corvane_interface_model_text_new(void);
CorvaneInterfaceModelText* corvane_interface_model_text_construct(GType object_type);
// The const result is not the caller's to free; copy it to keep it across a change of the text.
const gchar* corvane_interface_model_text_get_text(CorvaneInterfaceModelText* self);
void corvane_interface_model_text_set_text(CorvaneInterfaceModelText* self, const gchar* value);

G_END_DECLS
