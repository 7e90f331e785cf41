#pragma once

#include <gio/gio.h>
#include "Brennic/Meta/meta_function.hpp"
#include "Interface/Editor/code_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_IMOCKABLE (corvane_interface_objects_imockable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIMockable, corvane_interface_objects_imockable, CORVANE_INTERFACE_OBJECTS, IMOCKABLE, GObject)

// A routine definition page that can write its parameters with their test values and hands out its
// parameter list ("store", a GListStore of GtkStringObject) and body editor ("editor"). No defaults.
struct _CorvaneInterfaceObjectsIMockableInterface {
    GTypeInterface parent_iface;
    void (*save_with_value)(CorvaneInterfaceObjectsIMockable* self, CorvaneBrennicMetaModelMetaFunction* function);
    GListStore* (*get_store)(CorvaneInterfaceObjectsIMockable* self);
    CorvaneInterfaceEditorCodeView* (*get_editor)(CorvaneInterfaceObjectsIMockable* self);
};

// Writes the page into `function` as save does, each parameter with its "=>" test value.
void corvane_interface_objects_imockable_save_with_value(CorvaneInterfaceObjectsIMockable* self,
                                                         CorvaneBrennicMetaModelMetaFunction* function);
// Borrowed.
GListStore* corvane_interface_objects_imockable_get_store(CorvaneInterfaceObjectsIMockable* self);
CorvaneInterfaceEditorCodeView* corvane_interface_objects_imockable_get_editor(CorvaneInterfaceObjectsIMockable* self);

G_END_DECLS
