#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

// A connection's schemas with their tables and views as a tree, from which the chosen tables and
// views are dragged out as text: their qualified names joined by ",", a part quoted where it would
// not read back bare (a selection of schemas only gives no drag). The tree fills as the server answers.
//
// Property "child": the one widget the view lays out.
#define CORVANE_INTERFACE_BUILDER_TYPE_ENTITY_VIEW (corvane_interface_builder_entity_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderEntityView, corvane_interface_builder_entity_view, CORVANE_INTERFACE_BUILDER, ENTITY_VIEW,
                         GtkWidget)

struct _CorvaneInterfaceBuilderEntityViewClass {
    GtkWidgetClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderEntityView* corvane_interface_builder_entity_view_new(void);
// Keeps the connection (not NULL) and lists its schemas (the server's own temporary and toast
// schemas left out), each with its tables and views.
void corvane_interface_builder_entity_view_initialize(CorvaneInterfaceBuilderEntityView* self,
                                                      CorvaneBrennicContractsDatabaseIConnection* connection);
// Borrowed.
GtkWidget* corvane_interface_builder_entity_view_get_child(CorvaneInterfaceBuilderEntityView* self);
// Only keeps `child` (may be NULL) and notifies "child"; it neither parents nor unparents a widget.
void corvane_interface_builder_entity_view_set_child(CorvaneInterfaceBuilderEntityView* self, GtkWidget* child);

G_END_DECLS
