#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_LIMIT_VIEW (corvane_interface_builder_limit_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderLimitView, corvane_interface_builder_limit_view, CORVANE_INTERFACE_BUILDER, LIMIT_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// LIMIT and OFFSET: two rows of a label and an entry ("Offset" and "Count"); typing makes the view
// dirty. Its text is "LIMIT <count>" (left out while Count is empty) and "OFFSET <offset>".
struct _CorvaneInterfaceBuilderLimitViewClass {
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderLimitView* corvane_interface_builder_limit_view_new(void);
CorvaneInterfaceBuilderLimitView* corvane_interface_builder_limit_view_construct(GType object_type);

G_END_DECLS
