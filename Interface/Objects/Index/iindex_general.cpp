/*
 * Registers the interface type with its read-only "columns" property and forwards the getter to
 * the function the implementing class put in its interface table.
 */
#include "Interface/Objects/Index/iindex_general.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIIndexGeneral, corvane_interface_objects_iindex_general, G_TYPE_OBJECT)

static void corvane_interface_objects_iindex_general_default_init(CorvaneInterfaceObjectsIIndexGeneralInterface* iface) {
    g_object_interface_install_property(
        iface, g_param_spec_object("columns", nullptr, nullptr, GTK_TYPE_COLUMN_VIEW, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

GtkColumnView* corvane_interface_objects_iindex_general_get_columns(CorvaneInterfaceObjectsIIndexGeneral* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IINDEX_GENERAL(self), nullptr);
    auto* iface = CORVANE_INTERFACE_OBJECTS_IINDEX_GENERAL_GET_IFACE(self);
    // An implementer that leaves this slot empty yields NULL, which callers must expect.
    return iface->get_columns ? iface->get_columns(self) : nullptr;
}
