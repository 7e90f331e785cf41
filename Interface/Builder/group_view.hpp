/*
 * Declares the GROUP BY view as a derivable GObject type on top of the expression view, with its
 * two constructors.
 */
#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_GROUP_VIEW (corvane_interface_builder_group_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderGroupView, corvane_interface_builder_group_view, CORVANE_INTERFACE_BUILDER, GROUP_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// The GROUP BY list: one column or expression per row.
struct _CorvaneInterfaceBuilderGroupViewClass {
    // Has to stay the first member, because GObject treats this struct as the parent's class
    // struct too.
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderGroupView* corvane_interface_builder_group_view_new(void);
CorvaneInterfaceBuilderGroupView* corvane_interface_builder_group_view_construct(GType object_type);

G_END_DECLS
