/*
 * Shows a GTK window laid out by the confirm.ui resource: creating an instance runs the init
 * function, which builds the template and so fills the label pointer.
 */
#include "Interface/Dialogs/confirm_dialog.hpp"

struct _CorvaneInterfaceDialogsConfirmDialog {
    GtkWindow parent_instance;
    GtkLabel* label_hint_text;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsConfirmDialog, corvane_interface_dialogs_confirm_dialog, GTK_TYPE_WINDOW)

static void corvane_interface_dialogs_confirm_dialog_class_init(CorvaneInterfaceDialogsConfirmDialogClass* klass) {
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/confirm.ui");
    // The field name doubles as the id looked up in the template, so rename both together.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsConfirmDialog, label_hint_text);
}

static void corvane_interface_dialogs_confirm_dialog_init(CorvaneInterfaceDialogsConfirmDialog* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceDialogsConfirmDialog* corvane_interface_dialogs_confirm_dialog_new(void) {
    return CORVANE_INTERFACE_DIALOGS_CONFIRM_DIALOG(
        g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_CONFIRM_DIALOG, nullptr));
}
