#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Setting/user_setting.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_STYLE (corvane_interface_data_grid_data_grid_style_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDataGridDataGridStyle, corvane_interface_data_grid_data_grid_style,
                     CORVANE_INTERFACE_DATA_GRID, DATA_GRID_STYLE, GObject)

// The style sheet of the grid's cell classes ("datagrid-<kind>", "datagrid-current", ...) made from
// the user's data-grid colours and font, installed on the default display and rebuilt whenever the
// user setting reports "changed".

// The process-wide instance (a new reference), made on the first call.
CorvaneInterfaceDataGridDataGridStyle* corvane_interface_data_grid_data_grid_style_default(void);
CorvaneInterfaceDataGridDataGridStyle* corvane_interface_data_grid_data_grid_style_new(void);
// The first call keeps the setting, follows its "changed" signal and installs the sheet; later calls
// do nothing.
void corvane_interface_data_grid_data_grid_style_initialize(CorvaneInterfaceDataGridDataGridStyle* self,
                                                           CorvaneBrennicContractsSettingUserSetting* setting);
// The provider installed now (not a new reference), NULL before the first initialize.
GtkCssProvider* corvane_interface_data_grid_data_grid_style_get_provider(CorvaneInterfaceDataGridDataGridStyle* self);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::quillet::grid {
// The sheet text for a data-grid settings group.
std::string data_grid_style_sheet(CorvaneBrennicContractsSettingDataGridSetting* setting);
}  // namespace corvane::quillet::grid
#endif
