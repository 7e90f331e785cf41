#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_IINDEX_GENERAL (corvane_interface_objects_iindex_general_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIIndexGeneral, corvane_interface_objects_iindex_general, CORVANE_INTERFACE_OBJECTS, IINDEX_GENERAL,
                    GObject)

// The index editor's General page as its editor and the "index" actions reach it: the element
// list's column view (read-only property "columns"), whose model is a GtkMultiSelection over a
// GListStore of GtkStringObject, one per element. No default.
struct _CorvaneInterfaceObjectsIIndexGeneralInterface {
    GTypeInterface parent_iface;
    GtkColumnView* (*get_columns)(CorvaneInterfaceObjectsIIndexGeneral* self);
};

// Borrowed.
GtkColumnView* corvane_interface_objects_iindex_general_get_columns(CorvaneInterfaceObjectsIIndexGeneral* self);

G_END_DECLS
