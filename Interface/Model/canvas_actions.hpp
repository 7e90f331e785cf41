#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_CANVAS_ACTIONS (corvane_interface_model_canvas_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelCanvasActions, corvane_interface_model_canvas_actions, CORVANE_INTERFACE_MODEL, CANVAS_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "canvas" action group ("Model canvas").
CorvaneInterfaceModelCanvasActions* corvane_interface_model_canvas_actions_new(void);

G_END_DECLS
