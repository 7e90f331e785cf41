#include "Interface/Starter/home_view.hpp"

#include <glib/gi18n-lib.h>

// The home page as far as the window needs it; the tiles and announcements come with the online services.
struct _CorvaneInterfaceStarterHomeView {
    AdwBin parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceStarterHomeView, corvane_interface_starter_home_view, ADW_TYPE_BIN)

static void corvane_interface_starter_home_view_class_init(CorvaneInterfaceStarterHomeViewClass*) {}

static void corvane_interface_starter_home_view_init(CorvaneInterfaceStarterHomeView* self) {
    GtkWidget* page = adw_status_page_new();
    adw_status_page_set_icon_name(ADW_STATUS_PAGE(page), "corvane-server-postgresql");
    adw_status_page_set_title(ADW_STATUS_PAGE(page), "PostgreSQL");
    adw_bin_set_child(ADW_BIN(self), page);
}

GtkWidget* corvane_interface_starter_home_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_STARTER_TYPE_HOME_VIEW, nullptr));
}

void corvane_interface_starter_home_view_initialize(CorvaneInterfaceStarterHomeView* self) {
    g_return_if_fail(self != NULL);
}
