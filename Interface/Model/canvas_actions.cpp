#include "Interface/Model/canvas_actions.hpp"

#include <glib/gi18n-lib.h>

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceModelCanvasActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelCanvasActions, corvane_interface_model_canvas_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

static void corvane_interface_model_canvas_actions_class_init(CorvaneInterfaceModelCanvasActionsClass*) {}

static void corvane_interface_model_canvas_actions_init(CorvaneInterfaceModelCanvasActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "canvas", _("Model canvas"), _("Model canvas actions"), nullptr, 0);
}

CorvaneInterfaceModelCanvasActions* corvane_interface_model_canvas_actions_new(void) {
    return CORVANE_INTERFACE_MODEL_CANVAS_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_MODEL_TYPE_CANVAS_ACTIONS));
}
