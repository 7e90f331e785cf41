#pragma once

#include "Brennic/Meta/meta_view.hpp"
#include "Interface/Objects/Model/Nodes/entity.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_VIEW (corvane_interface_model_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelView, corvane_interface_model_view, CORVANE_INTERFACE_MODEL, VIEW,
                         CorvaneInterfaceModelEntity)

struct _CorvaneInterfaceModelViewClass {
    CorvaneInterfaceModelEntityClass parent_class;
    gpointer padding[4];
};

// A view entity (kind 2) carrying a core-library MetaView, saved under the member "view"; drawn
// dashed 7,3 with a translucent fill.
CorvaneInterfaceModelView* corvane_interface_model_view_new(void);
CorvaneInterfaceModelView* corvane_interface_model_view_construct(GType object_type);
CorvaneBrennicMetaModelMetaView* corvane_interface_model_view_get_meta(CorvaneInterfaceModelView* self);
void corvane_interface_model_view_set_meta(CorvaneInterfaceModelView* self, CorvaneBrennicMetaModelMetaView* value);

G_END_DECLS
