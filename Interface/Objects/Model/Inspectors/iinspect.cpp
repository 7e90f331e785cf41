/*
 * Lets a caller hand a diagram node to an inspector page without knowing its class; the default
 * leaves `bind` null, so implementing it is optional.
 */
#include "Interface/Objects/Model/Inspectors/iinspect.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceModelIInspect, corvane_interface_model_iinspect, G_TYPE_OBJECT)

static void corvane_interface_model_iinspect_default_init(CorvaneInterfaceModelIInspectInterface*) {}

void corvane_interface_model_iinspect_bind(CorvaneInterfaceModelIInspect* self, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(self != NULL);
    auto* iface = CORVANE_INTERFACE_MODEL_IINSPECT_GET_IFACE(self);
    if (iface->bind) iface->bind(self, node);
}
