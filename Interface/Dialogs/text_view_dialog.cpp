/*
 * Loads the text of a one-line field into a multi-line editor window and, on apply, writes the
 * edited text back to the field. The constructor copies the text in once and keeps a reference to
 * the field; the two button handlers, named in the window's template, either write back and close
 * or just close. Nothing reaches the field before apply, and apply replaces its whole text,
 * including a change made there in the meantime.
 */
#include "Interface/Dialogs/text_view_dialog.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Widgets/plain_text_view.hpp"

struct _CorvaneInterfaceDialogsTextViewDialog {
    GtkWindow parent_instance;
    CorvaneInterfaceWidgetsPlainTextView* editor;
};

struct CorvaneInterfaceDialogsTextViewDialogPrivate {
    // A strong reference, so the field is still valid when apply runs even if its own window has
    // let go of it. It is released in finalize.
    corvane::Ref<GtkWidget> editable;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsTextViewDialog, corvane_interface_dialogs_text_view_dialog,
                                 GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsTextViewDialog, corvane_interface_dialogs_text_view_dialog)

namespace {

void button_cancel_clicked_handler(GtkButton*, CorvaneInterfaceDialogsTextViewDialog* self) {
    gtk_window_destroy(GTK_WINDOW(self));
}

void button_apply_clicked_handler(GtkButton*, CorvaneInterfaceDialogsTextViewDialog* self) {
    GtkWidget* editable = priv(self)->editable.get();
    corvane::CString text(corvane_interface_widgets_plain_text_view_get_text(self->editor));
    const char* value = corvane::str_or(text.get());
    // GtkEditable is tried first, as in the constructor, so text is read and written through the
    // same interface. A widget of neither kind gets nothing written, and the window still closes.
    if (GTK_IS_EDITABLE(editable)) gtk_editable_set_text(GTK_EDITABLE(editable), value);
    else if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) g_object_set(editable, "text", value, nullptr);
    gtk_window_destroy(GTK_WINDOW(self));
}

}  // namespace

static void finalize(GObject* obj) {
    // GObject frees the private memory but knows nothing of C++ destructors, so the struct is
    // destroyed by hand; this drops the reference to the field.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_TEXT_VIEW_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_text_view_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_text_view_dialog_class_init(CorvaneInterfaceDialogsTextViewDialogClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to the editor's class by name. The type has to be registered before the
    // template is parsed, or GtkBuilder cannot find it.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_PLAIN_TEXT_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/textview.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsTextViewDialog, editor);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

static void corvane_interface_dialogs_text_view_dialog_init(CorvaneInterfaceDialogsTextViewDialog* self) {
    // Must come first: the private memory is raw until its C++ members are constructed.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceDialogsTextViewDialog* corvane_interface_dialogs_text_view_dialog_new(GtkWidget* editable,
                                                                                      const gchar* title) {
    g_return_val_if_fail(editable != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_DIALOGS_TEXT_VIEW_DIALOG(
        g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_TEXT_VIEW_DIALOG, "title", title, nullptr));
    priv(self)->editable = corvane::retain(editable);
    if (GtkWindow* main = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(self), main);
    if (GTK_IS_EDITABLE(editable)) {
        corvane_interface_widgets_plain_text_view_set_text(self->editor, gtk_editable_get_text(GTK_EDITABLE(editable)));
    } else if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) {
        corvane::CString text;
        g_object_get(editable, "text", text.out(), nullptr);
        corvane_interface_widgets_plain_text_view_set_text(self->editor, corvane::str_or(text.get()));
    }
    return self;
}
