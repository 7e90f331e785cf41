#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_WHERE_VIEW (corvane_interface_builder_where_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderWhereView, corvane_interface_builder_where_view, CORVANE_INTERFACE_BUILDER, WHERE_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// The WHERE clause: conditions (name, operator, value) joined by AND/OR, negated with NOT and grouped
// in brackets. The operator button opens the operator menu.
struct _CorvaneInterfaceBuilderWhereViewClass {
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderWhereView* corvane_interface_builder_where_view_new(void);
CorvaneInterfaceBuilderWhereView* corvane_interface_builder_where_view_construct(GType object_type);

G_END_DECLS
