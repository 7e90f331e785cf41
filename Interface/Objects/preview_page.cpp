/*
 * Builds a work page around one code view taken from a UI template and shows generated text in it.
 * Instance init creates the view, applies the user's editor settings and then locks it against
 * typing, so text arrives through the update call. No call of the base page is overridden:
 * initialize, load and save keep their base behaviour and leave the text as it is.
 */
#include "Interface/Objects/preview_page.hpp"

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/code_view.hpp"

struct _CorvaneInterfaceObjectsPreviewPage {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    CorvaneInterfaceEditorCodeView* editor_preview;  // template child
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsPreviewPage, corvane_interface_objects_preview_page,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

static void corvane_interface_objects_preview_page_class_init(CorvaneInterfaceObjectsPreviewPageClass* klass) {
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to this type by name, which GtkBuilder can resolve once the type is
    // registered, so this comes before any instance is built.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/page_preview.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPreviewPage, editor_preview);
}

static void corvane_interface_objects_preview_page_init(CorvaneInterfaceObjectsPreviewPage* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
    // The same font, indentation and highlighting as the SQL editors.
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    // Without a setting the view keeps the look it was built with.
    if (setting)
        corvane_interface_editor_code_view_initialize(self->editor_preview,
                                                      corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    // It shows what the editor made; nothing typed there would be read back.
    gtk_text_view_set_editable(GTK_TEXT_VIEW(self->editor_preview->editor), FALSE);
}

CorvaneInterfaceObjectsPreviewPage* corvane_interface_objects_preview_page_new(void) {
    return CORVANE_INTERFACE_OBJECTS_PREVIEW_PAGE(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE));
}

// A NULL text is refused with a logged critical, and the previous text stays.
void corvane_interface_objects_preview_page_update(CorvaneInterfaceObjectsPreviewPage* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_PREVIEW_PAGE(self));
    g_return_if_fail(text != NULL);
    corvane_interface_editor_code_view_set_text(self->editor_preview, text);
}
