#pragma once

#include <gtk/gtk.h>
#include "Interface/DataGrid/igridable.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_DATA_PREVIEW (corvane_interface_assistants_transform_data_preview_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformDataPreview, corvane_interface_assistants_transform_data_preview,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, DATA_PREVIEW, GtkBox)

struct _CorvaneInterfaceAssistantsTransformDataPreviewClass {
    GtkBoxClass parent_class;
    gpointer padding[4];
};

// A small titled grid (an icon and a title over a read-only data grid and a text pane) that shows a
// TableModel; implements IGridable (read-only property "grid").
CorvaneInterfaceAssistantsTransformDataPreview* corvane_interface_assistants_transform_data_preview_new(void);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformDataPreview* corvane_interface_assistants_transform_data_preview_construct(GType object_type);
// Shows `model` under `title` with the icon `icon`: the grid gets one column per column of the model.
void corvane_interface_assistants_transform_data_preview_preview(CorvaneInterfaceAssistantsTransformDataPreview* self, const gchar* title,
                                                                 const gchar* icon, CorvaneProvidersContractsTableModel* model);
// Shows `rows` (RowModels laid out as the model last previewed) in place of the model's own rows,
// keeping the columns; NULL shows the model's rows again. The rows reach the grid a batch per frame,
// so that many rows never hold up the window.
void corvane_interface_assistants_transform_data_preview_show_rows(CorvaneInterfaceAssistantsTransformDataPreview* self, GListModel* rows);
// The rows shown now (borrowed), and the title.
GListModel* corvane_interface_assistants_transform_data_preview_get_rows(CorvaneInterfaceAssistantsTransformDataPreview* self);
const gchar* corvane_interface_assistants_transform_data_preview_get_title(CorvaneInterfaceAssistantsTransformDataPreview* self);

G_END_DECLS
