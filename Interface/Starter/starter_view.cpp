#include "Interface/Starter/starter_view.hpp"

#include <glib/gi18n-lib.h>

// The start page as far as the window needs it: its carousel with a first page that welcomes the
// user. The profile list fills this page once connections can be opened.
struct _CorvaneInterfaceStarterStarterView {
    GtkBox parent_instance;
    AdwCarousel* carousel;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceStarterStarterView, corvane_interface_starter_starter_view, GTK_TYPE_BOX)

static void corvane_interface_starter_starter_view_class_init(CorvaneInterfaceStarterStarterViewClass*) {}

static void corvane_interface_starter_starter_view_init(CorvaneInterfaceStarterStarterView* self) {
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    self->carousel = ADW_CAROUSEL(adw_carousel_new());
    gtk_widget_set_vexpand(GTK_WIDGET(self->carousel), TRUE);
    gtk_widget_set_hexpand(GTK_WIDGET(self->carousel), TRUE);
    GtkWidget* welcome = adw_status_page_new();
    adw_status_page_set_icon_name(ADW_STATUS_PAGE(welcome), "org.gnome.Corvane");
    adw_status_page_set_title(ADW_STATUS_PAGE(welcome), _("Corvane"));
    adw_status_page_set_description(ADW_STATUS_PAGE(welcome), _("SQL client and admin tool for popular databases"));
    gtk_widget_set_hexpand(welcome, TRUE);
    adw_carousel_append(self->carousel, welcome);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(self->carousel));
    GtkWidget* dots = adw_carousel_indicator_dots_new();
    adw_carousel_indicator_dots_set_carousel(ADW_CAROUSEL_INDICATOR_DOTS(dots), self->carousel);
    gtk_box_append(GTK_BOX(self), dots);
}

GtkWidget* corvane_interface_starter_starter_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW, nullptr));
}

void corvane_interface_starter_starter_view_initialize(CorvaneInterfaceStarterStarterView* self) {
    g_return_if_fail(self != NULL);
}

void corvane_interface_starter_starter_view_scroll_to_page(CorvaneInterfaceStarterStarterView* self, guint page) {
    g_return_if_fail(self != NULL);
    guint n = adw_carousel_get_n_pages(self->carousel);
    if (page >= n) return;
    adw_carousel_scroll_to(self->carousel, adw_carousel_get_nth_page(self->carousel, page), TRUE);
}

AdwCarousel* corvane_interface_starter_starter_view_get_carousel(CorvaneInterfaceStarterStarterView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->carousel;
}
