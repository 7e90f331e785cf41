#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_HAVING_VIEW (corvane_interface_builder_having_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderHavingView, corvane_interface_builder_having_view, CORVANE_INTERFACE_BUILDER, HAVING_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// The HAVING clause: conditions as in WHERE, picked with the aggregate row; every row, bracket rows
// included, starts a line of its own.
struct _CorvaneInterfaceBuilderHavingViewClass {
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderHavingView* corvane_interface_builder_having_view_new(void);
CorvaneInterfaceBuilderHavingView* corvane_interface_builder_having_view_construct(GType object_type);
// The view's own "completed" handler: disconnects itself, then applies the popover's result.
void corvane_interface_builder_having_view_having_value_completed_handler(CorvaneInterfaceBuilderHavingView* self, GtkWidget* target);

G_END_DECLS
