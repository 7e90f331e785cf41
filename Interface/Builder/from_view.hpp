#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_FROM_VIEW (corvane_interface_builder_from_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderFromView, corvane_interface_builder_from_view, CORVANE_INTERFACE_BUILDER, FROM_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// The FROM clause: rows of tables with optional aliases, joined by join rows (the join keyword from
// the join menu and an optional condition) and grouped by bracket rows.
struct _CorvaneInterfaceBuilderFromViewClass {
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderFromView* corvane_interface_builder_from_view_new(void);
CorvaneInterfaceBuilderFromView* corvane_interface_builder_from_view_construct(GType object_type);
// The chosen tables and their aliases (a new GeeMap of strings, ordered by key): key = the label of
// each table button (the table's quoted qualified name when it was picked), value = its alias or ""
// when it has none. A table named twice keeps the alias of its last row.
GeeMap* corvane_interface_builder_from_view_get_entity_mapping(CorvaneInterfaceBuilderFromView* self);
// The view's own "completed" handler: disconnects itself, then applies the popover's result.
void corvane_interface_builder_from_view_from_value_completed_handler(CorvaneInterfaceBuilderFromView* self, GtkWidget* target);

G_END_DECLS
