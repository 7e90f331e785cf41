#pragma once

#include "Interface/Objects/Model/Styles/style.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_NONE_STYLE (corvane_interface_model_none_style_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelNoneStyle, corvane_interface_model_none_style, CORVANE_INTERFACE_MODEL,
                         NONE_STYLE, CorvaneInterfaceModelStyle)

struct _CorvaneInterfaceModelNoneStyleClass {
    CorvaneInterfaceModelStyleClass parent_class;
    gpointer padding[4];
};

// The style of text, images and the ten shapes: no frame of their own and no editing overlay.
CorvaneInterfaceModelNoneStyle* corvane_interface_model_none_style_new(void);
CorvaneInterfaceModelNoneStyle* corvane_interface_model_none_style_construct(GType object_type);

G_END_DECLS
