#pragma once

#include "Interface/Objects/worksheet.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_TOOLS_VIEW (corvane_interface_objects_tools_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsToolsView, corvane_interface_objects_tools_view, CORVANE_INTERFACE_OBJECTS,
                     TOOLS_VIEW, CorvaneInterfaceObjectsWorksheet)

// The data tools as large tiles (export, import, history, document, model); a press on a tile runs
// the "tools" action it names. A tile is sensitive exactly when its action is enabled. The tiles are
// built anew by every initialize.
struct _CorvaneInterfaceObjectsToolsView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    GtkFlowBox* flow_box;  // the tiles (owned by the widget tree)
};

CorvaneInterfaceObjectsToolsView* corvane_interface_objects_tools_view_new(void);

G_END_DECLS
