/*
 * Shows and edits the name and owner of a schema on one page of its editor. Initialization stores
 * the connection, fills the owner list and completes a task; load then copies a meta object into
 * the two widgets, and save copies them back. Load belongs after the initialization callback,
 * because completion resets the owner choice and the dirty mark. Load and save share one attribute
 * key, taken from the owner widget's name.
 */
#include "Interface/Objects/Schema/schema_page_general.hpp"

#include <adwaita.h>
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

struct _CorvaneInterfaceObjectsSchemaPageGeneral {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    GtkEntry* entry_general_name;          // template child
    CorvaneInterfaceWidgetsNameChooser* combo_general_owner;  // template child, name "OWNER"
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsSchemaPageGeneral, corvane_interface_objects_schema_page_general,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsSchemaPageGeneral;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
// The parent class as registered by G_DEFINE_FINAL_TYPE, used by load and save to chain up.
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_schema_page_general_parent_class)

void widget_value_changed_handler(GtkWidget*, Self* self) {
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

// The widget name doubles as the attribute key: a chooser named "OWNER" reads and writes
// attributes["OWNER"], so renaming it in the template changes what is loaded and saved.
const char* key_of(gpointer combo) { return gtk_widget_get_name(GTK_WIDGET(combo)); }

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // A NULL argument returns before the task exists, so `callback` is not called in that case.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_PAGE_GENERAL(page);
    corvane::ui::work_page_store(page, connection, database, schema);
    // The task holds a reference on the page, which keeps `self` valid for the lambda until the
    // task is released.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    editor::fill_combos_in_turn(page, {{self->combo_general_owner, editor::inspector_sql(connection, 66)}}, [self, task] {
        editor::set_combo_id(self->combo_general_owner, "");
        // Comes after the selection above, since a change signal from filling or selecting can
        // mark the page dirty through widget_value_changed_handler.
        corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    // The task only ever returns TRUE, so both the value and the error are dropped.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_PAGE_GENERAL(page);
    gtk_editable_set_text(GTK_EDITABLE(self->entry_general_name), corvane_brennic_meta_model_meta_object_get_name(object));
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    editor::set_combo_id(self->combo_general_owner, meta::map_get(attributes, key_of(self->combo_general_owner)));
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_SCHEMA_PAGE_GENERAL(page);
    corvane_brennic_meta_model_meta_object_set_name(object, gtk_editable_get_text(GTK_EDITABLE(self->entry_general_name)));
    std::string owner = editor::combo_id(self->combo_general_owner);
    // With no owner chosen the attribute is left alone: an object that arrived with an OWNER keeps
    // it, while the name above is written even when empty.
    if (!owner.empty())
        meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(object), key_of(self->combo_general_owner), owner.c_str());
    PARENT->save(page, object);
}
}  // namespace

static void corvane_interface_objects_schema_page_general_class_init(CorvaneInterfaceObjectsSchemaPageGeneralClass* klass) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // GtkBuilder looks up widget classes by type name, so the chooser must be registered before a
    // template that uses it is built.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Schema/general.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsSchemaPageGeneral, entry_general_name);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsSchemaPageGeneral, combo_general_owner);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
}

// Fills the two template child fields, which are NULL until this has run.
static void corvane_interface_objects_schema_page_general_init(Self* self) { gtk_widget_init_template(GTK_WIDGET(self)); }

CorvaneInterfaceObjectsSchemaPageGeneral* corvane_interface_objects_schema_page_general_new(void) {
    return CORVANE_INTERFACE_OBJECTS_SCHEMA_PAGE_GENERAL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL));
}
