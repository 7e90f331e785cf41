#include "Interface/Contracts/result_grid.hpp"

#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Widgets/toolbar.hpp"

#if __has_include("Interface/DataGrid/data_grid_view.hpp")
#include "Interface/DataGrid/data_grid_view.hpp"
#define CORVANE_HAS_DATA_GRID 1
#else
#define CORVANE_HAS_DATA_GRID 0
#endif

namespace corvane::quillet {

namespace {
const char* const kModelKey = "corvane-result-model";
}

#if CORVANE_HAS_DATA_GRID

GtkWidget* result_grid_new(CorvaneProvidersContractsTableModel* model) {
    auto* grid = corvane_interface_data_grid_data_grid_view_new();
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    corvane_interface_data_grid_data_grid_view_initialize(grid, setting.get(), FALSE);
    bool labels = setting && corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(
                                 corvane_brennic_contracts_setting_user_setting_get_general(setting.get()));
    GtkWidget* toolbar = corvane_interface_data_grid_data_grid_view_get_toolbar(grid);
    if (CORVANE_INTERFACE_WIDGETS_IS_TOOLBAR(toolbar))
        corvane_interface_widgets_toolbar_set_style(CORVANE_INTERFACE_WIDGETS_TOOLBAR(toolbar),
                                                    labels ? CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_BOTH
                                                           : CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    result_grid_load(GTK_WIDGET(grid), model);
    return GTK_WIDGET(grid);
}

void result_grid_load(GtkWidget* page, CorvaneProvidersContractsTableModel* model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(page));
    corvane_interface_data_grid_data_grid_view_load(CORVANE_INTERFACE_DATA_GRID_DATA_GRID_VIEW(page), model);
    g_object_set_data_full(G_OBJECT(page), kModelKey, g_object_ref(model), g_object_unref);
}

bool result_grid_is(GtkWidget* widget) { return CORVANE_INTERFACE_DATA_GRID_IS_DATA_GRID_VIEW(widget); }

GtkWidget* result_grid_data_grid(GtkWidget* page) { return result_grid_is(page) ? page : nullptr; }

#else

// Until the data grid is part of the build, a result page is a plain box that keeps its table.
GtkWidget* result_grid_new(CorvaneProvidersContractsTableModel* model) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(box, "corvane-result-page");
    result_grid_load(box, model);
    return box;
}

void result_grid_load(GtkWidget* page, CorvaneProvidersContractsTableModel* model) {
    g_object_set_data_full(G_OBJECT(page), kModelKey, g_object_ref(model), g_object_unref);
}

bool result_grid_is(GtkWidget* widget) {
    return GTK_IS_BOX(widget) && g_strcmp0(gtk_widget_get_name(widget), "corvane-result-page") == 0;
}

GtkWidget* result_grid_data_grid(GtkWidget*) { return nullptr; }

#endif

CorvaneProvidersContractsTableModel* result_grid_model(GtkWidget* page) {
    if (!page || !result_grid_is(page)) return nullptr;
    return static_cast<CorvaneProvidersContractsTableModel*>(g_object_get_data(G_OBJECT(page), kModelKey));
}

}  // namespace corvane::quillet
