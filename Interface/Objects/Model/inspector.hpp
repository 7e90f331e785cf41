#pragma once

#include <gtk/gtk.h>

#include "Interface/Objects/Model/diagram.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR (corvane_interface_model_inspector_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelInspector, corvane_interface_model_inspector, CORVANE_INTERFACE_MODEL,
                     INSPECTOR, GtkBox)

// The property sheet of the data-model designer: an "Object" tab holding one page per node kind
// and a "Diagram" tab. It follows the "node-changed" signal of the diagrams it is initialised
// with: a pressed node shows and binds its kind's page, a press on empty canvas turns to "Diagram".
CorvaneInterfaceModelInspector* corvane_interface_model_inspector_new(void);

// Follows `diagram` (not kept alive): its node changes reach the panel until `unbind`.
void corvane_interface_model_inspector_initialize(CorvaneInterfaceModelInspector* self,
                                                  CorvaneInterfaceModelDiagram* diagram);
// Stops following `diagram`.
void corvane_interface_model_inspector_unbind(CorvaneInterfaceModelInspector* self,
                                              CorvaneInterfaceModelDiagram* diagram);
// The handler of "node-changed" (node or NULL).
void corvane_interface_model_inspector_node_change_handler(CorvaneInterfaceModelDiagram* diagram,
                                                           CorvaneInterfaceModelNode* node,
                                                           CorvaneInterfaceModelInspector* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::model {
// The panel's notebook and stack (borrowed), for the workspace and widget tests.
GtkNotebook* inspector_notebook(CorvaneInterfaceModelInspector* self);
GtkStack* inspector_stack(CorvaneInterfaceModelInspector* self);
// The followed diagram, or NULL.
CorvaneInterfaceModelDiagram* inspector_diagram(CorvaneInterfaceModelInspector* self);
}  // namespace corvane::model
#endif
