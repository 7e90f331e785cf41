#pragma once

#include "Interface/Builder/expression_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_ORDER_VIEW (corvane_interface_builder_order_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderOrderView, corvane_interface_builder_order_view, CORVANE_INTERFACE_BUILDER, ORDER_VIEW,
                         CorvaneInterfaceBuilderExpressionView)

// The ORDER BY list: a column and its direction (the method menu: NONE, ASC, DESC) per row.
struct _CorvaneInterfaceBuilderOrderViewClass {
    CorvaneInterfaceBuilderExpressionViewClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceBuilderOrderView* corvane_interface_builder_order_view_new(void);
CorvaneInterfaceBuilderOrderView* corvane_interface_builder_order_view_construct(GType object_type);
// The directions of the method menu, in menu order.
#define CORVANE_INTERFACE_BUILDER_ORDER_VIEW_ORDER_METHODS_LENGTH 3
extern const gchar* const CORVANE_INTERFACE_BUILDER_ORDER_VIEW_ORDER_METHODS[];

G_END_DECLS
