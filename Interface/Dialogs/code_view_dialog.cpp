/*
 * Opens the text of another widget in a code view inside a window of its own and writes it back on
 * request. The constructor copies the text in and the apply handler copies it out. Both choose the
 * route the same way: the GtkEditable interface first, else the "text" property of an
 * ITextEditable. Nothing reaches the widget before apply, so closing the window any other way
 * leaves it as it was.
 */
#include "Interface/Dialogs/code_view_dialog.hpp"

#include <string>

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Helpers/main_window.hpp"

struct _CorvaneInterfaceDialogsCodeViewDialog {
    GtkWindow parent_instance;
    CorvaneInterfaceEditorCodeView* editor;
};

struct CorvaneInterfaceDialogsCodeViewDialogPrivate {
    // A strong reference, so that applying still has a valid widget to write to even if the page
    // that showed it has closed meanwhile.
    corvane::Ref<GtkWidget> editable;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsCodeViewDialog, corvane_interface_dialogs_code_view_dialog,
                                 GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsCodeViewDialog, corvane_interface_dialogs_code_view_dialog)

namespace {

// The whole text of the editor, trimmed at both ends, as the code view hands it out.
std::string editor_text(CorvaneInterfaceDialogsCodeViewDialog* self) {
    // The code view hands out a string that the caller owns, and CString frees it.
    corvane::CString text(corvane_interface_editor_code_view_get_text(self->editor));
    return corvane::str_or(text.get());
}

void set_editor_text(CorvaneInterfaceDialogsCodeViewDialog* self, const char* text) {
    corvane_interface_editor_code_view_set_text(self->editor, text);
}

void button_cancel_clicked_handler(GtkButton*, CorvaneInterfaceDialogsCodeViewDialog* self) {
    gtk_window_destroy(GTK_WINDOW(self));
}

void button_apply_clicked_handler(GtkButton*, CorvaneInterfaceDialogsCodeViewDialog* self) {
    GtkWidget* editable = priv(self)->editable.get();
    std::string text = editor_text(self);
    // A widget of neither kind gets nothing written, and the window closes all the same.
    if (GTK_IS_EDITABLE(editable)) gtk_editable_set_text(GTK_EDITABLE(editable), text.c_str());
    else if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) g_object_set(editable, "text", text.c_str(), nullptr);
    gtk_window_destroy(GTK_WINDOW(self));
}

}  // namespace

static void finalize(GObject* obj) {
    // Gives up the reference to the edited widget.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_CODE_VIEW_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_code_view_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_code_view_dialog_class_init(CorvaneInterfaceDialogsCodeViewDialogClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template names the code view by its type name, which GtkBuilder can resolve only once
    // the type is registered. This must happen before the first dialog is built.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/codeview.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsCodeViewDialog, editor);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

static void corvane_interface_dialogs_code_view_dialog_init(CorvaneInterfaceDialogsCodeViewDialog* self) {
    // The private data must exist before anything can use it, so it is constructed ahead of the
    // template.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    // The user's editor settings: font, indentation, highlighting.
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    // Without a setting object the code view is left as the template built it.
    if (setting)
        corvane_interface_editor_code_view_initialize(
            self->editor, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
}

CorvaneInterfaceDialogsCodeViewDialog* corvane_interface_dialogs_code_view_dialog_new(GtkWidget* editable,
                                                                                      const gchar* title,
                                                                                      const gchar* template_) {
    // Any null argument logs a critical message and returns null, so no dialog exists then.
    g_return_val_if_fail(editable != NULL, nullptr);
    g_return_val_if_fail(title != NULL, nullptr);
    g_return_val_if_fail(template_ != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_DIALOGS_CODE_VIEW_DIALOG(
        g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_CODE_VIEW_DIALOG, "title", title, nullptr));
    priv(self)->editable = corvane::retain(editable);
    if (GtkWindow* main = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(self), main);
    if (GTK_IS_EDITABLE(editable)) {
        set_editor_text(self, gtk_editable_get_text(GTK_EDITABLE(editable)));
    } else if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) {
        // g_object_get returns a copy of the string, which CString frees.
        corvane::CString text;
        g_object_get(editable, "text", text.out(), nullptr);
        set_editor_text(self, corvane::str_or(text.get()));
    }
    // The editor's text comes back trimmed, so a field holding only spaces also counts as empty
    // and gets the template. This check has to follow the loading above.
    if (editor_text(self).empty() && *template_) set_editor_text(self, template_);
    return self;
}
