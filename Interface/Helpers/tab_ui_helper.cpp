/*
 * Builds the icon-and-label boxes used as tab and button content; the tab form is the general one
 * with a horizontal orientation and a spacing of 5.
 */
#include "Interface/Helpers/tab_ui_helper.hpp"

struct _CorvaneInterfaceHelpersTabUIHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersTabUIHelper, corvane_interface_helpers_tab_ui_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_tab_ui_helper_class_init(CorvaneInterfaceHelpersTabUIHelperClass*) {}
static void corvane_interface_helpers_tab_ui_helper_init(CorvaneInterfaceHelpersTabUIHelper*) {}

GtkWidget* corvane_interface_helpers_tab_ui_helper_create_tab_widget(const gchar* title, const gchar* icon) {
    g_return_val_if_fail(title != NULL, nullptr);
    g_return_val_if_fail(icon != NULL, nullptr);
    // The icon comes first here, the title first in our own parameters; both are strings, so the
    // compiler would not notice a swap.
    return corvane_interface_helpers_tab_ui_helper_create_button_content(icon, title, GTK_ORIENTATION_HORIZONTAL, 5);
}

GtkWidget* corvane_interface_helpers_tab_ui_helper_create_button_content(const gchar* icon, const gchar* title,
                                                                         GtkOrientation orientation, gint spacing) {
    g_return_val_if_fail(icon != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    // The box is returned with a floating reference, which the container it is put into takes
    // over.
    GtkWidget* box = gtk_box_new(orientation, spacing);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(icon));
    gtk_box_append(GTK_BOX(box), gtk_label_new(title));
    return box;
}
