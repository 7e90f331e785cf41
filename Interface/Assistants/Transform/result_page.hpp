#pragma once

#include "Interface/Assistants/Transform/data_preview.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE (corvane_interface_assistants_transform_result_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsTransformResultPage, corvane_interface_assistants_transform_result_page,
                         CORVANE_INTERFACE_ASSISTANTS_TRANSFORM, RESULT_PAGE, CorvaneInterfaceAssistantsBasePage)

struct _CorvaneInterfaceAssistantsTransformResultPageClass {
    CorvaneInterfaceAssistantsBasePageClass parent_class;
    gpointer padding[4];
};

// "Result preview" of the data synchronisation: the synchroniser's comparison as one row per pair
// (source, target, rows to insert, update and delete, identical rows, summary) and two panes with
// the selected pair's rows: the source's rows that will be written, the target's rows that will be
// changed or deleted. A row's tick ("ROW_SELECTION") and its count cells' ticks ("CELL_SELECTION")
// choose what the script and the run carry ("table|<source>|ACTIONS"). The toggles "all" (every
// pair, or only pairs with rows of the shown kinds) and "insert", "update", "delete", "identical"
// (the kinds shown) filter what is shown, never the ticks. The comparison runs when the page first
// shows and again when it shows after the pairs or sides changed.
CorvaneInterfaceAssistantsTransformResultPage* corvane_interface_assistants_transform_result_page_new(
    CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);
// The same for a subtype: `object_type` is the type to make.
CorvaneInterfaceAssistantsTransformResultPage* corvane_interface_assistants_transform_result_page_construct(
    GType object_type, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant);

// The result rows (borrowed); the rows shown (the filtered list, borrowed); a pane ("source" or
// "target"); a toolbar toggle by its name.
CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_result_page_get_model(CorvaneInterfaceAssistantsTransformResultPage* self);
GListModel* corvane_interface_assistants_transform_result_page_get_shown(CorvaneInterfaceAssistantsTransformResultPage* self);
CorvaneInterfaceAssistantsTransformDataPreview* corvane_interface_assistants_transform_result_page_get_pane(
    CorvaneInterfaceAssistantsTransformResultPage* self, const gchar* name);
GtkToggleButton* corvane_interface_assistants_transform_result_page_get_toggle(CorvaneInterfaceAssistantsTransformResultPage* self,
                                                                               const gchar* name);
// What the row's and its cells' check buttons do: set a tick (`index` -1 for the row, 2 to 5 for a
// count cell) and write the pair's ACTIONS key.
void corvane_interface_assistants_transform_result_page_set_tick(CorvaneInterfaceAssistantsTransformResultPage* self,
                                                                 CorvaneProvidersContractsRowModel* row, gint index, gboolean on);
gboolean corvane_interface_assistants_transform_result_page_get_tick(CorvaneProvidersContractsRowModel* row, gint index);
// Shows the panes for the shown row at `position`.
void corvane_interface_assistants_transform_result_page_select(CorvaneInterfaceAssistantsTransformResultPage* self, guint position);

G_END_DECLS
