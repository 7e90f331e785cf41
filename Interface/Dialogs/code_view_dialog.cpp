#include "Interface/Dialogs/code_view_dialog.hpp"

#include <gtksourceview/gtksource.h>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/Helpers/main_window.hpp"

struct _CorvaneInterfaceDialogsCodeViewDialog {
    GtkWindow parent_instance;
    GtkSourceView* editor;
};

struct CorvaneInterfaceDialogsCodeViewDialogPrivate {
    corvane::Ref<GtkWidget> editable;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsCodeViewDialog, corvane_interface_dialogs_code_view_dialog,
                                 GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsCodeViewDialog, corvane_interface_dialogs_code_view_dialog)

namespace {

// The whole text of the editor, trimmed at both ends, as the code view hands it out.
std::string editor_text(CorvaneInterfaceDialogsCodeViewDialog* self) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(self->editor));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    corvane::CString text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return g_strstrip(text.get());
}

void set_editor_text(CorvaneInterfaceDialogsCodeViewDialog* self, const char* text) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(self->editor)), text, -1);
}

void button_cancel_clicked_handler(GtkButton*, CorvaneInterfaceDialogsCodeViewDialog* self) {
    gtk_window_destroy(GTK_WINDOW(self));
}

void button_apply_clicked_handler(GtkButton*, CorvaneInterfaceDialogsCodeViewDialog* self) {
    GtkWidget* editable = priv(self)->editable.get();
    std::string text = editor_text(self);
    if (GTK_IS_EDITABLE(editable)) gtk_editable_set_text(GTK_EDITABLE(editable), text.c_str());
    else if (CORVANE_INTERFACE_CONTRACTS_IS_ITEXT_EDITABLE(editable)) g_object_set(editable, "text", text.c_str(), nullptr);
    gtk_window_destroy(GTK_WINDOW(self));
}

}  // namespace

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_CODE_VIEW_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_code_view_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_code_view_dialog_class_init(CorvaneInterfaceDialogsCodeViewDialogClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(GTK_SOURCE_TYPE_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/codeview.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceDialogsCodeViewDialog, editor);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

static void corvane_interface_dialogs_code_view_dialog_init(CorvaneInterfaceDialogsCodeViewDialog* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

CorvaneInterfaceDialogsCodeViewDialog* corvane_interface_dialogs_code_view_dialog_new(GtkWidget* editable,
                                                                                      const gchar* title,
                                                                                      const gchar* template_) {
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
        corvane::CString text;
        g_object_get(editable, "text", text.out(), nullptr);
        set_editor_text(self, corvane::str_or(text.get()));
    }
    if (editor_text(self).empty() && *template_) set_editor_text(self, template_);
    return self;
}
