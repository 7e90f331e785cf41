/*
 * Declares a derivable style type that adds only its constructors to the base style.
 */
#pragma once

#include "Interface/Objects/Model/Styles/style.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_EDIT_STYLE (corvane_interface_model_edit_style_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelEditStyle, corvane_interface_model_edit_style, CORVANE_INTERFACE_MODEL,
                         EDIT_STYLE, CorvaneInterfaceModelStyle)

struct _CorvaneInterfaceModelEditStyleClass {
    // Must stay the first member, so that a pointer to this structure also serves as one to the
    // parent's.
    CorvaneInterfaceModelStyleClass parent_class;
    gpointer padding[4];
};

// The style of notes: no frame of their own, but the editing overlay.
CorvaneInterfaceModelEditStyle* corvane_interface_model_edit_style_new(void);
CorvaneInterfaceModelEditStyle* corvane_interface_model_edit_style_construct(GType object_type);

G_END_DECLS
