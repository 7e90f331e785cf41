#pragma once

#include "Interface/Objects/View/standard_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW (corvane_interface_objects_materialized_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsMaterializedView, corvane_interface_objects_materialized_view, CORVANE_INTERFACE_OBJECTS,
                     MATERIALIZED_VIEW, CorvaneInterfaceObjectsStandardView)

// The materialized-view editor: the view editor with the materialized view's Advanced tab (owner,
// tablespace, fill factor, with data) whatever the provider.
CorvaneInterfaceObjectsMaterializedView* corvane_interface_objects_materialized_view_new(void);

G_END_DECLS
