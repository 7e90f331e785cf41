/*
 * Shows and edits the text of a trigger body in a code view that comes from a GTK template.
 * Loading copies the body from the trigger object into the view, saving trims the text and writes
 * it back, and both then hand the object on to the work page base class. The buffer's change
 * signal, connected at construction, marks the page dirty. The page keeps no copy of the text, so
 * unsaved edits live in the view's buffer alone.
 */
#include "Interface/Objects/Trigger/trigger_definition.hpp"

#include <string>
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceObjectsTriggerDefinition {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    CorvaneInterfaceEditorCodeView* editor_definition;  // template child
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsTriggerDefinition, corvane_interface_objects_trigger_definition, CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsTriggerDefinition;
using Page = CorvaneInterfaceObjectsWorkPage;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_trigger_definition_parent_class)

void buffer_changed(GtkTextBuffer*, Self* self) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self)); }

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_DEFINITION(page);
    const char* body = corvane_brennic_meta_model_meta_trigger_get_body(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(object));
    // A trigger without a body gives null here; the view gets an empty string in its place.
    corvane_interface_editor_code_view_set_text(self->editor_definition, body ? body : "");
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_DEFINITION(page);
    // CString owns the returned text and frees it at the end of the scope. A null text is treated
    // as empty, so the body is then set to "" and not to null.
    corvane::CString text(corvane_interface_editor_code_view_get_text(self->editor_definition));
    std::string body(corvane::brennic::sql::trim(text.get() ? text.get() : ""));
    corvane_brennic_meta_model_meta_trigger_set_body(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(object), body.c_str());
    PARENT->save(page, object);
}
}  // namespace

static void dispose(GObject* obj) {
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_DEFINITION);
    G_OBJECT_CLASS(corvane_interface_objects_trigger_definition_parent_class)->dispose(obj);
}

static void corvane_interface_objects_trigger_definition_class_init(CorvaneInterfaceObjectsTriggerDefinitionClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder looks types up by name, so the code view's type has to be registered before a
    // template that uses it is built.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Trigger/definition.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsTriggerDefinition, editor_definition);
}

static void corvane_interface_objects_trigger_definition_init(Self* self) {
    // The template comes first: it fills editor_definition, which the lines below use.
    gtk_widget_init_template(GTK_WIDGET(self));
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting)
        corvane_interface_editor_code_view_initialize(self->editor_definition, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    // Connected last, so changes made by the setup above mark nothing. It watches the buffer the
    // view has now; if the view were given another buffer, that one would need its own connection.
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(self->editor_definition->editor)), "changed", G_CALLBACK(buffer_changed), self);
}

CorvaneInterfaceObjectsTriggerDefinition* corvane_interface_objects_trigger_definition_new(void) {
    return CORVANE_INTERFACE_OBJECTS_TRIGGER_DEFINITION(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_DEFINITION));
}

CorvaneInterfaceEditorCodeView* corvane_interface_objects_trigger_definition_get_editor(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_DEFINITION(self), nullptr);
    return self->editor_definition;
}
