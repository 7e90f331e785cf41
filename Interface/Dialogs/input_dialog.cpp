/*
 * Shows a window with a label and an entry and hands the typed text to whoever connected to its
 * "response" signal. The caller creates the dialog, fills it through initialize, then connects and
 * presents it. Ok emits the signal and then destroys the window; Cancel just destroys it, so a
 * caller that needs to know about a cancelled question has to watch the window itself.
 */
#include "Interface/Dialogs/input_dialog.hpp"

#include "Common/ref.hpp"

struct _CorvaneInterfaceDialogsInputDialog {
    GtkWindow parent_instance;
    GtkLabel* label_hint_text;
    GtkEntry* entry_user_text;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDialogsInputDialog, corvane_interface_dialogs_input_dialog, GTK_TYPE_WINDOW)

namespace {
enum { SIGNAL_RESPONSE, N_SIGNALS };
guint signals[N_SIGNALS];

void button_cancel_clicked_handler(GtkButton*, CorvaneInterfaceDialogsInputDialog* self) {
    gtk_window_destroy(GTK_WINDOW(self));
}

void button_apply_clicked_handler(GtkButton*, CorvaneInterfaceDialogsInputDialog* self) {
    // The handlers may drop their last hold on the window; keep it until we are done.
    auto hold = corvane::retain(self);
    // Copied because a handler may change the entry while the signal is being emitted. The text
    // goes out untrimmed and may be empty, so checking it is up to the handlers.
    corvane::CString text(g_strdup(gtk_editable_get_text(GTK_EDITABLE(self->entry_user_text))));
    g_signal_emit(self, signals[SIGNAL_RESPONSE], 0, text.get());
    // Comes after the emission, so handlers can still use the dialog.
    gtk_window_destroy(GTK_WINDOW(self));
}
}  // namespace

static void corvane_interface_dialogs_input_dialog_class_init(CorvaneInterfaceDialogsInputDialogClass* klass) {
    auto* wc = GTK_WIDGET_CLASS(klass);
    signals[SIGNAL_RESPONSE] = g_signal_new("response", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                            nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/input.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsInputDialog, label_hint_text);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsInputDialog, entry_user_text);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

static void corvane_interface_dialogs_input_dialog_init(CorvaneInterfaceDialogsInputDialog* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceDialogsInputDialog* corvane_interface_dialogs_input_dialog_new(void) {
    return CORVANE_INTERFACE_DIALOGS_INPUT_DIALOG(g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG, nullptr));
}

void corvane_interface_dialogs_input_dialog_initialize(CorvaneInterfaceDialogsInputDialog* self, const gchar* label,
                                                       const gchar* placeholder, const gchar* entry_default) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(label != NULL);
    g_return_if_fail(placeholder != NULL);
    g_return_if_fail(entry_default != NULL);
    gtk_label_set_text(self->label_hint_text, label);
    // The placeholder shows only while the entry is empty, so a default that is not empty hides it
    // until the user clears the text.
    gtk_editable_set_text(GTK_EDITABLE(self->entry_user_text), entry_default);
    gtk_entry_set_placeholder_text(self->entry_user_text, placeholder);
}
