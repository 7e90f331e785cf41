/*
 * Connects three choosers of a routine editor page to the attributes of a meta object. Initialize
 * reads the owner list first, then fills the two plain combos, clears the dirty flag and completes
 * its task. Load copies attributes into the choosers and save copies them back; both then hand
 * over to the base page. The widget name of each chooser doubles as its attribute key, so load and
 * save cannot disagree on it. A change in a chooser reaches the base page through one shared
 * handler.
 */
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"

#include <adwaita.h>
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

struct _CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    CorvaneInterfaceWidgetsNameChooser* combo_advanced_owner;  // template child, name "OWNER": the roles, thousands of them
    GtkComboBoxText* combo_advanced_language;  // template child, name "LANGUAGE"
    GtkComboBoxText* combo_advanced_security;  // template child, name "EXTERNAL SECURITY"
};

// Declares the class_init and init functions by this prefix at global scope, so their definitions
// have to stay outside the anonymous namespace. It also creates the parent class pointer that
// PARENT reads.
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL, corvane_interface_objects_function_advanced_postgre_sql,
                    CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE)

namespace {
using Self = CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_function_advanced_postgre_sql_parent_class)

// These numbers tell the meta loader which list to fill in; swapped, each combo would offer the
// other's choices.
constexpr guint kLanguages = 47;
constexpr guint kSecurity = 50;

void widget_value_changed_handler(GtkWidget*, Self* self) {
    corvane_interface_objects_function_advanced_postgre_sql_widget_value_changed_handler(self);
}

// The name comes from the template, so renaming a widget there changes the key that is read and
// written. The string belongs to the widget.
const char* key_of(gpointer combo) { return gtk_widget_get_name(GTK_WIDGET(combo)); }

// The owner is left out because its chooser is not a GtkComboBoxText, which select_or_add needs.
std::vector<GtkComboBoxText*> combos(Self* self) { return {self->combo_advanced_language, self->combo_advanced_security}; }

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // These checks return before the task exists, so a null argument means that the callback is
    // not called.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_FUNCTION_ADVANCED_POSTGRE_SQL(page);
    corvane::ui::work_page_store(page, connection, database, schema);
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    gint column = 0;
    corvane::CString users(statement ? corvane_brennic_contracts_database_istatement_show_users(statement.get(), database, schema, &column)
                                     : g_strdup(""));
    // The task holds a reference to the page, which keeps the bare `self` in the lambda valid
    // until the unref at its end.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    editor::fill_combos_in_turn(page, {{self->combo_advanced_owner, users.get() ? users.get() : ""}}, [self, task] {
        auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
        corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader, self->combo_advanced_language, kLanguages, TRUE);
        corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader, self->combo_advanced_security, kSecurity, TRUE);
        // A fill that changes a selection can mark the page dirty through the change handler, so
        // the flag is cleared after the fills and before completion is reported.
        corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Selects `value`; a value the list lacks is added first, so it is shown and saved as it was.
void select_or_add(GtkComboBoxText* combo, const std::string& value) {
    editor::set_combo_id(combo, value);
    // Reading the id back tells whether the list has the value. A listed "sql" matches and returns
    // here; an unlisted "plpython3u" does not, so it is appended as both id and text and selected
    // by the second call.
    if (value.empty() || editor::combo_id(combo) == value) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_combo_box_text_append(combo, value.c_str(), value.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    editor::set_combo_id(combo, value);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_FUNCTION_ADVANCED_POSTGRE_SQL(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    if (meta::map_has(attributes, key_of(self->combo_advanced_owner)))
        editor::show_combo_id(self->combo_advanced_owner, meta::map_get(attributes, key_of(self->combo_advanced_owner)));
    // A key that the object lacks leaves its combo as it was; nothing is reset.
    for (auto* combo : combos(self))
        if (meta::map_has(attributes, key_of(combo))) select_or_add(combo, meta::map_get(attributes, key_of(combo)));
    PARENT->load(page, object);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(object != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_FUNCTION_ADVANCED_POSTGRE_SQL(page);
    GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(object);
    if (std::string owner = editor::combo_id(self->combo_advanced_owner); !owner.empty())
        meta::map_set(attributes, key_of(self->combo_advanced_owner), owner.c_str());
    // An empty combo does not erase its key: an object that arrives with LANGUAGE "sql" keeps it
    // here.
    for (auto* combo : combos(self))
        if (std::string value = editor::combo_id(combo); !value.empty()) meta::map_set(attributes, key_of(combo), value.c_str());
    PARENT->save(page, object);
}
}  // namespace

static void corvane_interface_objects_function_advanced_postgre_sql_class_init(CorvaneInterfaceObjectsFunctionAdvancedPostgreSQLClass* klass) {
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to this type by name, so it must be registered before a page is built
    // from it.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Routine/advanced_postgresql.ui");
    // The field names must match the ids in the template.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL, combo_advanced_owner);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL, combo_advanced_language);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL, combo_advanced_security);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
}

// The three combo pointers are set here, so the other methods can use them without null checks.
static void corvane_interface_objects_function_advanced_postgre_sql_init(Self* self) { gtk_widget_init_template(GTK_WIDGET(self)); }

CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL* corvane_interface_objects_function_advanced_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_FUNCTION_ADVANCED_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL));
}

void corvane_interface_objects_function_advanced_postgre_sql_widget_value_changed_handler(
    CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_ADVANCED_POSTGRE_SQL(self));
    // Changes made by code count as well, since there is no loading flag here.
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}
