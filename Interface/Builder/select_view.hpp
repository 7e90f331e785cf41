#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_SELECT_VIEW (corvane_interface_builder_select_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderSelectView, corvane_interface_builder_select_view, CORVANE_INTERFACE_BUILDER, SELECT_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// The select list: expressions with optional aliases, and the DISTINCT switch (toggle_distinct).
struct _CorvaneInterfaceBuilderSelectViewClass {
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderSelectView* corvane_interface_builder_select_view_new(void);
CorvaneInterfaceBuilderSelectView* corvane_interface_builder_select_view_construct(GType object_type);
// The view's own "completed" handler: disconnects itself, then applies the popover's result.
void corvane_interface_builder_select_view_select_value_completed_handler(CorvaneInterfaceBuilderSelectView* self, GtkWidget* target);

G_END_DECLS
