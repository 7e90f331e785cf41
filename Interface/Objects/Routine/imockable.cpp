/*
 * Forwards calls on a routine definition page to the function table its class filled in, and
 * declares the two read-only properties such a class has to override. Each wrapper first checks
 * the instance's type, then the slot, so a class that leaves a slot empty gets a quiet no-op or
 * NULL.
 */
#include "Interface/Objects/Routine/imockable.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIMockable, corvane_interface_objects_imockable, G_TYPE_OBJECT)

static void corvane_interface_objects_imockable_default_init(CorvaneInterfaceObjectsIMockableInterface* iface) {
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    // An interface only declares the property; the implementing class supplies its value through
    // its own get_property.
    g_object_interface_install_property(iface, g_param_spec_object("store", nullptr, nullptr, G_TYPE_LIST_STORE, ro));
    g_object_interface_install_property(iface, g_param_spec_object("editor", nullptr, nullptr, CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, ro));
}

void corvane_interface_objects_imockable_save_with_value(CorvaneInterfaceObjectsIMockable* self, CorvaneBrennicMetaModelMetaFunction* function) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(self));
    auto* iface = CORVANE_INTERFACE_OBJECTS_IMOCKABLE_GET_IFACE(self);
    // With an empty slot, `function` stays as the caller passed it and nothing reports that.
    if (iface->save_with_value) iface->save_with_value(self, function);
}

GListStore* corvane_interface_objects_imockable_get_store(CorvaneInterfaceObjectsIMockable* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_OBJECTS_IMOCKABLE_GET_IFACE(self);
    // NULL can therefore mean a failed type check, an empty slot or the page's own answer.
    return iface->get_store ? iface->get_store(self) : nullptr;
}

CorvaneInterfaceEditorCodeView* corvane_interface_objects_imockable_get_editor(CorvaneInterfaceObjectsIMockable* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IMOCKABLE(self), nullptr);
    auto* iface = CORVANE_INTERFACE_OBJECTS_IMOCKABLE_GET_IFACE(self);
    return iface->get_editor ? iface->get_editor(self) : nullptr;
}
