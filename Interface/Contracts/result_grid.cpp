/*
 * Wraps the data grid view for result pages: result_grid_new configures a grid and fills it,
 * result_grid_load gives it another table later, and result_grid_is recognises such a widget.
 */
#include "Interface/Contracts/result_grid.hpp"

#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace corvane::quillet {

GtkWidget* result_grid_new(CorvaneProvidersContractsTableModel* model) {
    auto* grid = corvane_interface_data_grid_data_grid_view_new();
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_interface_data_grid_data_grid_view_initialize(grid, setting.get(), FALSE);
    // Short-circuits when there is no setting, so the general section is not read from null and
    // the toolbar gets the icon style.
    bool labels = setting && corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(
                                 corvane_brennic_contracts_setting_user_setting_get_general(setting.get()));
    GtkWidget* toolbar = corvane_interface_data_grid_data_grid_view_get_toolbar(grid);
    // The toolbar arrives as a plain GtkWidget, so its type is checked before the cast; otherwise
    // styling is skipped and the model is still loaded.
    if (CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(toolbar))
        corvane_interface_widgets_toolbar_set_style(CORVANE_INTERFACE_WIDGETS_TOOLBAR(toolbar),
                                                    labels ? CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH
                                                           : CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    corvane_interface_data_grid_data_grid_view_load(grid, model);
    return GTK_WIDGET(grid);
}

void result_grid_load(GtkWidget* page, CorvaneProvidersContractsTableModel* model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(page));
    corvane_interface_data_grid_data_grid_view_load(CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(page), model);
}

// Tests the class alone, so a data grid view created elsewhere also passes, and null gives false.
bool result_grid_is(GtkWidget* widget) { return CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(widget); }

}  // namespace corvane::quillet
