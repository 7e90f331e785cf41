/*
 * Declares a derivable GObject node class that adds a text, with a getter and a setter, to its
 * parent.
 */
#pragma once

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_NOTE (corvane_interface_model_note_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelNote, corvane_interface_model_note, CORVANE_INTERFACE_MODEL, NOTE,
                         CorvaneInterfaceModelNode)

struct _CorvaneInterfaceModelNoteClass {
    // Must stay first, so that this class struct can also be used as the parent's.
    CorvaneInterfaceModelNodeClass parent_class;
    gpointer padding[4];
};

// A sticky note (kind 4): wrapped Pango markup on a coloured box.
CorvaneInterfaceModelNote* corvane_interface_model_note_new(void);
CorvaneInterfaceModelNote* corvane_interface_model_note_construct(GType object_type);
const gchar* corvane_interface_model_note_get_text(CorvaneInterfaceModelNote* self);
// NULL is stored as an empty text.
void corvane_interface_model_note_set_text(CorvaneInterfaceModelNote* self, const gchar* value);

G_END_DECLS
