#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_DATA_GRID_ACTIONS (corvane_interface_actions_data_grid_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsDataGridActions, corvane_interface_actions_data_grid_actions, CORVANE_INTERFACE_ACTIONS, DATA_GRID_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "datagrid" action group ("Datagrid widget"): 63 actions on the data grid of the current
// worksheet of the current workspace (a worksheet that is an IDataSheet). Each activation looks the
// grid up anew; without one the action does nothing. None of them touches a database.
CorvaneInterfaceActionsDataGridActions* corvane_interface_actions_data_grid_actions_new(void);

G_END_DECLS

#ifdef __cplusplus
#include <optional>
#include <string>
#include <string_view>

typedef struct _CorvaneInterfaceDataGridDataGridView CorvaneInterfaceDataGridDataGridView;

namespace corvane::quillet::grid {
// Runs the action `name` of the group on `grid`; `schema` and `object` name the worksheet's table for
// the SQL copies (NULL when the worksheet has none). False for an unknown name.
bool run_data_grid_action(const char* name, CorvaneInterfaceDataGridDataGridView* grid, const char* schema,
                          const char* object);
// The text transformation of a cell action by its suffix ("upper", "md5", "url_decode", ...), or
// nothing when the text cannot be transformed (an unknown suffix, text that is no Base64 or URL code).
std::optional<std::string> transform_cell_text(std::string_view suffix, std::string_view text);
}  // namespace corvane::quillet::grid
#endif
