/*
 * Moves one meta object's comment between the model and a code view, as a page built on the base
 * work page. Load and save do their own part first and then call the parent class with the same
 * object, so both levels work on one load or save. The value-changed callback offered to the
 * template passes an edit on to the base page, which marks itself dirty and tells its listeners.
 */
#include "Interface/Objects/comment_page.hpp"

#include "Common/ref.hpp"

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsCommentPage, corvane_interface_objects_comment_page,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsCommentPage;
using Page = CorvaneInterfaceObjectsWorkPage;
// Reaches the base class's own load and save through the parent class pointer that the type macro
// defines. Calling through the page's class instead would come back to the overrides below and
// never end.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_comment_page_parent_class)

void widget_value_changed_handler(CorvaneInterfaceEditorCodeView*, Self* self) {
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(page);
    corvane_interface_editor_code_view_set_text(self->editor_comment, corvane_brennic_meta_model_meta_object_get_comment(object));
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(page);
    corvane::CString text(corvane_interface_editor_code_view_get_text(self->editor_comment));
    corvane_brennic_meta_model_meta_object_set_comment(object, text.get());
    PARENT->save(page, object);
}
}  // namespace

static void corvane_interface_objects_comment_page_class_init(CorvaneInterfaceObjectsCommentPageClass* klass) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder finds the classes in a template by name, so the code view's type has to be
    // registered before the template is built.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/page_comment.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsCommentPage, editor_comment);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
}

static void corvane_interface_objects_comment_page_init(Self* self) { gtk_widget_init_template(GTK_WIDGET(self)); }

CorvaneInterfaceObjectsCommentPage* corvane_interface_objects_comment_page_new(void) {
    return CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_COMMENT_PAGE));
}
