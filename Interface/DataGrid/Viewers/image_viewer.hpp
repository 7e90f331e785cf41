#pragma once

#include <gtk/gtk.h>
#include "Interface/DataGrid/Viewers/cell_viewer_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_IMAGE_VIEWER (corvane_interface_data_grid_image_viewer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridImageViewer, corvane_interface_data_grid_image_viewer,
                     CORVANE_INTERFACE_DATA_GRID, IMAGE_VIEWER, CorvaneInterfaceDataGridCellViewerBase)

// The cell viewer "image": a binary cell as a still or animated picture ("image-missing-symbolic"
// for anything else), fitted into the pane as chosen in its context menu (action "resize" under the
// prefix "ImageViewer", int32 state: the GtkContentFit, contain at first), and binary or NULL cells
// filled from a file (import or drop).
CorvaneInterfaceDataGridImageViewer* corvane_interface_data_grid_image_viewer_new(void);

G_END_DECLS
