#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_ACTIONS (corvane_interface_model_diagram_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelDiagramActions, corvane_interface_model_diagram_actions, CORVANE_INTERFACE_MODEL, DIAGRAM_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "diagram" action group ("Model diagram").
CorvaneInterfaceModelDiagramActions* corvane_interface_model_diagram_actions_new(void);

G_END_DECLS
